// The token-based translator from the server's Transact-SQL to SQLite: splits a batch into
// statements, recognises the statements the server carries out itself (use, transactions, set)
// and rewrites the rest.
#ifndef CTLIB_SERVER_TRANSLATOR_H
#define CTLIB_SERVER_TRANSLATOR_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cspublic.h"
#include "server/sql_value.h"
#include "server/tokenizer.h"
#include "server/types.h"

namespace ctlib {

struct ColumnDecl {
  std::string name;
  TypeDecl type;
  bool nullable = false;
};

// What is known of one top-level select-list item before it runs.
struct ItemHint {
  bool aliased = false;  // named by the statement (alias or plain column)
  bool typed = false;    // type known (convert(), getdate())
  TypeDecl type;
};

struct Statement {
  enum class Kind {
    Empty, Sql, Use, Begin, Commit, Rollback, SetIsolation, SetOption, Exec, Grant, CreateProcedure, DropProcedure
  };
  Kind kind = Kind::Empty;
  int line = 1;
  std::string sql;       // Sql: the SQLite text
  std::string argument;  // Use: database; SetOption: option; Exec, DropProcedure: procedure
  int number = 0;        // SetIsolation: level
  bool dml = false;      // counts rows affected
  bool ddl = false;      // changes the catalog
  std::vector<std::string> databases;  // other databases the statement names
  // CREATE TABLE and ALTER TABLE ... ADD: the table and the columns it declares.
  std::string table;
  std::string tableSchema;  // "main" or a database name
  std::vector<ColumnDecl> columns;
  std::string droppedColumn;  // ALTER TABLE ... DROP: the column (table and tableSchema are set)
  // CREATE TABLE, VIEW, PROCEDURE: the owner the name gave; the statement as written (for a
  // procedure all of it).
  std::string owner;
  std::string text;
  // CREATE INDEX (table and tableSchema are set).
  struct Index {
    std::string name;
    bool unique = false;
    bool clustered = false;
    int keys = 0;
  };
  bool createsIndex = false;
  Index index;
  // GRANT and REVOKE (table and tableSchema name the object).
  bool revoke = false;
  std::vector<std::string> privileges;  // lower case; "all" for ALL
  std::vector<std::string> privilegeColumns;
  std::vector<std::string> grantees;
  // EXEC[UTE] procedure [@name =] value, ...: the arguments (literals).
  struct Argument {
    std::string name;
    SqlValue value;
  };
  std::vector<Argument> arguments;
  std::vector<ItemHint> hints;
  bool hintsValid = false;
  // Literals of INSERT, UPDATE and DELETE, sent as the parameters ?1, ?2, ... of `sql`, so that
  // the next statement of the same shape runs the same prepared statement.
  std::vector<SqlValue> values;
  std::vector<size_t> valueOrigins;  // where in the statement's text each value's literal begins
  // INSERT ... (columns) VALUES (...): the column each value goes to (empty for a value that is
  // only part of an item); empty when not known.
  std::vector<std::string> valueColumns;
  // INSERT, UPDATE, DELETE: the table written (its schema: "main" or a database).
  std::string target;
  std::string targetSchema;
  // UPDATE or DELETE ... WHERE CURRENT OF cursor.
  std::string currentOf;
  // A SELECT's FOR UPDATE (1) or FOR READ ONLY (2) clause, taken off `sql`.
  int forClause = 0;
  // A SELECT of one table's rows: `sql` with the rowid of each row as a last column (empty for
  // other selects), and that table.
  std::string rowidSql;
  std::string rowidTable;
  std::string rowidSchema;
  // A statement that is refused when it runs (an execution error, the batch goes on).
  bool refused = false;
  CS_INT refusalNumber = 0;
  CS_INT refusalSeverity = 16;
  std::string refusalText;
};

struct TranslationContext {
  std::string currentDatabase;
  std::string serverName;
  // The declared type of a column (schema "main" or a database): for typing expressions.
  std::function<bool(const std::string&, const std::string&, const std::string&, TypeDecl&)> columnType;
  // A procedure's variables, by their lower-case names: the name as declared ("@a"), and types.
  std::map<std::string, std::string> variables;
  std::map<std::string, TypeDecl> variableTypes;
  std::function<bool(const std::string&)> isDatabase;
  std::function<bool(const std::string&)> isOwner;
};

// A compile error: it ends the batch before any statement runs.
struct CompileError {
  CS_INT number = 102;
  CS_INT severity = 15;
  std::string text;
  int line = 1;
};

struct StatementSource {
  std::vector<Token> tokens;
  int line = 1;
  std::string text;  // as written, from its first token to its last
};

// A type named at t[i]: name [precision] [(n[,m])]; `next` is set past it.
bool parseTypeAt(const std::vector<Token>& t, size_t i, TypeDecl& type, size_t& next);
// A token as it is written in SQL.
std::string tokenText(const Token& t);

// Statements end at ';' or at a line holding only "go"; a CREATE PROCEDURE runs to the end of
// its batch.
bool splitBatch(const std::string& text, std::vector<StatementSource>& out, CompileError& error);
bool translate(const StatementSource& source, const TranslationContext& context, Statement& out,
               CompileError& error);

}  // namespace ctlib

#endif
