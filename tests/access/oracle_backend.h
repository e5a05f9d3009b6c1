// The Oracle library as a backend of the shared scenarios, on the stand-in's embedded server.
#ifndef SSJSDB_TESTS_ORACLE_BACKEND_H
#define SSJSDB_TESTS_ORACLE_BACKEND_H

#include <string>

#include "access_backend.h"
#include "temporary_directory.h"

// A fresh Oracle server in a temporary directory with the user SCOTT (password "tiger"), reached
// through liboracle-access.so loaded by path. Also used by the Oracle library's own tests.
class OracleServer : public AccessServer {
public:
    static const char* const User;
    static const char* const Password;
    // The second user, made on first use.
    static const char* const OtherUser;
    static const char* const OtherPassword;

    // `alias` is the server name the library logs on to ("" for the default server).
    explicit OracleServer(const std::string& alias = "");
    ~OracleServer() override;

    JXDBDatabase database() override;
    JXDBDatabase databaseWithPassword(const std::string& password) override;
    // A database object for any user, password and server name.
    JXDBDatabase databaseFor(const std::string& serverName, const std::string& user, const std::string& password);
    ServerRows query(const std::string& sql) override;
    std::vector<std::string> statements() override;
    void clearJournal() override;
    void setRowsPerFetch(const JXDBConnection& connection, unsigned rows) override;
    std::string catalogKind(const std::string& name) override;
    std::vector<std::string> indexes(const std::string& table) override;
    std::vector<std::string> privileges(const std::string& table) override;
    std::string otherUser() override;
    JXDBDatabase otherDatabase() override;
    std::string otherUsersTable(const std::string& table) override;

    // Rows of a query run by the user through the stand-in's own calls, without the library: every
    // value as text (NULL as nullopt). Throws when the query fails.
    ServerRows serverQuery(const std::string& sql);

    // The server's directory.
    const std::string& directory() const { return serverDir_; }
    const std::string& alias() const { return alias_; }

    // Path of the built library.
    static std::string libraryPath();

private:
    TemporaryDirectory root_;
    std::string alias_;
    std::string serverDir_;
    bool otherUserMade_ = false;
};

// The Oracle library's backend description.
AccessBackend oracleBackend();

#endif
