// A fresh embedded Sybase server per test, reached through libsybase-access.so loaded by path
// through the core's loader: the backend of the shared read-path scenarios and the fixture of the
// Sybase library's own tests.
#ifndef SSJSDB_TESTS_SYBASE_SERVER_H
#define SSJSDB_TESTS_SYBASE_SERVER_H

#include <string>
#include <vector>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "access_backend.h"
#include "ctlib_test.h"

class JXDBSybCtLibSystemHandle;

// A server SYBTEST in a temporary directory (also $SYBASE) with the login "alice" whose default
// database is "appdb" (owned by her). Removed with the object.
class SybaseServer : public AccessServer {
public:
    static const char* const Server;
    static const char* const User;
    static const char* const Password;
    static const char* const Database;
    // The second login, made on first use: a user of the database under its own name.
    static const char* const OtherUser;
    static const char* const OtherPassword;
    // The system administrator's password.
    static const char* const SaPassword;

    SybaseServer();
    ~SybaseServer() override;

    JXDBDatabase database() override;
    JXDBDatabase databaseWithPassword(const std::string& password) override;
    // A database object of the library for any names and connect string.
    static JXDBDatabase databaseFor(const std::string& server, const std::string& user, const std::string& password,
                                    const std::string& dbName, const std::string& connectString = "");
    ServerRows query(const std::string& sql) override;
    ServerRows queryIn(const std::string& database, const std::string& sql);
    std::vector<std::string> statements() override;
    void clearJournal() override;
    void setRowsPerFetch(const JXDBConnection& connection, unsigned rows) override;
    std::string catalogKind(const std::string& name) override;
    std::vector<std::string> indexes(const std::string& table) override;
    std::vector<std::string> privileges(const std::string& table) override;
    std::string otherUser() override;
    JXDBDatabase otherDatabase() override;
    std::string otherUsersTable(const std::string& table) override;

    // The connection's Client-Library record (the library's own class).
    static JXDBSybCtLibSystemHandle* handle(const JXDBConnection& connection);
    const std::string& root() const { return root_; }
    static std::string libraryPath();

private:
    std::string root_;
    bool otherUserMade_ = false;
};

AccessBackend sybaseBackend();

#endif
