#ifndef SQLITE_LIBRARY_H
#define SQLITE_LIBRARY_H

// A small access library of the tests' own on plain SQLite: it runs whatever SQL the core writes
// with the SQLite test book, so that tests check rows rather than strings.

#include <string>
#include <vector>

#include "JXDBConnectionImp.h"
#include "JXDBDatabase.h"
#include "JXDBDatabaseImp.h"

class SqliteDatabaseImp : public JXDBDatabaseImp {
public:
    // A database in the SQLite file `path`.
    explicit SqliteDatabaseImp(const std::string& path);

    const JXDBPhraseBook& phraseBook() const override;
    JXCString version() const override;
    JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) override;
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                             const JXDBConnection&) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&, const JXDBSchema&,
                             const JXDBConnection&) override;
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                     const JXDBConnection&) override;
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;

    // Every statement executeSql was given, in order.
    std::vector<std::string> statements;
    const std::string path;
};

// A fresh database in a new temporary directory (removed with the fixture).
class SqliteFixture {
public:
    SqliteFixture();
    ~SqliteFixture();
    SqliteDatabaseImp* imp;
    JXDBDatabase db;
    JXDBConnection connection;
    // Runs `sql` and expects it to succeed.
    void run(const char* sql);
    // The rows of `sql`, each as its columns' texts joined by '|' ("NULL" for null).
    std::vector<std::string> rows(const char* sql);

private:
    std::string directory_;
};

#endif
