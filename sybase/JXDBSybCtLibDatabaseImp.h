// The database object of the Sybase library: the door through which the core reaches it.
#ifndef JXDB_SYBCTLIB_DATABASE_IMP_H
#define JXDB_SYBCTLIB_DATABASE_IMP_H

#include <cstdint>

#include <ctpublic.h>

#include "JXDBDatabaseImp.h"
#include "JXDBSqlName.h"
#include "JXDBSybCtLibSystemHandle.h"

class JXDBColumn;

// Holds the four names it was made with, joins the one Client-Library context that all database
// objects of the process share, and makes the library's other objects. The context exists while
// at least one joined object exists: the first to join allocates it with the connection limit of
// MAX_XZ_SYBS_CONN (101 to 50000, else 100), the last to leave ends Client-Library and drops it.
class JXDBSybCtLibDatabaseImp : public JXDBDatabaseImp {
public:
    // A normal object: joins the shared context. Its status is Missing when SYBASE is not set and
    // VendorLib when the context cannot be allocated; it then has not joined.
    JXDBSybCtLibDatabaseImp(const JXCString& serverName, const JXCString& userName, const JXCString& passWord,
                            const JXCString& dbName);
    // An object that only carries `status` (empty names); it never joins.
    explicit JXDBSybCtLibDatabaseImp(const JXDBStatus& status);
    // Leaves the shared context (when joined).
    ~JXDBSybCtLibDatabaseImp() override;

    const JXDBPhraseBook& phraseBook() const override;
    // "Tabrion:1.1.1:Production:Sybase CT-Library Access Library".
    JXCString version() const override;

    // A connection (not yet open) with a new system handle of this object's names. The argument
    // is not used.
    JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) override;
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    // A Client-Library cursor over `sql` with this object's status; the schema is not used.
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBConnection& connection) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBSchema& columns, const JXDBConnection& connection) override;
    // The procedure `name`, whose parameters it reads on `connection` as it is made.
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                                     const JXDBConnection& connection) override;
    // Sends `sql` as one language command on the connection and reads up to its first result set.
    // The new result (owned by the caller) holds the outcome: NotConnected, sending nothing, when
    // the connection is unbound, closed or dead; else what the server and Client-Library said.
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;

    // DDL, built from the phrase book and run through executeSql; each returns the status of that
    // result. Before anything is built: an invalid connection (or schema, selector, procedure)
    // returns its status, a missing name or body gives Missing (operation, piece), and a name that
    // is not an SQL name gives InvalidUsage naming it; nothing is sent then. Column types follow
    // the server type of the connection (appendServerType).
    JXDBStatus createTable(const JXCString& name, const JXDBSchema& schema, const JXDBConnection& connection) override;
    // The first three forward to the fourth (through the virtual table).
    JXDBStatus createView(const JXCString& name, const JXDBSelectorBase& selector,
                          const JXDBConnection& connection) override;
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXDBSelectorBase& selector,
                          const JXDBConnection& connection) override;
    JXDBStatus createView(const JXCString& name, const JXCString& sql, const JXDBConnection& connection) override;
    // CREATE VIEW name[(c1, c2)] AS sql; the body is SQL and runs as given.
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                          const JXDBConnection& connection) override;
    // CREATE PROCEDURE name @p type [OUT], ... AS body: parameter names begin with '@', the name
    // may end in ";n"; the body runs as given.
    JXDBStatus createProcedure(const JXCString& name, const JXCString& body, const JXDBSchema& parameters,
                               const JXDBConnection& connection) override;
    // Runs the procedure's own text (text(0)) as given.
    JXDBStatus createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection) override;
    JXDBStatus dropView(const JXCString& name, const JXDBConnection& connection) override;
    // The tables of the catalog (sysobjects joined with sysusers) whose names and owners are like
    // the patterns (empty: every one), as rows of name, owner and type: the mask bit that found
    // the row, 1 user tables, 2 system tables, 4 views (8, synonyms, finds nothing on Sybase),
    // ordered by name and owner. The first result table of that query; it carries the database's
    // or the connection's status when either is not valid.
    JXDBTable dbTables(const JXDBConnection& connection, const JXCString& namePattern, const JXCString& ownerPattern,
                       int typeMask) override;

    // The column operations of createTable, createProcedure and a table's addColumn, all on the
    // phrase book and the server type given. appendServerType appends "name type [NULL|NOT NULL] "
    // (with `withNullability`, else "name type  "): Missing ("Create Table", "column name") for a
    // column without a name, InvalidUsage for a name that is not a name of `nameKind`, else the
    // status of the type operations; `sql` is left as it was on a failure.
    static JXDBStatus appendServerType(const JXDBColumn& column, const JXDBPhraseBook& book, JXCString& sql,
                                       int withNullability, JXDBSybCtLibSystemHandle::ServerType serverType,
                                       JXDBSqlNameKind nameKind = JXDBSimpleName);
    // The type by the column's value type, or (for NoType) by its native type.
    static JXDBStatus useValueType(JXCString& typeText, const JXDBColumn& column, const JXDBPhraseBook& book,
                                   JXDBSybCtLibSystemHandle::ServerType serverType);
    static JXDBStatus useNativeType(JXCString& typeText, const JXDBColumn& column, const JXDBPhraseBook& book,
                                    JXDBSybCtLibSystemHandle::ServerType serverType);
    // "(p)" or "(p,s)", only on a TDS 5.0 server and for a precision of 1 or more.
    static void addPrecisionScale(const JXDBColumn& column, JXCString& typeText, int withScale,
                                  const JXDBPhraseBook& book, JXDBSybCtLibSystemHandle::ServerType serverType);
    // "(length)".
    static void addStorageLength(long length, JXCString& typeText, const JXDBPhraseBook& book);

    // The shared context; null while no object has joined.
    static CS_CONTEXT* cscontext();
    // Number of objects joined right now (for tests).
    static uint32_t joinedCount();
    // 1 when this object has joined the shared context.
    int joinedContext() const noexcept { return joinedContext_; }

private:
    void initialize();
    void cleanUp();
    // Runs a DDL statement and returns the status of its result.
    JXDBStatus runDdl(const JXCString& sql, const JXDBConnection& connection);

    int joinedContext_;

    static uint32_t refCount_;
    static CS_CONTEXT* csContextP_;
    static const char* const version_;
};

#endif
