// An embedded Oracle server of the stand-in in a temporary directory, with one user, a database
// object of the library loaded by path and one connection; removed with the object.
#pragma once

#include <string>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"

class OracleBenchServer {
public:
    static const char* const User;
    static const char* const Password;

    OracleBenchServer();
    ~OracleBenchServer();
    OracleBenchServer(const OracleBenchServer&) = delete;
    OracleBenchServer& operator=(const OracleBenchServer&) = delete;

    // Runs a statement through the library; throws when it fails.
    void run(const std::string& sql) const;

    const JXDBDatabase& database() const { return database_; }
    const JXDBConnection& connection() const { return connection_; }
    // The server's directory and the user's schema file.
    const std::string& directory() const { return dir_; }
    std::string schemaFile() const;

private:
    std::string root_;
    std::string dir_;
    JXDBDatabase database_;
    JXDBConnection connection_;
};
