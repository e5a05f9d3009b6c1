// Logon, the one-time initialisation, open and close, transactions and the isolation level.
#include <algorithm>
#include <fstream>
#include <thread>

#include "JXDBConnectionImp.h"
#include "JXDBLoader.h"
#include "JXDBOracleConnectionImp.h"
#include "JXDBOracleSystemHandle.h"
#include "oracle_session.h"

namespace {

// static_cast makes no run-time check, so the connection passed in must be one whose system handle
// really is a JXDBOracleSystemHandle.
JXDBOracleSystemHandle* handleOf(const JXDBConnection& connection)
{
    return static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
}

TEST(OracleLogonText, UserAloneOrUserAtServer)
{
    EXPECT_EQ(JXDBOracleConnectionImp::logonText("scott", ""), "scott");
    EXPECT_EQ(JXDBOracleConnectionImp::logonText("scott", "prod"), "scott@prod");
}

TEST(OracleIsolationTable, ExactCaseSensitiveTexts)
{
    // Both texts are compared exactly. TRUE with INTENT gives level 3 and TRUE with ALWAYS or
    // nothing gives level 2. Lower-case "true" does not count as TRUE, so true/INTENT falls to
    // level 1, the same as FALSE/ALWAYS. Without a row locking text and without TRUE the level is
    // unknown.
    const struct {
        const char* serializable;
        const char* rowLocking;
        JXDBConnection::IsolationType level;
    } cases[] = {
        {"TRUE", "INTENT", JXDBConnection::IsolationLevel3}, {"TRUE", "ALWAYS", JXDBConnection::IsolationLevel2},
        {"TRUE", "", JXDBConnection::IsolationLevel2},       {"FALSE", "ALWAYS", JXDBConnection::IsolationLevel1},
        {"true", "INTENT", JXDBConnection::IsolationLevel1}, {"", "", JXDBConnection::UnknownIsolation},
        {"FALSE", "", JXDBConnection::UnknownIsolation},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JXDBOracleConnectionImp::isolationFor(c.serializable, c.rowLocking), c.level)
            << c.serializable << "/" << c.rowLocking;
}

class OracleConnection : public OracleTest {};

TEST_F(OracleConnection, LogsOnWithTheBareUserOnTheDefaultServer)
{
    // Leaves out calls journalled before this point, so the one olog found below belongs to this
    // connect().
    oci7test::clearJournal();
    JXDBConnection connection = connect();
    std::vector<std::string> logons = calls("olog");
    // Fatal on purpose: logons[0] is read next and must exist.
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0], std::string("olog ") + OracleServer::User);
    EXPECT_EQ(logons[0].find(OracleServer::Password), std::string::npos);
    EXPECT_EQ(handleOf(connection)->fetchSize(), 102400u);
    // The setter returns the size that was in force before the call, so the default 102400 shows
    // once more here and 50000 only on the next read.
    EXPECT_EQ(handleOf(connection)->fetchSize(50000), 102400u);
    EXPECT_EQ(handleOf(connection)->fetchSize(), 50000u);
}

// The test passes this same text to databaseFor and expects it in two places: after the @ of the
// logon, and in vendorMessage1 of a failed statement.
class OracleNamedServer : public OracleTest {
protected:
    std::string alias() const override { return "prod"; }
};

TEST_F(OracleNamedServer, LogsOnAsUserAtServerAndReportsWithTheServerName)
{
    oci7test::clearJournal();
    JXDBDatabase named = server->databaseFor("prod", OracleServer::User, OracleServer::Password);
    JXDBConnection connection = named.connection();
    ASSERT_TRUE(connection.isValid()) << connection.status().message().data();
    EXPECT_EQ(calls("olog"), std::vector<std::string>{std::string("olog ") + OracleServer::User + "@prod"});
    // A table that does not exist provokes error 942 after a good logon. The server name goes into
    // vendorMessage1, which stays empty for a logon without a server, and the ORA number is also
    // found in the message text.
    JXDBResult result = named.executeSql("SELECT * FROM NOT_THERE", connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(result.status().vendorError1(), 942);
    EXPECT_EQ(result.status().vendorMessage1(), "prod");
    EXPECT_EQ(result.status().vendorMessage2(), "");
    EXPECT_NE(result.status().message().index("ORA-00942"), JXCString::npos) << result.status().message().data();
}

TEST_F(OracleConnection, FailedLogonMakesNoFurtherCalls)
{
    JXDBDatabase wrong = server->databaseWithPassword("wrong");
    JXDBConnection connection = wrong.connection();
    JXDBStatus logon = connection.status();
    ASSERT_EQ(logon.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(logon.vendorError1(), 1017);
    EXPECT_EQ(logon.vendorMessage1(), "");
    EXPECT_NE(logon.message().index("ORA-01017"), JXCString::npos) << logon.message().data();

    // The failed logon itself has made calls. Clearing here makes the empty journal at the end
    // speak only for open, begin, commit, rollback and close.
    oci7test::clearJournal();
    EXPECT_EQ(connection.open().vendorError1(), 1017);
    connection.beginTransaction();
    connection.commitTransaction();
    connection.rollbackTransaction();
    // A connection that never logged on keeps its logon error: close returns 1017 again, not
    // NotConnected, and sends no logoff.
    JXDBStatus closed = connection.close();
    EXPECT_EQ(closed.vendorError1(), 1017);
    EXPECT_TRUE(calls().empty());
}

TEST_F(OracleConnection, DamagedSchemaFileIsReportedWithItsName)
{
    const std::string schema = oci7test::schemaFile(server->directory(), OracleServer::User);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // damaged 8192 bytes are therefore on disk before the connection below reads the file.
    std::ofstream(schema, std::ios::binary | std::ios::trunc) << std::string(8192, 'z');
    JXDBConnection connection = database.connection();
    JXDBStatus status = connection.status();
    EXPECT_EQ(status.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(status.vendorError1(), 1578);
    EXPECT_NE(status.message().index(("ORA-01578: ORACLE data block corrupted in file '" + schema + "'").c_str()),
              JXCString::npos)
        << status.message().data();
}

TEST_F(OracleConnection, NamesHoldingANulByteAreRefusedWithoutALogon)
{
    // Cut at the NUL, each would log on: "tiger" is SCOTT's password.
    const struct {
        // The explicit lengths keep the bytes behind the NUL: "tiger", the NUL and "more" make 5 +
        // 1 + 4 = 10, and "SCOTT", the NUL and "X" make 7. A length found by looking for the
        // terminator would stop at 5 in both cases.
        JXCString user, password;
    } cases[] = {
        {OracleServer::User, JXCString("tiger\0more", 10)},
        {JXCString("SCOTT\0X", 7), OracleServer::Password},
    };
    for (const auto& c : cases) {
        oci7test::clearJournal();
        // This local database hides the fixture's member of the same name, so the connection below
        // uses the names of the current case.
        JXDBDatabase database = JXDBLoader::openDatabase(OracleServer::libraryPath().c_str(), JXDBLoader::NamesEntry,
                                                         "", c.user, c.password, "");
        JXDBConnection connection = database.connection();
        EXPECT_EQ(connection.status().errorCode(), JXDBStatus::InvalidUsage) << connection.status().message().data();
        EXPECT_NE(connection.status().message().index("NUL"), JXCString::npos) << connection.status().message().data();
        EXPECT_TRUE(calls("olog").empty());
        EXPECT_EQ(oci7test::sessionCount(), 0u);
    }
}

TEST_F(OracleConnection, CloseReturnsTheEntryStatusAndLeavesNotConnected)
{
    JXDBConnection connection = connect();
    // Cleared after connect(), so the counts below cover the second open and the close, not the
    // calls that set the connection up.
    oci7test::clearJournal();
    EXPECT_TRUE(connection.open().isValid());
    EXPECT_TRUE(calls("oopen").empty()) << "a second open opens nothing";

    // close returns the status the connection had on entry, here a valid one, and only then does
    // the connection become NotConnected. The second close below therefore returns NotConnected,
    // again its entry status, and reaches the server with nothing.
    JXDBStatus closed = connection.close();
    EXPECT_TRUE(closed.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::NotConnected);
    EXPECT_EQ(calls("oclose").size(), 1u);
    EXPECT_EQ(calls("ologof").size(), 1u);

    oci7test::clearJournal();
    EXPECT_EQ(connection.close().errorCode(), JXDBStatus::NotConnected);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(oci7test::sessionCount(), 0u);
}

TEST_F(OracleConnection, CloseAndLogOffFailuresStayInTheConnection)
{
    JXDBConnection first = connect();
    // The failing oclose does not show in what close returns, because that is the status from
    // before the call. Callers have to read status() afterwards to learn of 1001; the same holds
    // for the logoff error 3114 below.
    oci7test::injectError("oclose", 1001);
    EXPECT_TRUE(first.close().isValid());
    EXPECT_EQ(first.status().vendorError1(), 1001);

    JXDBConnection second = connect();
    oci7test::injectError("ologof", 3114);
    EXPECT_TRUE(second.close().isValid());
    EXPECT_EQ(second.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(second.status().vendorError1(), 3114);
}

TEST_F(OracleConnection, InTransactionFollowsTheSettingAndBegin)
{
    JXDBConnection connection = connect();
    // inTransaction is true for either of two reasons: a transaction was begun, or autocommit is
    // off. That is why a commit ends it in the first half of this test but not in the second,
    // where the setting is 0. setAutoCommit returns the previous setting.
    EXPECT_EQ(connection.autoCommit(), 1);
    EXPECT_FALSE(connection.inTransaction());
    connection.beginTransaction();
    EXPECT_TRUE(connection.inTransaction());
    connection.commitTransaction();
    EXPECT_FALSE(connection.inTransaction());

    EXPECT_EQ(connection.setAutoCommit(0), 1);
    EXPECT_TRUE(connection.inTransaction());
    connection.commitTransaction();
    EXPECT_TRUE(connection.inTransaction()) << "a commit keeps autocommit off";
    EXPECT_EQ(connection.setAutoCommit(1), 0);
    EXPECT_FALSE(connection.inTransaction());
}

TEST_F(OracleConnection, CommitRestoresTheStoredAutocommitOnTheServer)
{
    JXDBConnection connection = connect();
    connection.setAutoCommit(0);
    // With 0 stored, commit and rollback each send ocof again and neither sends ocon, which gives
    // the two ocof calls counted below.
    oci7test::clearJournal();
    connection.commitTransaction();
    connection.rollbackTransaction();
    EXPECT_EQ(calls("ocon").size(), 0u);
    EXPECT_EQ(calls("ocof").size(), 2u);

    connection.setAutoCommit(1);
    connection.beginTransaction();
    // Cleared after beginTransaction, so that the switch made by setAutoCommit(1) is not counted.
    // The single ocon then comes from the rollback putting the stored setting back.
    oci7test::clearJournal();
    connection.rollbackTransaction();
    EXPECT_EQ(calls("ocon").size(), 1u);
}

TEST_F(OracleConnection, AutocommitSwitchOnAClosedConnectionStillReachesTheServer)
{
    JXDBConnection connection = connect();
    connection.close();
    oci7test::clearJournal();
    // The closed state does not stop the switch: the old setting 1 is returned, one ocof goes out
    // and 0 is stored.
    EXPECT_EQ(connection.setAutoCommit(0), 1);
    EXPECT_EQ(calls("ocof").size(), 1u);
    EXPECT_EQ(connection.autoCommit(), 0);
}

TEST_F(OracleConnection, IsolationFromTheServerParameters)
{
    JXDBConnection connection = connect();
    // A null text means that the parameter is removed from the server, not that it is set to an
    // empty text. The levels agree with those isolationFor gives for empty texts.
    const struct {
        const char* serializable;
        const char* rowLocking;
        JXDBConnection::IsolationType level;
    } cases[] = {
        {"TRUE", "INTENT", JXDBConnection::IsolationLevel3}, {"TRUE", "ALWAYS", JXDBConnection::IsolationLevel2},
        {"TRUE", nullptr, JXDBConnection::IsolationLevel2},  {"FALSE", "ALWAYS", JXDBConnection::IsolationLevel1},
        {"true", "INTENT", JXDBConnection::IsolationLevel1}, {nullptr, nullptr, JXDBConnection::UnknownIsolation},
    };
    // One connection serves all cases while the parameters change under it, so isolation() has to
    // ask the server on each call. An answer kept from the first case would fail the second.
    for (const auto& c : cases) {
        if (c.serializable) {
            oci7test::setParameter(server->directory(), "serializable", c.serializable);
        } else {
            oci7test::removeParameter(server->directory(), "serializable");
        }
        if (c.rowLocking) {
            oci7test::setParameter(server->directory(), "row_locking", c.rowLocking);
        } else {
            oci7test::removeParameter(server->directory(), "row_locking");
        }
        EXPECT_EQ(connection.isolation(), c.level)
            << (c.serializable ? c.serializable : "-") << "/" << (c.rowLocking ? c.rowLocking : "-");
    }
    EXPECT_TRUE(connection.isValid());
}

TEST_F(OracleConnection, FailingParameterQueryGivesUnknownAndLeavesTheStatus)
{
    JXDBConnection connection = connect();
    // The error hits the parse of the parameter query. isolation() answers UnknownIsolation, and
    // the connection's own status must stay valid, or a mere question would spoil a working
    // connection.
    oci7test::injectError("oparse", 942);
    EXPECT_EQ(connection.isolation(), JXDBConnection::UnknownIsolation);
    EXPECT_TRUE(connection.isValid());
}

TEST_F(OracleConnection, EightThreadsConnectingAtOnceInitialiseOnce)
{
    // The process may have initialised already in an earlier test of this executable.
    unsigned long before = oci7test::opinitCount();
    oci7test::clearJournal();
    std::vector<std::thread> threads;
    // Ints rather than bools: each thread writes its own element without a lock, and vector<bool>
    // packs several elements into one word, which would make those writes a data race.
    std::vector<int> valid(8, 0);
    // The index is captured by value because the loop changes it while threads are running. The
    // rest may be captured by reference, since the joins below come before any of it is read or
    // goes out of scope.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { valid[i] = database.connection().isValid(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::count(valid.begin(), valid.end(), 1), 8);
    // The difference is 0 when an earlier test had already initialised the process and 1 when one
    // of these threads did it.
    EXPECT_LE(oci7test::opinitCount() - before, 1u);
    // Whoever initialised, later connections do not.
    unsigned long afterThreads = oci7test::opinitCount();
    EXPECT_TRUE(database.connection().isValid());
    EXPECT_EQ(oci7test::opinitCount(), afterThreads);
    // No logon came before the initialisation had returned.
    std::vector<oci7test::JournalEntry> entries = oci7test::journal();
    // Zero stands for "not seen yet", so only the first entry of each kind is kept.
    unsigned long firstInit = 0, firstLogon = 0;
    for (const auto& e : entries) {
        if (e.call == "opinit" && !firstInit)
            firstInit = e.sequence;
        if (e.call == "olog" && !firstLogon)
            firstLogon = e.sequence;
    }
    // Without an opinit in the journal the initialisation happened before it was cleared, and
    // there is no order to compare.
    if (firstInit) {
        EXPECT_LT(firstInit, firstLogon);
    }
}

}  // namespace
