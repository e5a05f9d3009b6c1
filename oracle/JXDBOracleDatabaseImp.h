// The Oracle library's database object.
#ifndef JXDB_ORACLE_DATABASE_IMP_H
#define JXDB_ORACLE_DATABASE_IMP_H

#include "JXDBDatabaseImp.h"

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
    // A table by name, carrying this object's status; it reaches no server.
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    // Cursors and stored procedures are not offered yet: null.
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBConnection& connection) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBSchema& columns, const JXDBConnection& connection) override;
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                                     const JXDBConnection& connection) override;

    // Runs `sql` on `connection` through the call layer with a copy of this object's status; the
    // result carries the outcome.
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;
};

#endif
