// A test with a fresh server, a database object and one open connection on it.
#ifndef SSJSDB_TESTS_SYBASE_SESSION_H
#define SSJSDB_TESTS_SYBASE_SESSION_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "JXDBResult.h"
#include "JXDBTable.h"
#include "sybase_server.h"

class SybaseSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<SybaseServer>();
        database = server->database();
        connection = database.connection();
        ASSERT_TRUE(connection.isValid()) << connection.status().message().data();
    }

    // Runs a statement that must succeed, and walks all its results.
    void run(const std::string& sql)
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
        while (result.table().isValid()) {
        }
    }

    std::unique_ptr<SybaseServer> server;
    JXDBDatabase database;
    JXDBConnection connection;
};

#endif
