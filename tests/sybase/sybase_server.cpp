#include "sybase_server.h"

#include <cstdlib>
#include <stdexcept>

#include "JXDBLoader.h"
#include "JXDBSybCtLibSystemHandle.h"

const char* const SybaseServer::Server = "SYBTEST";
const char* const SybaseServer::User = "alice";
const char* const SybaseServer::Password = "alice-Secret-42";
const char* const SybaseServer::Database = "appdb";

std::string SybaseServer::libraryPath()
{
    return SYBASE_ACCESS_LIBRARY;
}

SybaseServer::SybaseServer()
{
    root_ = ctlibtest::makeTemporaryServerRoot();
    if (root_.empty())
        throw std::runtime_error("no temporary directory for the server");
    setenv("SYBASE", root_.c_str(), 1);
    std::string error;
    if (!ctlibtest::createServer(Server, "sa-Secret-91", &error) ||
        !ctlibtest::createLogin(Server, User, Password, Database, &error) ||
        !ctlibtest::createDatabase(Server, Database, User, &error))
        throw std::runtime_error("cannot make the embedded server: " + error);
    ctlibtest::clearJournal();
    ctlibtest::clearInjections();
    ctlibtest::resetCounters();
}

SybaseServer::~SybaseServer()
{
    ctlibtest::clearInjections();
    ctlibtest::removeServerRoot(root_);
}

JXDBDatabase SybaseServer::databaseFor(const std::string& server, const std::string& user, const std::string& password,
                                       const std::string& dbName, const std::string& connectString)
{
    return JXDBLoader::openDatabase(libraryPath().c_str(), JXDBLoader::NamesAndConnectStringEntry, server.c_str(),
                                    user.c_str(), password.c_str(), dbName.c_str(), connectString.c_str());
}

JXDBDatabase SybaseServer::database()
{
    return databaseFor(Server, User, Password, "");
}

JXDBDatabase SybaseServer::databaseWithPassword(const std::string& password)
{
    return databaseFor(Server, User, password, "");
}

ServerRows SybaseServer::queryIn(const std::string& database, const std::string& sql)
{
    ctlibtest::QueryResult result = ctlibtest::query(Server, database, sql);
    if (!result.ok)
        throw std::runtime_error("server query failed: " + result.error + " in " + sql);
    return result.rows;
}

ServerRows SybaseServer::query(const std::string& sql)
{
    return queryIn(Database, sql);
}

std::vector<std::string> SybaseServer::statements()
{
    std::vector<std::string> sent;
    for (const ctlibtest::JournalEntry& entry : ctlibtest::journal())
        sent.push_back(entry.text);
    return sent;
}

void SybaseServer::clearJournal()
{
    ctlibtest::clearJournal();
}

JXDBSybCtLibSystemHandle* SybaseServer::handle(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

void SybaseServer::setRowsPerFetch(const JXDBConnection& connection, unsigned rows)
{
    if (JXDBSybCtLibSystemHandle* h = handle(connection))
        h->rowsPerFetch(static_cast<long>(rows));
}

AccessBackend sybaseBackend()
{
    // 4002: login failed; 208: object not found.
    AccessBackend backend{"Sybase",
                          []() -> std::unique_ptr<AccessServer> { return std::make_unique<SybaseServer>(); },
                          4002,
                          208,
                          {"appdb..", "appdb.dbo.", "dbo."},
                          SybaseServer::libraryPath(),
                          JXDBLoader::NamesAndConnectStringEntry};
    backend.notBuiltYet = {"cursor", "storedProc"};
    return backend;
}
