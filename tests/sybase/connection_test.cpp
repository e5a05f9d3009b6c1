// Logins, use, transactions with depth counting, isolation, server type and close, checked by
// what the server received and holds.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JXDBResult.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXMessage.h"
#include "sybase_server.h"

namespace {

using Texts = std::vector<std::string>;

// Holds a server and a database object but opens no connection, because the mode and the database
// name used at login are what these tests vary.
class SybaseConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<SybaseServer>();
        database = server->database();
        ASSERT_TRUE(database.isValid()) << database.status().message().data();
    }

    // A connection opened in the given mode, with the journal cleared after the login.
    JXDBConnection openIn(int autoCommit, const std::string& dbName = "")
    {
        // An empty name uses the database object made in SetUp; a given one needs an object of its
        // own, since the name is part of how the login is made.
        JXDBDatabase db = dbName.empty() ? database
                                         : SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User,
                                                                     SybaseServer::Password, dbName);
        db.setAutoCommit(autoCommit);
        // The journal is cleared before connection() runs, so it holds what opening sends. The
        // test of the opening statements relies on that, while others clear it again before their
        // own steps.
        server->clearJournal();
        return db.connection();
    }

    void run(const JXDBConnection& connection, const std::string& sql)
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the database
    // object that refers to it.
    std::unique_ptr<SybaseServer> server;
    JXDBDatabase database;
};

TEST_F(SybaseConnectionTest, OpenSendsUseAndBeginAsTheModeAsks)
{
    // Both the database and the user in it have to exist before the cases that name mydb, or their
    // logins would fail.
    ASSERT_TRUE(ctlibtest::createDatabase(SybaseServer::Server, "mydb", SybaseServer::User));
    ASSERT_TRUE(ctlibtest::addUser(SybaseServer::Server, "mydb", SybaseServer::User, SybaseServer::User));
    // Without a name the connection asks which database it landed in; with one it sends use
    // instead. Manual mode adds a BEGIN as the last step, after the database has been settled.
    const struct { int autoCommit; const char* dbName; Texts sent; } cases[] = {
        {1, "", {"set textsize 1048577", "select db_name()"}},
        {0, "", {"set textsize 1048577", "select db_name()", "BEGIN TRANSACTION"}},
        {1, "mydb", {"set textsize 1048577", " use mydb"}},
        {0, "mydb", {"set textsize 1048577", " use mydb", "BEGIN TRANSACTION"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "autocommit " << c.autoCommit << ", database '" << c.dbName << "'");
        JXDBConnection connection = openIn(c.autoCommit, c.dbName);
        ASSERT_TRUE(connection.isValid()) << connection.status().message().data();
        EXPECT_EQ(server->statements(), c.sent);
        // The server's own transaction count is checked next to the library's answer, so the two
        // cannot drift apart unnoticed.
        EXPECT_EQ(ctlibtest::trancount(SybaseServer::handle(connection)->csconn()), c.autoCommit ? 0 : 1);
        EXPECT_EQ(connection.inTransaction(), c.autoCommit ? 0 : 1);
        EXPECT_EQ(ctlibtest::currentDatabase(SybaseServer::handle(connection)->csconn()),
                  *c.dbName ? c.dbName : SybaseServer::Database);
    }
}

TEST_F(SybaseConnectionTest, TransactionsCountTheirDepth)
{
    JXDBConnection connection = openIn(1);
    CS_CONNECTION* cs = SybaseServer::handle(connection)->csconn();
    server->clearJournal();
    // Two begins send one; commit with nothing open sends nothing.
    EXPECT_TRUE(connection.beginTransaction().isValid());
    EXPECT_TRUE(connection.beginTransaction().isValid());
    EXPECT_TRUE(connection.inTransaction());
    // The second begin succeeded but sent nothing, so the server still counts one open
    // transaction, and the single commit that follows ends it.
    EXPECT_EQ(ctlibtest::trancount(cs), 1);
    EXPECT_TRUE(connection.commitTransaction().isValid());
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_TRUE(connection.commitTransaction().isValid());
    EXPECT_TRUE(connection.rollbackTransaction().isValid());
    EXPECT_EQ(server->statements(), (Texts{"BEGIN TRANSACTION", "COMMIT TRANSACTION"}));

    // Manual mode: the switch begins; commit begins again; back to autocommit rolls back.
    server->clearJournal();
    // setAutoCommit() returns the mode that was in force before the call: 1 here, and 0 when it is
    // switched back.
    EXPECT_EQ(connection.setAutoCommit(0), 1);
    EXPECT_TRUE(connection.commitTransaction().isValid());
    // The commit closed one transaction and opened the next, so in manual mode the count is back
    // at 1 straight away.
    EXPECT_EQ(ctlibtest::trancount(cs), 1);
    EXPECT_EQ(connection.setAutoCommit(1), 0);
    EXPECT_EQ(ctlibtest::trancount(cs), 0);
    EXPECT_EQ(server->statements(), (Texts{"BEGIN TRANSACTION", "COMMIT TRANSACTION", "BEGIN TRANSACTION",
                                           "ROLLBACK TRANSACTION"}));
}

TEST_F(SybaseConnectionTest, WorkIsKeptAsTheServerHoldsIt)
{
    // The table is made over a temporary autocommit connection, so it stays when the writer below
    // rolls back.
    run(openIn(1), "create table t (a int not null)");
    // The count is asked of the server and not of the writer, so work the writer has not committed
    // is not included.
    auto held = [&] { return server->query("select a from t").size(); };
    JXDBConnection writer = openIn(0);
    run(writer, "insert into t values (9)");
    writer.rollbackTransaction();
    EXPECT_EQ(held(), 0u);
    run(writer, "insert into t values (1)");
    EXPECT_EQ(held(), 0u);
    writer.commitTransaction();
    EXPECT_EQ(held(), 1u);
    run(writer, "insert into t values (2)");
    // Dropping a manual-mode connection rolls back what it did not commit.
    writer = JXDBConnection();
    // The row with 2 was never committed and is gone; only the row with 1 is left.
    EXPECT_EQ(held(), 1u);

    // Autocommit mode: a level begun explicitly is committed when the connection goes.
    JXDBConnection other = openIn(1);
    other.beginTransaction();
    run(other, "insert into t values (3)");
    // In autocommit mode the open transaction is committed on release, the opposite of manual
    // mode, which brings the count to 2.
    other = JXDBConnection();
    EXPECT_EQ(held(), 2u);
}

TEST_F(SybaseConnectionTest, LoginFailures)
{
    JXDBConnection wrong = server->databaseWithPassword("not the password").connection();
    // A refused login keeps the server's details in the connection's status: two numbers and, as
    // the first message, the server's name.
    EXPECT_EQ(wrong.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(wrong.status().vendorError1(), 4002);
    EXPECT_EQ(wrong.status().vendorError2(), 14);
    EXPECT_EQ(wrong.status().vendorMessage1(), SybaseServer::Server);

    JXDBConnection unknown =
        SybaseServer::databaseFor("NOSUCHSRV", SybaseServer::User, SybaseServer::Password, "").connection();
    EXPECT_FALSE(unknown.isValid());

    // Makes the ct_connect call fail by itself; the connection must still end up with an error
    // status and not look open.
    ctlibtest::injectFailure("ct_connect");
    JXDBConnection silent = database.connection();
    EXPECT_EQ(silent.status().errorCode(), JXDBStatus::ServerError);

    JXDBConnection noDb =
        SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User, SybaseServer::Password, "nodb")
            .connection();
    EXPECT_EQ(noDb.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(noDb.status().vendorError1(), 911);

    // A database name that is not a name is refused before anything is sent.
    server->clearJournal();
    // The database name is put into the use statement as plain text, so one holding blanks would
    // bring further words into the batch.
    JXDBConnection injected =
        SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User, SybaseServer::Password,
                                  "appdb drop table t")
            .connection();
    EXPECT_EQ(injected.status().errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_TRUE(server->statements().empty());

    // A password holding a NUL byte is refused, never cut short to log in with the part before it.
    JXCString withNul(SybaseServer::Password);
    withNul.append('\0').append("tail");
    // The count of ct_connect calls is taken first, so that the comparison after open() proves the
    // refusal came before any attempt to log in.
    long connects = ctlibtest::callCount("ct_connect");
    // The system handle is built directly here, so its open() can be given the password with the
    // NUL byte and a status to fill in.
    JXDBSybCtLibSystemHandle handle(SybaseServer::User, withNul, SybaseServer::Server, "",
                                    JXDBSybCtLibDatabaseImp::cscontext());
    JXDBStatus status;
    EXPECT_EQ(handle.open(&status), 0);
    EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_EQ(ctlibtest::callCount("ct_connect"), connects);
    EXPECT_EQ(handle.csconn(), nullptr);

    // A database whose file is broken is named as such.
    ASSERT_TRUE(ctlibtest::createDatabase(SybaseServer::Server, "brokendb", SybaseServer::User));
    {
        // The inner block closes the stream before the login below, so the garbage is on disk when
        // the database is opened; trunc discards what the file held before.
        std::ofstream garbage(server->root() + "/" + SybaseServer::Server + "/brokendb.db",
                              std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, 'x');
    }
    JXDBConnection broken =
        SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User, SybaseServer::Password, "brokendb")
            .connection();
    EXPECT_EQ(broken.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(broken.status().vendorError1(), 926);
    EXPECT_TRUE(broken.status().message().contains("brokendb.db is corrupt or unreadable"))
        << broken.status().message().data();
}

TEST_F(SybaseConnectionTest, ChangeDbReturnsToTheLoginDatabase)
{
    JXDBConnection connection = openIn(1);
    JXDBSybCtLibSystemHandle* handle = SybaseServer::handle(connection);
    EXPECT_EQ(handle->loginDatabase(), SybaseServer::Database);
    server->clearJournal();
    // An argument of 1 switches to sybsystemprocs and 0 goes back to the database of the login,
    // which the handle remembers for this purpose.
    EXPECT_EQ(handle->changeDb(1), 1);
    EXPECT_EQ(ctlibtest::currentDatabase(handle->csconn()), "sybsystemprocs");
    EXPECT_EQ(handle->changeDb(0), 1);
    EXPECT_EQ(ctlibtest::currentDatabase(handle->csconn()), SybaseServer::Database);
    EXPECT_EQ(server->statements(), (Texts{" use  sybsystemprocs ", " use appdb"}));
}

TEST_F(SybaseConnectionTest, IsolationIsSetAndRead)
{
    JXDBConnection connection = openIn(1);
    CS_CONNECTION* cs = SybaseServer::handle(connection)->csconn();
    // UnknownIsolation is sent as level 1, the same as IsolationLevel1, so two of the four cases
    // expect the same statement.
    const struct { JXDBConnection::IsolationType level; int sent; } cases[] = {
        {JXDBConnection::IsolationLevel3, 3}, {JXDBConnection::IsolationLevel2, 2},
        {JXDBConnection::UnknownIsolation, 1}, {JXDBConnection::IsolationLevel1, 1},
    };
    for (const auto& c : cases) {
        server->clearJournal();
        EXPECT_TRUE(connection.setIsolation(c.level).isValid());
        EXPECT_EQ(server->statements(), (Texts{"SET transaction isolation level " + std::to_string(c.sent)}));
        EXPECT_EQ(ctlibtest::isolation(cs), c.sent);
        // The cast works because the levels have the same numbers in the enumeration as in the
        // statement; after UnknownIsolation was set, the connection reports level 1.
        EXPECT_EQ(connection.isolation(), static_cast<JXDBConnection::IsolationType>(c.sent));
    }
    // The server is made to report 0, a level outside those the library sends, which has to be
    // read as unknown.
    ctlibtest::overrideGlobal(cs, "isolation", 0);
    EXPECT_EQ(connection.isolation(), JXDBConnection::UnknownIsolation);
}

TEST_F(SybaseConnectionTest, ServerTypeFollowsTheTdsVersion)
{
    // TDS 4.95 has no server type of its own and must come out as unknown, not as its nearest
    // neighbour.
    const struct { CS_INT version; JXDBSybCtLibSystemHandle::ServerType type; } cases[] = {
        {CS_TDS_40, JXDBSybCtLibSystemHandle::Tds40Server}, {CS_TDS_42, JXDBSybCtLibSystemHandle::Tds42Server},
        {CS_TDS_46, JXDBSybCtLibSystemHandle::Tds46Server}, {CS_TDS_495, JXDBSybCtLibSystemHandle::UnknownServerType},
        {CS_TDS_50, JXDBSybCtLibSystemHandle::Tds50Server},
    };
    for (const auto& c : cases) {
        // The version is set before the connection is opened, so each case logs in to a server
        // that already has it.
        ctlibtest::setTdsVersion(SybaseServer::Server, c.version);
        JXDBConnection connection = openIn(1);
        EXPECT_EQ(SybaseServer::handle(connection)->serverType(), c.type) << c.version;
    }
    JXDBConnection connection = openIn(1);
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    long reads = ctlibtest::callCount("ct_con_props(get)(9105)");
    // The last version set was 5.0, so a live connection would give Tds50Server. A dead one gives
    // unknown, and the unchanged counter shows that the property was not even read.
    EXPECT_EQ(SybaseServer::handle(connection)->serverType(), JXDBSybCtLibSystemHandle::UnknownServerType);
    EXPECT_EQ(ctlibtest::callCount("ct_con_props(get)(9105)"), reads);
}

TEST_F(SybaseConnectionTest, CloseLeavesNotConnectedAndNothingIsCalledOnFreedStructures)
{
    // Manual mode means that a transaction is open when close() is called, which makes closing do
    // more than drop the link.
    JXDBConnection connection = openIn(0);
    run(connection, "create table t (a int)");
    JXDBStatus before = connection.close();
    EXPECT_TRUE(before.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::NotConnected);
    EXPECT_FALSE(connection.inTransaction());
    // A second close on the same connection has to be harmless.
    connection.close();
    server->clearJournal();
    JXDBResult result = database.executeSql("insert into t values (1)", connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::NotConnected);
    // With no transaction open a commit has nothing to do and reports Ok, whereas setting the
    // isolation needs the server and reports NotConnected.
    EXPECT_EQ(connection.commitTransaction().errorCode(), JXDBStatus::Ok);
    EXPECT_EQ(connection.setIsolation(JXDBConnection::IsolationLevel3).errorCode(), JXDBStatus::NotConnected);
    connection = JXDBConnection();
    EXPECT_TRUE(server->statements().empty());
    // Checked after the handle itself is released, so the misuse count covers close(), the calls
    // made after it and the final release; no connection structure may be left alive.
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
    EXPECT_EQ(ctlibtest::liveHandles().connections, 0);
}

}  // namespace
