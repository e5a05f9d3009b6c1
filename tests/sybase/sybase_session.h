// A test with a fresh server, a database object and one open connection on it.
#ifndef SSJSDB_TESTS_SYBASE_SESSION_H
#define SSJSDB_TESTS_SYBASE_SESSION_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBShiftableRow.h"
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

    // A schema of columns known only by name (for inserters, indexes and privileges).
    static JXDBSchema columns(std::initializer_list<const char*> names)
    {
        JXDBSchema schema;
        for (const char* name : names)
            schema.appendColumn(JXDBColumn(name));
        return schema;
    }

    // Every row the reader of `sql`'s first result hands out, each as its values; the reader's
    // status at the end in *end.
    std::vector<std::vector<JXDBValue>> rows(const std::string& sql, JXDBStatus* end = nullptr)
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        JXDBReader reader = result.table().reader(connection);
        std::vector<std::vector<JXDBValue>> out;
        while (reader()) {
            std::vector<JXDBValue> row;
            JXDBShiftableRow* current = reader.currentRow();
            for (unsigned i = 0; i < current->entries(); ++i)
                row.push_back(current->value(i));
            out.push_back(row);
        }
        if (end)
            *end = reader.status();
        return out;
    }

    std::unique_ptr<SybaseServer> server;
    JXDBDatabase database;
    JXDBConnection connection;
};

#endif
