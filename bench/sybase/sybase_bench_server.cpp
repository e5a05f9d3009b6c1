/*
 * Builds a temporary Sybase server and gives two ways into it: SybaseBenchServer goes through the
 * database library, CtlibSession calls Client-Library directly. Both log in with the same server
 * name, user and password constants, so a session needs a living SybaseBenchServer. That
 * constructor throws on failure, whereas CtlibSession's leaves ok() false.
 */
#include "sybase_bench_server.h"

#include <cstdlib>
#include <stdexcept>

#include "JXDBLoader.h"
#include "JXDBResult.h"
#include "ctlib_test.h"

const char* const SybaseBenchServer::Server = "BENCHSRV";
const char* const SybaseBenchServer::User = "bench";
const char* const SybaseBenchServer::Password = "bench-Password-1";
const char* const SybaseBenchServer::Database = "benchdb";

SybaseBenchServer::SybaseBenchServer()
{
    root_ = ctlibtest::makeTemporaryServerRoot();
    if (root_.empty())
        throw std::runtime_error("no temporary directory");
    // The last argument replaces any SYBASE value already in the environment, for the whole
    // process.
    setenv("SYBASE", root_.c_str(), 1);
    std::string error;
    if (!ctlibtest::createServer(Server, "sa-Bench-Password-1", &error) ||
        !ctlibtest::createLogin(Server, User, Password, Database, &error) ||
        !ctlibtest::createDatabase(Server, Database, User, &error))
        throw std::runtime_error("no embedded server: " + error);
    database_ = JXDBLoader::openDatabase(SYBASE_ACCESS_LIBRARY, JXDBLoader::NamesAndConnectStringEntry, Server, User,
                                         Password, "");
    connection_ = database_.connection();
    if (!connection_.isValid())
        throw std::runtime_error(connection_.status().message().data());
}

SybaseBenchServer::~SybaseBenchServer()
{
    // Assigning empty handles lets go of the connection, then the database, before their files are
    // removed; the members' own destructors would run only after this body.
    connection_ = JXDBConnection();
    database_ = JXDBDatabase();
    ctlibtest::removeServerRoot(root_);
}

void SybaseBenchServer::run(const std::string& sql) const
{
    JXDBResult result = database_.executeSql(sql.c_str(), connection_);
    if (!result.isValid())
        throw std::runtime_error(sql + ": " + result.status().message().data());
}

std::string SybaseBenchServer::databaseFile() const
{
    // With root_ "/tmp/x" this gives "/tmp/x/BENCHSRV/benchdb.db".
    return root_ + "/" + Server + "/" + Database + ".db";
}

CtlibSession::CtlibSession()
{
    if (cs_ctx_alloc(CS_VERSION_100, &context_) != CS_SUCCEED) {
        context_ = nullptr;
        return;
    }
    CS_COMMAND* command = nullptr;
    // The chain stops at the first failure; the user name and password must be set before
    // ct_connect, which logs in with them.
    if (ct_init(context_, CS_VERSION_100) != CS_SUCCEED || ct_con_alloc(context_, &connection_) != CS_SUCCEED ||
        ct_con_props(connection_, CS_SET, CS_USERNAME, const_cast<char*>(SybaseBenchServer::User), CS_NULLTERM,
                     nullptr) != CS_SUCCEED ||
        ct_con_props(connection_, CS_SET, CS_PASSWORD, const_cast<char*>(SybaseBenchServer::Password), CS_NULLTERM,
                     nullptr) != CS_SUCCEED ||
        ct_connect(connection_, const_cast<char*>(SybaseBenchServer::Server), CS_NULLTERM) != CS_SUCCEED ||
        ct_cmd_alloc(connection_, &command) != CS_SUCCEED)
        return;
    // Set only once every step has succeeded, so a non-null command_ means a logged-in session.
    command_ = command;
}

CtlibSession::~CtlibSession()
{
    if (command_)
        ct_cmd_drop(command_);
    // Also reached after a partly failed constructor, when the connection was allocated but no
    // command was.
    if (connection_) {
        ct_close(connection_, CS_FORCE_CLOSE);
        ct_con_drop(connection_);
    }
    if (context_) {
        ct_exit(context_, CS_FORCE_EXIT);
        cs_ctx_drop(context_);
    }
}

bool CtlibSession::run(const char* sql) const
{
    if (ct_command(command_, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
        ct_send(command_) != CS_SUCCEED)
        return false;
    CS_INT type = 0;
    bool ok = true;
    CS_RETCODE rc;
    // A failed command does not end the loop: the remaining results are still fetched so that the
    // command structure can be used again, while ok stays false.
    while ((rc = ct_results(command_, &type)) == CS_SUCCEED)
        ok = ok && type != CS_CMD_FAIL;
    return ok && rc == CS_END_RESULTS;
}
