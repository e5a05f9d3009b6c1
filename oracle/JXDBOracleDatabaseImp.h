// The Oracle library's database object.
#ifndef JXDB_ORACLE_DATABASE_IMP_H
#define JXDB_ORACLE_DATABASE_IMP_H

#include "JXDBDatabaseImp.h"
#include "JXDBTable.h"

class JXDBColumn;

// The factory of every other Oracle implementation object. It holds no Oracle resources: logging
// on belongs to the connection, SQL to the call layer. Its own status is never changed by the
// statements it runs.
class JXDBOracleDatabaseImp : public JXDBDatabaseImp {
public:
    // The library banner that version() answers.
    static const char* const version_;

    // Server type "ORACLE", the four names, an Ok status; names compare ignoring case.
    JXDBOracleDatabaseImp(const JXCString& serverName, const JXCString& userName, const JXCString& passWord,
                          const JXCString& dbName);
    ~JXDBOracleDatabaseImp() override;

    // JXDBOraclePhraseBook.
    const JXDBPhraseBook& phraseBook() const override;
    JXCString version() const override;

    // Each returns a new object that the caller owns, or null when memory cannot be had.
    // A new session of this database's user (logs on; the core opens it).
    JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) override;
    // A table by name (JXDBOracleDatabaseTableImp), carrying this object's status; it reaches no
    // server.
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    // A JXDBOracleCursorImp over `sql`, carrying this object's status; `columns` names the FOR
    // UPDATE OF list of a Write cursor.
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBConnection& connection) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBSchema& columns, const JXDBConnection& connection) override;
    // A JXDBOracleStoredProcImp of `name`, which describes the procedure on `connection`.
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                                     const JXDBConnection& connection) override;

    // Runs `sql` on `connection` through the call layer with a copy of this object's status; the
    // result carries the outcome.
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;

    // DDL, built from the phrase book and run through executeSql; each returns the statement's
    // status. Before anything is sent: an invalid connection (or schema, or selector) gives its own
    // status, an empty name or body Missing, and a name that is not an SQL name InvalidUsage.
    // CREATE TABLE name (col type NULL|NOT NULL, ...)
    JXDBStatus createTable(const JXCString& name, const JXDBSchema& schema, const JXDBConnection& connection) override;
    // CREATE VIEW name [(cols)] AS <the selector's text, or sql as given>
    JXDBStatus createView(const JXCString& name, const JXDBSelectorBase& selector,
                          const JXDBConnection& connection) override;
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXDBSelectorBase& selector,
                          const JXDBConnection& connection) override;
    JXDBStatus createView(const JXCString& name, const JXCString& sql, const JXDBConnection& connection) override;
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                          const JXDBConnection& connection) override;
    // CREATE PROCEDURE name [(param IN|OUT|IN OUT type,...)] AS \n body; or CREATE + the text a
    // stored procedure holds.
    JXDBStatus createProcedure(const JXCString& name, const JXCString& body, const JXDBSchema& parameters,
                               const JXDBConnection& connection) override;
    JXDBStatus createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection) override;
    // DROP VIEW name
    JXDBStatus dropView(const JXCString& name, const JXDBConnection& connection) override;
    // Tables, views and synonyms of ALL_OBJECTS whose names and owners match the patterns (LIKE,
    // upper-cased; empty matches all), as rows (NAME, OWNER, TYPE) ordered by name and owner; TYPE is
    // the mask bit of the row's kind: 1 user tables, 2 system tables (owner SYS), 4 views, 8
    // synonyms. A bad database or connection status comes back in the table.
    JXDBTable dbTables(const JXDBConnection& connection, const JXCString& namePattern, const JXCString& ownerPattern,
                       int typeMask) override;

    // Column and parameter definitions for the statements above, appended to `text`; each gives Ok
    // or why the column cannot be written (Missing, NotSupported, InvalidUsage), appending nothing.
    // "name type NULL|NOT NULL"
    static JXDBStatus appendElement(const JXDBColumn& column, const JXDBPhraseBook& book, JXCString& text);
    // "name IN|OUT|IN OUT type"
    static JXDBStatus appendParameter(const JXDBColumn& column, const JXDBPhraseBook& book, JXCString& text);
    // The column type by value type (with sizes), or by the column's Oracle type.
    static JXDBStatus jxdatatype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book);
    static JXDBStatus oradatatype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book);
    // The parameter type (bare words) by value type, or by the column's Oracle type.
    static JXDBStatus jxparamtype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book);
    static JXDBStatus oraparamtype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book);

    // Missing with the operation and the piece that is missing (nothing was sent).
    static JXDBStatus missing(const char* operation, const char* piece);

private:
    // Runs a DDL text through executeSql and gives the statement's status.
    JXDBStatus runDdl(const JXCString& sql, const JXDBConnection& connection);
};

#endif
