#include "oracle_backend.h"

#include <stdexcept>

#include "JXDBLoader.h"
#include "JXDBOracleSystemHandle.h"
#include "oci7_test.h"

const char* const OracleServer::User = "SCOTT";
const char* const OracleServer::Password = "tiger";

std::string OracleServer::libraryPath()
{
    return ORACLE_ACCESS_LIBRARY;
}

OracleServer::OracleServer(const std::string& alias) : alias_(alias)
{
    oci7test::setServerRoot(root_.path());
    serverDir_ = oci7test::serverPath(root_.path(), alias);
    if (oci7test::createServer(serverDir_) != 0 || oci7test::createUser(serverDir_, User, Password) != 0)
        throw std::runtime_error("cannot make an embedded Oracle server in " + serverDir_);
    oci7test::clearJournal();
    oci7test::clearInjections();
    oci7test::resetCounters();
}

OracleServer::~OracleServer()
{
    oci7test::clearInjections();
    oci7test::setServerRoot("");
}

JXDBDatabase OracleServer::databaseFor(const std::string& serverName, const std::string& user,
                                       const std::string& password)
{
    return JXDBLoader::openDatabase(libraryPath().c_str(), JXDBLoader::NamesEntry, serverName.c_str(), user.c_str(),
                                    password.c_str(), "");
}

JXDBDatabase OracleServer::database()
{
    return databaseFor(alias_, User, Password);
}

JXDBDatabase OracleServer::databaseWithPassword(const std::string& password)
{
    return databaseFor(alias_, User, password);
}

ServerRows OracleServer::query(const std::string& sql)
{
    oci7test::QueryResult result = oci7test::query(serverDir_, User, sql);
    if (result.rc != 0)
        throw std::runtime_error("server query failed: " + result.error + " in " + sql);
    return result.rows;
}

std::vector<std::string> OracleServer::statements()
{
    std::vector<std::string> sql;
    for (const oci7test::JournalEntry& entry : oci7test::journal())
        if (entry.call == "oparse")
            sql.push_back(entry.text);
    return sql;
}

void OracleServer::clearJournal()
{
    oci7test::clearJournal();
}

void OracleServer::setRowsPerFetch(const JXDBConnection& connection, unsigned rows)
{
    // Three columns (28 bytes each of bookkeeping) of 4 + 4, 40 + 4 and 7 + 4 bytes a row.
    // The handle is the Oracle library's: this backend loaded it.
    auto* handle = static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
    if (handle)
        handle->fetchSize(3 * 28 + rows * (8 + 44 + 11));
}

AccessBackend oracleBackend()
{
    return AccessBackend{"Oracle", []() -> std::unique_ptr<AccessServer> { return std::make_unique<OracleServer>(); },
                         1017, 942, {std::string(OracleServer::User) + "."}, OracleServer::libraryPath(),
                         JXDBLoader::NamesEntry};
}
