// A session for the stored-procedure tests: alice's connection to appdb (which she owns, so that
// she is dbo there), the server's second login (bob, a user of appdb), and procedures made by SQL.
#ifndef SSJSDB_TESTS_SYBASE_PROCEDURE_SESSION_H
#define SSJSDB_TESTS_SYBASE_PROCEDURE_SESSION_H

#include <string>
#include <vector>

#include "JXDBSchema.h"
#include "JXDBStoredProc.h"
#include "sybase_session.h"

class SybaseProcedureTest : public SybaseSessionTest {
protected:
    // The second login's own database object (the login made on first use).
    JXDBDatabase bobDatabase() { return server->otherDatabase(); }

    // Runs `sql` as the system administrator in `dbName` (such as sybsystemprocs).
    void runAsSa(const std::string& dbName, const std::string& sql)
    {
        JXDBDatabase sa = SybaseServer::databaseFor(SybaseServer::Server, "sa", SybaseServer::SaPassword, dbName);
        JXDBConnection saConnection = sa.connection();
        ASSERT_TRUE(saConnection.isValid()) << saConnection.status().message().data();
        JXDBResult result = sa.executeSql(sql.c_str(), saConnection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    // The statements sent since the journal was last cleared that read the catalog table `table`.
    std::vector<std::string> catalogQueries(const char* table)
    {
        std::vector<std::string> found;
        for (const std::string& sql : server->statements())
            if (sql.find(table) != std::string::npos)
                found.push_back(sql);
        return found;
    }

    // Has the server send a call's return status before its returned parameters (else after, as
    // it does by default); back to the default after the test.
    void sendStatusBeforeParameters(bool first) { ctlibtest::setStatusBeforeParameters(SybaseServer::Server, first); }
    void TearDown() override
    {
        ctlibtest::setStatusBeforeParameters(SybaseServer::Server, false);
        SybaseSessionTest::TearDown();
    }

    JXDBStoredProc procedure(const char* name) { return database.storedProc(name, connection); }
};

#endif
