// The result sequences of language batches, the batch model (compile errors end a batch before
// it runs, execution errors end their statement) and the server's message numbers.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Runs language batches on the fixture's command and compares the walk over their results, written
// as one string, with the server message numbers left in the inbox. Each test starts from table t
// with rows 1, 2 and 3, so expected counts follow from those rows and from what the test itself
// has already changed. Whole batches go through run(), while tests that stop midway use send() and
// nextType() and then cancel, which frees the command for the next batch.
class ResultSequenceTest : public ConnectedTest {
 protected:
  // The unique index on a and its not null rule are what the 2601 and 515 cases run into. The
  // inbox is emptied last, so a test sees only the messages of its own batches.
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table t (a int not null, b varchar(10) null);"
                  "create unique index t_a on t (a);"
                  "insert into t values (1, 'one'); insert into t values (2, 'two'); insert into t values (3, null)")
                  .lastRc,
              CS_END_RESULTS);
    inbox(conn_).take();
  }
};

// In a sequence the number in brackets is the row count of that result, and -1 stands where a
// failed statement has none.
struct SequenceCase {
  const char* batch;
  const char* sequence;
  std::vector<CS_INT> messages;  // server message numbers, in order
};

TEST_F(ResultSequenceTest, BatchesGiveTheDocumentedSequences) {
  // The cases share one table and run in order, so moving one changes later counts. The insert of
  // row 4 must precede the update where a > 2, which then touches rows 3 and 4 and gives
  // SUCCEED(2).
  const SequenceCase cases[] = {
      {"select a from t", "ROW(3) DONE(3) END", {}},
      {"select 1; select 2", "ROW(1) DONE(1) ROW(1) DONE(1) END", {}},
      {"select 1\ngo\nselect 2\n^go\n", "ROW(1) DONE(1) ROW(1) DONE(1) END", {}},
      {"insert into t values (4, 'four')", "SUCCEED(1) DONE(1) END", {}},
      {"update t set b = 'x' where a > 2", "SUCCEED(2) DONE(2) END", {}},
      {"delete from t where a = 99", "SUCCEED(0) DONE(0) END", {}},
      {"insert into t values (5, 'five'); select b from t where a = 5", "SUCCEED(1) DONE(1) ROW(1) DONE(1) END", {}},
      {"select * from nosuch", "FAIL DONE(-1) END", {208}},
      {"select * from nosuch; select a from t where a = 1", "FAIL DONE(-1) ROW(1) DONE(1) END", {208}},
      {"insert into t values (1, 'dup'); insert into t values (6, 'six')", "FAIL DONE(-1) SUCCEED(1) DONE(1) END",
       {2601}},
      {"insert into t (b) values ('no a')", "FAIL DONE(-1) END", {515}},
      {"exec nosuchproc", "FAIL DONE(-1) END", {2812}},
      {"insert into sysobjects (name) values ('x')", "FAIL DONE(-1) END", {229}},
      {"select nosuchcolumn from t", "FAIL DONE(-1) END", {207}},
      {"create table t (x int)", "FAIL DONE(-1) END", {2714}},
      {"drop table nosuch", "FAIL DONE(-1) END", {3701}},
      {"select @@nosuch", "FAIL DONE(-1) END", {137}},
      {"select abs(-9223372036854775807 - 1)", "FAIL DONE(-1) END", {50000}},
  };
  for (const SequenceCase& c : cases) {
    BatchResult r = run(cmd_, c.batch);
    EXPECT_EQ(r.sequence(), c.sequence) << c.batch;
    std::vector<CS_INT> numbers;
    // Taking the messages inside the loop keeps the errors of one batch out of the next
    // comparison.
    for (const Message& m : inbox(conn_).take()) numbers.push_back(m.number);
    EXPECT_EQ(numbers, c.messages) << c.batch;
  }
}

TEST_F(ResultSequenceTest, CompileErrorEndsTheBatchBeforeAnythingRuns) {
  // The bad statement stands between two valid inserts, so the count of 0 below shows that not
  // even the earlier one ran.
  BatchResult r = run(cmd_, "insert into t values (10, 'ten');\nselect from where;\ninsert into t values (11, 'x')");
  EXPECT_EQ(r.sequence(), "FAIL DONE(-1) END");
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 102);
  EXPECT_EQ(m[0].severity, 15);
  EXPECT_EQ(m[0].line, 2);
  EXPECT_EQ(m[0].serverName, kServer);
  EXPECT_EQ(m[0].text.rfind("Incorrect syntax near", 0), 0u) << m[0].text;
  EXPECT_EQ(scalar(cmd_, "select count(*) from t where a >= 10"), std::string("0"));
  // An unterminated literal is a compile error too.
  EXPECT_EQ(run(cmd_, "insert into t values (12, 'open").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(102));
}

TEST_F(ResultSequenceTest, ExecutionErrorMessageCarriesNumberSeverityStateAndLine) {
  run(cmd_, "select 1\ngo\nselect * from missing_table");
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 208);
  EXPECT_EQ(m[0].severity, 16);
  EXPECT_EQ(m[0].state, 1);
  EXPECT_EQ(m[0].line, 3);
  EXPECT_EQ(m[0].text.rfind("missing_table not found.", 0), 0u) << m[0].text;
}

TEST_F(ResultSequenceTest, ResultsAfterTheEndIsAClientMessage) {
  ASSERT_EQ(run(cmd_, "select 1").lastRc, CS_END_RESULTS);
  CS_INT type = 0;
  // run() has already reached CS_END_RESULTS, so no result is left. The refusal comes from the
  // client side, hence server is false.
  EXPECT_EQ(ct_results(cmd_, &type), CS_FAIL);
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].server);
  EXPECT_NE(m[0].severity, 0);
}

TEST_F(ResultSequenceTest, ResultsWithUnfetchedRowsFailUntilCancelled) {
  send("select a from t order by a; select 42");
  EXPECT_EQ(nextType(), CS_ROW_RESULT);
  CS_INT type = 0;
  EXPECT_EQ(ct_results(cmd_, &type), CS_FAIL);
  EXPECT_FALSE(inbox(conn_).take().empty());
  // This drops only the rows of the first select. Its CS_CMD_DONE still follows, and then the
  // second select's rows.
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_CURRENT), CS_SUCCEED);
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_CMD_DONE);
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_ROW_RESULT);
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ct_results(cmd_, &type), CS_FAIL);  // idle again
  // The command is usable afterwards.
  EXPECT_EQ(run(cmd_, "select count(*) from t").sequence(), "ROW(1) DONE(1) END");
}

TEST_F(ResultSequenceTest, RowCountFollowsTheLastCommandResult) {
  char sql[] = "update t set b = 'u'";
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  CS_INT count = 0;
  // A command that is set up but not sent has no count yet, so -1 is expected until the update
  // reports its 3 rows.
  ct_res_info(cmd_, CS_ROW_COUNT, &count, sizeof count, nullptr);
  EXPECT_EQ(count, -1);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_CMD_SUCCEED);
  ct_res_info(cmd_, CS_ROW_COUNT, &count, sizeof count, nullptr);
  EXPECT_EQ(count, 3);
  // It survives a cancel until the next command.
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
  ct_res_info(cmd_, CS_ROW_COUNT, &count, sizeof count, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(scalar(cmd_, "select @@rowcount"), std::string("3"));
}

TEST_F(ResultSequenceTest, CancelAllDropsStatementsNotYetRun) {
  send("select a from t; insert into t values (20, 'late')");
  // The unread rows of the select hold the batch at its first statement, so the insert behind it
  // has not run when the cancel comes.
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(scalar(cmd_, "select count(*) from t where a = 20"), std::string("0"));
}

TEST_F(ResultSequenceTest, StatementsWithoutRowsRunWhenTheBatchIsSent) {
  // Sent, never read, then cancelled: both inserts ran, as on a server that runs ahead.
  send("insert into t values (30, 'a'); insert into t values (31, 'b')");
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(scalar(cmd_, "select count(*) from t where a >= 30"), std::string("2"));
}

TEST_F(ResultSequenceTest, JournalRecordsEachBatchAsSent) {
  // Drops the entries made by SetUp, so that j[0] is the first select below.
  ctlibtest::clearJournal();
  run(cmd_, "select a from t");
  run(cmd_, "use master");
  run(cmd_, "select 1");
  std::vector<ctlibtest::JournalEntry> j = ctlibtest::journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].text, "select a from t");
  EXPECT_EQ(j[0].database, "appdb");
  EXPECT_EQ(j[0].server, kServer);
  EXPECT_EQ(j[0].connection, ctlibtest::connectionId(conn_));
  // The batch after "use master" is recorded under the new database.
  EXPECT_EQ(j[2].database, "master");
}

}  // namespace
}  // namespace ctlibtests
