// A fresh Oracle server per test and a connected session on it, through the core's handles.
#ifndef SSJSDB_TESTS_ORACLE_SESSION_H
#define SSJSDB_TESTS_ORACLE_SESSION_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "oci7_test.h"
#include "oracle_backend.h"

class OracleTest : public testing::Test {
protected:
    // The server name the library logs on to; "" for the default server.
    virtual std::string alias() const { return ""; }

    void SetUp() override
    {
        server = std::make_unique<OracleServer>(alias());
        database = server->database();
        ASSERT_TRUE(database.isValid()) << database.status().message().data();
    }

    JXDBConnection connect()
    {
        JXDBConnection connection = database.connection();
        EXPECT_TRUE(connection.isValid()) << connection.status().message().data();
        return connection;
    }

    // Runs a statement that must succeed.
    void run(const JXDBConnection& connection, const std::string& sql)
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    // The calls of the journal, as "call text" lines, optionally only those named `call`.
    static std::vector<std::string> calls(const std::string& only = "")
    {
        std::vector<std::string> out;
        for (const oci7test::JournalEntry& e : oci7test::journal())
            if (only.empty() || e.call == only)
                out.push_back(e.call + " " + e.text);
        return out;
    }

    std::unique_ptr<OracleServer> server;
    JXDBDatabase database;
};

#endif
