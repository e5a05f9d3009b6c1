// Stored procedures in the catalog: the owner fallbacks, the system procedure database, groups,
// parameters and text as created, what is cached, drop, and names that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBSybCtLibSystemHandle.h"
#include "JXMessage.h"
#include "procedure_session.h"

namespace {

using Texts = std::vector<std::string>;
using V = JXDBValue;

const char* const ListOrders =
    "create procedure list_orders @low int, @name varchar(30) output, @amount numeric(12,3) as "
    "select id from orders where id > @low";

class SybaseProcedureCatalogTest : public SybaseProcedureTest {
protected:
    void SetUp() override
    {
        SybaseProcedureTest::SetUp();
        run("create table orders (id int not null, amount money null)");
    }

    bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};

TEST_F(SybaseProcedureCatalogTest, ADboProcedureIsFoundByTheSecondLookUpWithItsParameters)
{
    run(ListOrders);
    server->clearJournal();
    JXDBStoredProc p = procedure("list_orders");
    ASSERT_TRUE(p.isValid()) << p.status().message().data();
    // alice owns appdb, so her user there is dbo and not her login's name: the current user's
    // look-up finds nothing, dbo's finds the procedure, and its parameters are read as dbo's.
    Texts sent = server->statements();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(contains(sent[0], "master.dbo.syslogins")) << sent[0];
    EXPECT_TRUE(contains(sent[1], "'dbo'") && !contains(sent[1], "syscolumns")) << sent[1];
    EXPECT_TRUE(contains(sent[2], "syscolumns") && contains(sent[2], "'dbo'")) << sent[2];

    JXDBSchema params = p.params(connection);
    ASSERT_EQ(params.entries(), 3u);
    const struct {
        const char* name;
        V::ValueType type;
        int native;
        unsigned length;
        int precision;
        int scale;
    } expected[] = {{"@low", V::Long, CS_INT_TYPE, 4, 0, 0},
                    {"@name", V::String, CS_CHAR_TYPE, 30, 0, 0},
                    {"@amount", V::Decimal, CS_NUMERIC_TYPE, 0, 12, 3}};
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(params[i].name(), expected[i].name);
        EXPECT_EQ(params[i].type(), expected[i].type);
        EXPECT_EQ(params[i].nativeType(), expected[i].native);
        if (expected[i].length) {
            EXPECT_EQ(params[i].storageLength(), expected[i].length);
        }
        if (expected[i].precision) {
            EXPECT_EQ(params[i].precision(), expected[i].precision);
            EXPECT_EQ(params[i].scale(), expected[i].scale);
        }
        EXPECT_EQ(params[i].paramType(), JXDBColumn::NoParamType);
    }
    EXPECT_EQ(p.exists(connection), 1);
    EXPECT_EQ(p.paramIndex("@NAME"), 1);
    EXPECT_EQ(std::string(p.text(connection).data()), ListOrders);
}

TEST_F(SybaseProcedureCatalogTest, AnotherUsersProcedureByItsOwnersName)
{
    JXDBDatabase bob = bobDatabase();
    JXDBConnection bobConnection = bob.connection();
    ASSERT_TRUE(bobConnection.isValid()) << bobConnection.status().message().data();
    ASSERT_TRUE(bob.executeSql("create procedure bob_total @n int as select @n", bobConnection).isValid());

    // Bob's own name finds it at once: his login's user is its owner.
    server->clearJournal();
    JXDBStoredProc own = bob.storedProc("bob_total", bobConnection);
    EXPECT_EQ(own.params(bobConnection).entries(), 1u);
    EXPECT_EQ(server->statements().size(), 2u);

    // alice finds it under bob's name only.
    EXPECT_EQ(procedure("bob.bob_total").exists(connection), 1);
    EXPECT_EQ(procedure("bob.bob_total").params(connection).entries(), 1u);
    JXDBStoredProc unqualified = procedure("bob_total");
    EXPECT_EQ(unqualified.exists(connection), 0);
    EXPECT_EQ(unqualified.params(connection).entries(), 0u);

    // A named owner is tried first, then dbo.
    run(ListOrders);
    EXPECT_EQ(procedure("bob.list_orders").exists(connection), 1);
}

TEST_F(SybaseProcedureCatalogTest, ASystemProcedureIsFoundInTheSystemProcedureDatabase)
{
    runAsSa("sybsystemprocs", "create procedure sp_tally @n int, @label varchar(10) as select @n, @label");
    server->clearJournal();
    JXDBStoredProc p = procedure("sp_tally");
    JXDBSchema params = p.params(connection);
    ASSERT_EQ(params.entries(), 2u);
    EXPECT_EQ(params[0].name(), "@n");
    EXPECT_EQ(params[1].name(), "@label");
    // Each of the last two look-ups switches there and back.
    Texts sent = server->statements();
    ASSERT_GE(sent.size(), 6u);
    Texts tail(sent.end() - 6, sent.end());
    EXPECT_EQ(tail[0], " use  sybsystemprocs ");
    EXPECT_TRUE(contains(tail[1], "sysobjects") && !contains(tail[1], "syscolumns")) << tail[1];
    EXPECT_EQ(tail[2], " use appdb");
    EXPECT_EQ(tail[3], " use  sybsystemprocs ");
    EXPECT_TRUE(contains(tail[4], "syscolumns")) << tail[4];
    EXPECT_EQ(tail[5], " use appdb");
    EXPECT_EQ(ctlibtest::currentDatabase(SybaseServer::handle(connection)->csconn()), "appdb");
    // Reading the parameters has found it; asked afresh, existence and text are looked for in the
    // current database only.
    EXPECT_EQ(p.exists(connection), 1);
    EXPECT_EQ(p.exists(connection, 1), 0);
    EXPECT_TRUE(p.text(connection).isEmpty());
    EXPECT_EQ(p.status().errorCode(), JXDBStatus::NotFound);
}

TEST_F(SybaseProcedureCatalogTest, EachGroupHasItsOwnText)
{
    const char* first = "create procedure grouped;1 @a int as select @a";
    const char* second = "create procedure grouped;2 @a int, @b int as select @a + @b";
    run(first);
    run(second);
    EXPECT_EQ(std::string(procedure("grouped").text(connection).data()), first);
    EXPECT_EQ(std::string(procedure("grouped;1").text(connection).data()), first);
    EXPECT_EQ(std::string(procedure("grouped;2").text(connection).data()), second);
    // A text longer than one catalog row comes back whole.
    std::string longText = "create procedure wordy as select '" + std::string(600, 'w') + "' as words";
    run(longText);
    EXPECT_EQ(std::string(procedure("wordy").text(connection).data()), longText);
}

TEST_F(SybaseProcedureCatalogTest, AProcedureThatIsNowhere)
{
    server->clearJournal();
    JXDBStoredProc p = procedure("nowhere");
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p.params(connection).entries(), 0u);
    EXPECT_EQ(p.exists(connection), 0);
    EXPECT_TRUE(p.text(connection).isEmpty());
    EXPECT_EQ(p.status().errorCode(), JXDBStatus::NotFound);
    EXPECT_EQ(p.status().message(), JXMessage(JXDB_NOTFOUND, "nowhere"));
    EXPECT_EQ(p.status().vendorError1(), 0);
}

TEST_F(SybaseProcedureCatalogTest, WhatWasFoundIsNotAskedAgainUnlessForced)
{
    run(ListOrders);
    JXDBStoredProc p = procedure("list_orders");
    ASSERT_EQ(p.exists(connection), 1);
    ASSERT_FALSE(p.text(connection).isEmpty());
    server->clearJournal();
    EXPECT_EQ(p.exists(connection, 0), 1);
    EXPECT_FALSE(p.text(connection, 0).isEmpty());
    EXPECT_EQ(p.params(connection, 0).entries(), 3u);
    EXPECT_TRUE(server->statements().empty());

    // Forced, both look up as the current user's, then as dbo's.
    EXPECT_EQ(p.exists(connection, 1), 1);
    EXPECT_EQ(catalogQueries("sysobjects").size(), 2u);
    server->clearJournal();
    EXPECT_FALSE(p.text(connection, 1).isEmpty());
    EXPECT_EQ(catalogQueries("syscomments").size(), 2u);
    // Read again from scratch: no parameter twice.
    server->clearJournal();
    EXPECT_EQ(p.params(connection, 1).entries(), 3u);
    EXPECT_EQ(p.params(connection, 1).entries(), 3u);
    EXPECT_EQ(catalogQueries("syscolumns").size(), 2u);
}

TEST_F(SybaseProcedureCatalogTest, OlderServersGiveNoPrecision)
{
    run(ListOrders);
    ctlibtest::setTdsVersion(SybaseServer::Server, CS_TDS_46);
    JXDBConnection older = database.connection();
    ASSERT_TRUE(older.isValid());
    ASSERT_EQ(SybaseServer::handle(older)->serverType(), JXDBSybCtLibSystemHandle::Tds46Server);
    server->clearJournal();
    JXDBSchema params = database.storedProc("list_orders", older).params(older);
    ctlibtest::setTdsVersion(SybaseServer::Server, CS_TDS_50);
    ASSERT_EQ(params.entries(), 3u);
    EXPECT_EQ(params[2].precision(), -1);
    EXPECT_EQ(params[2].scale(), -1);
    for (const std::string& sql : catalogQueries("syscolumns"))
        EXPECT_FALSE(contains(sql, "prec")) << sql;
}

TEST_F(SybaseProcedureCatalogTest, ADatabaseInTheNameIsTheCatalogsDatabase)
{
    run(ListOrders);
    server->clearJournal();
    JXDBStoredProc p = procedure("appdb..list_orders");
    EXPECT_EQ(p.exists(connection), 1);
    EXPECT_EQ(p.params(connection).entries(), 3u);
    Texts queries = catalogQueries("sysobjects");
    ASSERT_FALSE(queries.empty());
    for (const std::string& sql : queries) {
        EXPECT_TRUE(contains(sql, "appdb.dbo.sysobjects")) << sql;
        EXPECT_FALSE(contains(sql, "appdb.master")) << sql;
    }
}

TEST_F(SybaseProcedureCatalogTest, DropLeavesNothingBehind)
{
    run(ListOrders);
    JXDBStoredProc p = procedure("dbo.list_orders");
    ASSERT_EQ(p.exists(connection), 1);
    server->clearJournal();
    JXDBStatus dropped = p.drop(connection);
    EXPECT_TRUE(dropped.isValid()) << dropped.message().data();
    EXPECT_EQ(server->statements(), (Texts{"DROP PROCEDURE dbo.list_orders"}));
    EXPECT_EQ(p.exists(connection), 0);
    EXPECT_TRUE(server->query("SELECT name FROM sysobjects WHERE name = 'list_orders'").empty());
    // Dropped twice: the server says so.
    EXPECT_EQ(p.drop(connection).errorCode(), JXDBStatus::ServerError);
}

TEST_F(SybaseProcedureCatalogTest, DropRefusalsSendNothing)
{
    JXDBStatus unnamed = procedure("").drop(connection);
    EXPECT_EQ(unnamed.errorCode(), JXDBStatus::Missing);
    EXPECT_EQ(unnamed.message(), JXMessage(JXDB_MISSING, "Drop Procedure", "procedure name"));
    JXDBConnection none;
    EXPECT_EQ(procedure("p").drop(none).errorCode(), none.status().errorCode());
    server->clearJournal();
    EXPECT_EQ(procedure("p; drop table orders").drop(connection).errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_TRUE(server->statements().empty());
}

TEST_F(SybaseProcedureCatalogTest, ANameThatIsNotANameIsNeverSent)
{
    const char* const names[] = {"p; drop table orders", "p' or '1' = '1", "p;x", "a.b.c.d.e", "p -- x", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        server->clearJournal();
        JXDBStoredProc p = procedure(name);
        EXPECT_EQ(p.status().errorCode(), JXDBStatus::InvalidUsage);
        EXPECT_EQ(p.status().message(), JXMessage(JXDB_INVALIDUSAGE, "SQL name", name));
        EXPECT_EQ(p.exists(connection), 0);
        EXPECT_EQ(p.params(connection).entries(), 0u);
        EXPECT_TRUE(p.text(connection).isEmpty());
        JXDBResult result = p.execute(connection);
        EXPECT_EQ(result.status().errorCode(), JXDBStatus::InvalidUsage);
        EXPECT_NE(p.drop(connection).errorCode(), JXDBStatus::Ok);
        EXPECT_TRUE(server->statements().empty());
    }
    EXPECT_EQ(server->query("SELECT name FROM sysobjects WHERE name = 'orders'").size(), 1u);
}

}  // namespace
