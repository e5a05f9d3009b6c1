// The translator from the server's SQL dialect to SQLite. It works on tokens, so literals and
// quoted names are never touched, and it tells the executor what kind of statement it has.
//
// Forms covered:
//   outer-join marks "a = b (+)" / "a (+) = b" in the top AND chain -> LEFT JOIN ... ON
//   MINUS -> EXCEPT; DELETE t WHERE -> DELETE FROM t WHERE; TRUNCATE TABLE t -> DELETE FROM t
//   SYSDATE, USER pseudo-columns -> functions; TO_DATE, TO_CHAR, TO_NUMBER, HEXTORAW, RAWTOHEX,
//   NVL, MOD, DECODE run as functions of the server
//   <logon user>.x -> main.x; SYS.x -> the catalog; other users' names -> their schema files
//   Oracle type names in CREATE TABLE, ALTER TABLE ADD and CAST -> storage types, with the
//   declared types recorded and VARCHAR2/CHAR/RAW sizes enforced; an INSERT writes each value
//   for an exact NUMBER column as what the column keeps of it (rounded to the scale, the
//   precision checked), and triggers do the same for UPDATEs and for defaults; CAST to NUMBER
//   rounds and checks the same way
//   numeric literals with more digits than a double holds -> their text, kept exact
//   :1 / :name placeholders kept; a ';' outside a block is refused (911)
//   '' is NULL, as the server keeps no empty strings (empty bound values too)
//   select items that are expressions get their text as column name, as the server names them
//   BEGIN stmt; ... END; blocks of plain SQL statements
//   ROWID: "ROWID = x" / "x = ROWID" -> rowid = OCI7_ROWID_ROW(x, @OCI7_OBJECT), other uses ->
//   OCI7_ROWID_TEXT(@OCI7_OBJECT, rowid), where @OCI7_OBJECT is bound at execution with the
//   object number of the statement's table; single-table queries get a hidden last column with
//   the row number, for rid
//   SELECT ... FOR UPDATE [OF col, ...] [NOWAIT] -> the query, with the lock taken at execution
#ifndef OCI7_TRANSLATOR_H
#define OCI7_TRANSLATOR_H

#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "oracle_types.h"
#include "plsql.h"
#include "tokenizer.h"

namespace oci7 {

enum class StatementKind {
    Query,        // rows to fetch
    Dml,          // INSERT, UPDATE, DELETE
    Ddl,          // run at a non-deferred parse, with implicit commits
    Commit,
    Rollback,     // also ROLLBACK TO savepoint (sql holds the SQLite form)
    Savepoint,
    LockTable,    // takes the write lock of the session's transaction
    NoOp,         // EXPLAIN PLAN, SET TRANSACTION, ALTER SESSION: accepted, nothing to do
    Block,        // BEGIN ... END: `block` runs in order
};

// A table named in a FROM list: schema ("main", "temp" or a user), name, alias ("" if none).
struct FromTable {
    std::string schema;
    std::string name;
    std::string alias;
};

// What the translator knows of a select item, for describing it when SQLite cannot say where
// the column comes from.
struct SelectItemHint {
    enum Kind { Unknown, Typed, ColumnRef, Star } kind = Unknown;
    OracleType type;        // Typed
    std::string qualifier;  // ColumnRef: table or alias ("" when not qualified)
    std::string column;     // ColumnRef
    std::string name;       // the item's column name in the result ("" for stars)
};

struct ColumnDefinition {
    std::string name;
    OracleType type;
    bool hasDefault = false;  // DDL: the definition gives a DEFAULT
};

// Where an INSERT's recorded column types were read: the schema file and its schema version then
// (another process's DDL on that file changes the version).
struct ColumnTypesSource {
    std::string schema;
    long long version = -1;
};

// CREATE [PUBLIC] SYNONYM name FOR [owner.]object, and DROP [PUBLIC] SYNONYM name.
struct SynonymDefinition {
    bool isPublic = false;
    bool replace = false;  // CREATE OR REPLACE
    std::string schema;  // private: "main" or a user
    std::string name;
    std::string targetOwner;  // "" when not given: the schema's owner
    std::string targetName;
};

// GRANT privileges ON object TO grantees [WITH GRANT OPTION], REVOKE privileges ON object FROM
// grantees. Privileges as written (upper case), each with the columns it is limited to; ALL for
// every privilege the object takes.
struct PrivilegeStatement {
    struct Privilege {
        std::string name;
        std::vector<std::string> columns;
    };
    std::vector<Privilege> privileges;
    bool all = false;
    FromTable object;  // schema as written ("" when not qualified)
    std::vector<std::string> grantees;  // users or PUBLIC
    bool grantOption = false;
};

// A statement of an anonymous block: a procedure call, or SQL as written.
struct BlockStatement {
    bool isCall = false;
    ProcedureCall call;
    std::string sql;
};

// DROP PROCEDURE / FUNCTION [owner.]name.
struct ProcedureName {
    std::string schema;  // "main" or a user
    std::string name;
    bool isFunction = false;
};

// Synonyms met in a statement, by the name as written ("" or the owner as written, ".", name),
// and the table each stands for.
using SynonymMap = std::vector<std::pair<std::string, FromTable>>;

struct Translation {
    int functionCode = 0;
    StatementKind kind = StatementKind::NoOp;
    std::string sql;                      // the SQLite statement (Query, Dml, Rollback to, Savepoint)
    std::vector<std::string> statements;  // Ddl: SQLite statements in order
    std::vector<std::string> catalogNames;  // catalog tables the statement reads

    // Queries: hints per top-level item of the first SELECT, and its FROM tables.
    std::vector<SelectItemHint> items;
    std::vector<FromTable> fromTables;

    // DDL effects on the declared-type table.
    std::string ddlSchema;  // "main" or a user
    std::string ddlTable;
    std::vector<ColumnDefinition> addedColumns;  // to record (tables; typed expressions of views)
    // Views: items whose type comes from a column of the view's FROM tables, by their view
    // column name; resolved when the view is made (fromTables holds the body's tables).
    std::vector<std::pair<std::string, SelectItemHint>> viewColumnRefs;
    bool forgetTypes = false;  // the object's recorded columns go first (create, replace, drop)
    std::vector<std::string> droppedColumns;  // ALTER TABLE ... DROP: with their indexes
    std::string lockTable;  // LockTable: the table that must exist
    bool nowait = false;    // NOWAIT: a lock held by another session fails the statement at once
    // DDL: the kind of object made or dropped ("TABLE", "VIEW", "INDEX"; "" for none) and, for a
    // view, its query as written.
    std::string ddlObjectType;
    bool ddlDrops = false;
    std::string ddlText;

    // Queries: the last SQLite column is the row number of the single table read (not described).
    bool hiddenRowid = false;
    // The statement binds @OCI7_OBJECT, the object number of rowidTable.
    bool usesRowidObject = false;
    FromTable rowidTable;
    // Queries: FOR UPDATE takes the write lock of the files of fromTables; OF names columns.
    bool forUpdate = false;
    std::vector<std::pair<std::string, std::string>> forUpdateColumns;  // qualifier (or ""), column
    // DML: the table written (schema "" when the name is not qualified).
    FromTable dmlTable;
    // INSERT: the values were written with what the table's recorded types keep of them, so the
    // statement must be translated again once any DDL has run.
    bool usesColumnTypes = false;
    unsigned long ddlRuns = 0;  // Session::ddlRuns() before the types were read
    ColumnTypesSource columnTypesSource;

    // DDL run by the server itself rather than as SQLite statements.
    enum class Action {
        None,
        CreateSynonym,
        DropSynonym,
        Grant,
        Revoke,
        CreateProcedure,
        DropProcedure
    } action = Action::None;
    SynonymDefinition synonym;
    PrivilegeStatement privilege;
    ProcedureDefinition procedure;
    ProcedureName dropped;

    // Blocks: the statements, and every placeholder named (upper case, with ':').
    std::vector<BlockStatement> block;
    std::vector<std::string> placeholders;
};

// The parameter that carries a statement's table's object number.
extern const char* const kRowidObjectParameter;

struct TranslationContext {
    std::string currentUser;                             // upper case
    std::function<bool(const std::string&)> isSchema;    // another user whose schema is attached
    std::function<bool(const std::string&)> isCatalog;   // a catalog table name
    SynonymMap synonyms;  // table names that stand for others
    // The recorded columns of a table written by an INSERT, in their order (none when unknown).
    std::function<void(const FromTable&, std::vector<ColumnDefinition>&, ColumnTypesSource&)> tableColumns;
    // Literals that boundLiteral accepts become the parameters literalParameter(1), (2), ... in
    // the order they are written (statement_cache.h).
    bool bindLiterals = false;
};

// The parameter of the n-th literal bound (@L1, @L2, ...: no placeholder a statement can write).
const char kLiteralParameterPrefix[] = "@L";
std::string literalParameter(int ordinal);

// Whether a literal of a statement can be bound as a parameter with the same effect: a
// non-empty string, or a number a double holds.
bool boundLiteral(const Token& t);

// Only the function code of a statement (0 when it cannot be told), without checking it.
int functionCodeOf(const std::vector<Token>& tokens);

// Translates one statement. Fails with the server's error number (900 unknown statement,
// 911 ';', 1719 / 1468 bad outer joins, 902 / 906 / 910 bad types, ...).
Failure translate(const std::string& sql, const TranslationContext& context, Translation& out);

}  // namespace oci7

#endif
