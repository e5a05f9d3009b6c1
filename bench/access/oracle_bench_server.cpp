/*
 * Builds a throwaway embedded server in a fresh temporary directory, adds one user and reaches it
 * through the access library. The constructor's steps depend on each other in order, and it throws
 * at a step that fails. Statements then run over the one connection, and the destructor lets go of
 * the handles before it deletes the files.
 */
#include "oracle_bench_server.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "JXDBLoader.h"
#include "JXDBResult.h"
#include "oci7_test.h"

const char* const OracleBenchServer::User = "BENCH";
const char* const OracleBenchServer::Password = "bench-password";

OracleBenchServer::OracleBenchServer()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("no temporary directory");
    root_ = buffer.data();
    oci7test::setServerRoot(root_);
    oci7test::setJournalLimit(1000);
    dir_ = oci7test::serverPath(root_, "");
    if (oci7test::createServer(dir_) != 0 || oci7test::createUser(dir_, User, Password) != 0)
        throw std::runtime_error("no embedded server");
    database_ = JXDBLoader::openDatabase(ORACLE_ACCESS_LIBRARY, JXDBLoader::NamesEntry, "", User, Password, "");
    connection_ = database_.connection();
    if (!connection_.isValid())
        throw std::runtime_error(connection_.status().message().data());
}

OracleBenchServer::~OracleBenchServer()
{
    // Members are destroyed only after this body, so the handles are emptied here, ahead of the
    // directory's removal.
    connection_ = JXDBConnection();
    database_ = JXDBDatabase();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void OracleBenchServer::run(const std::string& sql) const
{
    JXDBResult result = database_.executeSql(sql.c_str(), connection_);
    if (!result.isValid())
        throw std::runtime_error(sql + ": " + result.status().message().data());
}

std::string OracleBenchServer::schemaFile() const
{
    return oci7test::schemaFile(dir_, User);
}
