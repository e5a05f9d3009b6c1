// An embedded Sybase server of the stand-in in a temporary directory (also $SYBASE), with one
// login owning one database, a database object of the library loaded by path and one
// connection; removed with the object.
#pragma once

#include <string>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "ctpublic.h"

class SybaseBenchServer {
public:
    static const char* const Server;
    static const char* const User;
    static const char* const Password;
    static const char* const Database;

    SybaseBenchServer();
    ~SybaseBenchServer();
    SybaseBenchServer(const SybaseBenchServer&) = delete;
    SybaseBenchServer& operator=(const SybaseBenchServer&) = delete;

    // Runs a statement through the library; throws when it fails.
    void run(const std::string& sql) const;

    const JXDBDatabase& database() const { return database_; }
    const JXDBConnection& connection() const { return connection_; }
    // The SQLite file of the login's database.
    std::string databaseFile() const;

private:
    std::string root_;
    JXDBDatabase database_;
    JXDBConnection connection_;
};

// A login of the bench server's user straight through the stand-in's Client-Library, without the
// library or the core: a context, a connection and a command of its own, freed with the object.
class CtlibSession {
public:
    CtlibSession();
    ~CtlibSession();
    CtlibSession(const CtlibSession&) = delete;
    CtlibSession& operator=(const CtlibSession&) = delete;

    bool ok() const { return command_ != nullptr; }
    CS_COMMAND* command() const { return command_; }
    // Runs a statement without rows to its end; false when it failed.
    bool run(const char* sql) const;

private:
    CS_CONTEXT* context_ = nullptr;
    CS_CONNECTION* connection_ = nullptr;
    CS_COMMAND* command_ = nullptr;
};
