// use, transactions with @@trancount, isolation levels; checked against what the server holds.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

class TransactionTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    // A count of -1 marks a statement that affects no rows, as opposed to one that affected zero.
    ASSERT_EQ(run(cmd_, "create table t (a int not null, b varchar(10) null)").sequence(), "SUCCEED(-1) DONE(-1) END");
  }
  // Counts the rows by a query made outside the test's connection, so work in a transaction still
  // open on conn_ is not included. A failed query returns 0 but also fails the test, so it cannot
  // pass for an empty table.
  size_t serverRows() {
    ctlibtest::QueryResult r = ctlibtest::query(kServer, "appdb", "SELECT count(*) FROM t");
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? std::stoul(*r.rows[0][0]) : 0;
  }
};

TEST_F(TransactionTest, UseChangesDatabaseWithMessage5701) {
  EXPECT_EQ(run(cmd_, " use  master ").sequence(), "SUCCEED(-1) DONE(-1) END");
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 5701);
  EXPECT_EQ(m[0].text, "Changed database context to 'master'.");
  EXPECT_EQ(scalar(cmd_, "select db_name()"), std::string("master"));
}

TEST_F(TransactionTest, UseOfUnknownDatabaseFailsWith911) {
  EXPECT_EQ(run(cmd_, "use nosuchdb").sequence(), "FAIL DONE(-1) END");
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 911);
  EXPECT_EQ(m[0].severity, 11);
  // A refused change of database must leave the connection where it was.
  EXPECT_EQ(ctlibtest::currentDatabase(conn_), "appdb");
}

TEST_F(TransactionTest, UseInsideATransactionIsRefused) {
  // The batch goes on after the refused use, and the name comes from its last statement, the only
  // one that returns a row.
  EXPECT_EQ(run(cmd_, "begin tran; use master; select db_name()").rows()[0][0], std::string("appdb"));
  EXPECT_TRUE(inbox(conn_).has(226));
  // The refusal does not end the transaction either: the one begin still counts.
  EXPECT_EQ(ctlibtest::trancount(conn_), 1);
}

TEST_F(TransactionTest, TrancountNestsAndOnlyTheOutermostCommitCommits) {
  run(cmd_, "BEGIN TRANSACTION");
  run(cmd_, "begin tran inner_one");
  EXPECT_EQ(scalar(cmd_, "select @@trancount"), std::string("2"));
  run(cmd_, "insert into t values (1, 'x')");
  // At depth 2 a commit just lowers the count to 1. The row reaches the server's committed data
  // with the second commit, which takes the count to 0.
  run(cmd_, "commit tran");
  EXPECT_EQ(ctlibtest::trancount(conn_), 1);
  EXPECT_EQ(serverRows(), 0u);  // not yet visible to others
  run(cmd_, "COMMIT TRANSACTION");
  EXPECT_EQ(ctlibtest::trancount(conn_), 0);
  EXPECT_EQ(serverRows(), 1u);
}

TEST_F(TransactionTest, RollbackUndoesEverythingAtAnyDepth) {
  run(cmd_, "begin tran; begin tran; insert into t values (1, 'x'); insert into t values (2, 'y')");
  // One rollback takes the count from 2 straight to 0, unlike commit, which goes down one level at
  // a time.
  EXPECT_EQ(run(cmd_, "ROLLBACK TRANSACTION").sequence(), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(ctlibtest::trancount(conn_), 0);
  EXPECT_EQ(scalar(cmd_, "select count(*) from t"), std::string("0"));
}

TEST_F(TransactionTest, CommitOrRollbackWithoutBeginFail) {
  EXPECT_EQ(run(cmd_, "commit tran").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(3902));
  EXPECT_EQ(run(cmd_, "rollback transaction").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(3903));
}

TEST_F(TransactionTest, OpenTransactionIsInvisibleToASecondConnectionAndRollsBackOnClose) {
  run(cmd_, "begin tran; insert into t values (7, 'seven')");
  CS_CONNECTION* other = connect();
  CS_COMMAND* otherCmd = command(other);
  // The table is named with its database because this connection has sent no use. The read gets 0
  // at once, without waiting for the open transaction.
  EXPECT_EQ(scalar(otherCmd, "select count(*) from appdb..t"), std::string("0"));
  // Closing by force with the transaction still open must discard the row. The two counts after it
  // check this through another connection and through the server.
  ASSERT_EQ(ct_close(conn_, CS_FORCE_CLOSE), CS_SUCCEED);
  EXPECT_EQ(scalar(otherCmd, "select count(*) from appdb.dbo.t"), std::string("0"));
  EXPECT_EQ(serverRows(), 0u);
}

TEST_F(TransactionTest, IsolationLevelIsKeptAndReported) {
  EXPECT_EQ(scalar(cmd_, "SELECT @@isolation"), std::string("1"));
  struct Case {
    const char* statement;
    // The levels run 3, 0, 1, 2, 3 after a default of 1, so each statement has to change the level
    // and one that did nothing would be noticed.
    int level;
  } cases[] = {{"SET transaction isolation level 3", 3},
               {"set transaction isolation level 0", 0},
               {"set transaction isolation level read committed", 1},
               {"set transaction isolation level repeatable read", 2},
               {"set transaction isolation level serializable", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(run(cmd_, c.statement).sequence(), "SUCCEED(-1) DONE(-1) END") << c.statement;
    EXPECT_EQ(ctlibtest::isolation(conn_), c.level) << c.statement;
    EXPECT_EQ(scalar(cmd_, "select @@isolation"), std::to_string(c.level)) << c.statement;
  }
  // A level out of range is refused as a syntax error, message 102.
  EXPECT_EQ(run(cmd_, "set transaction isolation level 7").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(102));
  // The session stands at level 3 here, so reading 0 shows that the overriding value wins over the
  // real level.
  ctlibtest::overrideGlobal(conn_, "isolation", 0);
  EXPECT_EQ(scalar(cmd_, "select @@isolation"), std::string("0"));
}

TEST_F(TransactionTest, ServerOptionsAreAcceptedAndTextSizeCutsText) {
  // Each set statement reports its own pair of results, even where two share a batch.
  EXPECT_EQ(run(cmd_, "set nocount on; set textsize 4").sequence(), "SUCCEED(-1) DONE(-1) SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(scalar(cmd_, "select @@textsize"), std::string("4"));
  run(cmd_, "create table doc (body text null); insert doc values ('abcdefgh')");
  // The size was set in an earlier batch and still holds: eight characters are stored, four come
  // back.
  EXPECT_EQ(scalar(cmd_, "select body from doc"), std::string("abcd"));
}

}  // namespace
}  // namespace ctlibtests
