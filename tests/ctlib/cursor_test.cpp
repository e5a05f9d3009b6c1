// Cursors: the command sequence of declare, rows and open in one send, rows fetched while the
// connection does other work, changes of the current row only, the server's errors, update
// locks, and the end of a cursor (closed, deallocated, or gone with its connection).
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Adds the steps of a cursor's life to the connected fixture. `declareAndOpen` ends by binding the
// columns to `buffers_` and `indicators_`, `fetch` reads them, and `request` sends positioned
// changes or a close in between. There is one set of buffers, so only the cursor bound last can be
// fetched; switching cursors takes a new `bind`.
class CursorTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table t (k int, v varchar(10) null);"
                  "insert t values (1, 'one'); insert t values (2, 'two'); insert t values (3, 'three');"
                  "insert t values (4, 'four');"
                  "create view tv as select k, v from t where k > 2")
                  .lastRc,
              CS_END_RESULTS);
    // Tests compare complete message lists and journals, so the traces of creating the tables must
    // go first.
    inbox(conn_).take();
    ctlibtest::clearJournal();
  }

  // What the library does: declare, rows and open in one send, then results up to the cursor's.
  // The result type that ended the walk (CS_CURSOR_RESULT when the cursor opened).
  CS_INT declareAndOpen(CS_COMMAND* cmd, const std::string& name, const std::string& sql, CS_INT option,
                        CS_INT rows = 1) {
    // Clears anything pending on the command; on a fresh command this succeeds as well.
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    EXPECT_EQ(ct_cursor(cmd, CS_CURSOR_DECLARE, const_cast<char*>(name.c_str()), CS_NULLTERM,
                        const_cast<char*>(sql.c_str()), CS_NULLTERM, option),
              CS_SUCCEED);
    EXPECT_EQ(ct_cursor(cmd, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, rows), CS_SUCCEED);
    EXPECT_EQ(ct_cursor(cmd, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED), CS_SUCCEED);
    EXPECT_EQ(ct_send(cmd), CS_SUCCEED);
    // If no result arrives at all, this starting value makes the caller see a failure.
    CS_INT type = CS_CMD_FAIL;
    while (ct_results(cmd, &type) == CS_SUCCEED) {
      // Stops with the cursor result still current, because its rows are to be fetched afterwards.
      // The 0 stands for a failed bind and differs from the result type that callers expect.
      if (type == CS_CURSOR_RESULT) return bind(cmd) ? type : 0;
      // The declare and rows requests report their own SUCCEED and DONE results before the
      // cursor's, and these are skipped. Another type is returned at once with later results
      // unread, so the caller has to cancel before using the command again.
      if (type != CS_CMD_DONE && type != CS_CMD_SUCCEED) return type;
    }
    return type;
  }

  // Binds every column as text, one row per fetch.
  bool bind(CS_COMMAND* cmd) {
    CS_INT columns = 0;
    if (ct_res_info(cmd, CS_NUMDATA, &columns, sizeof columns, nullptr) != CS_SUCCEED) return false;
    // This may replace the memory that an earlier bind pointed to, so the cursor bound before must
    // be bound again before its next fetch.
    buffers_.assign(static_cast<size_t>(columns), std::vector<char>(64));
    indicators_.assign(static_cast<size_t>(columns), 0);
    for (CS_INT i = 0; i < columns; ++i) {
      CS_DATAFMT f = makeFormat(CS_CHAR_TYPE, 64, 1, CS_FMT_NULLTERM);
      if (ct_bind(cmd, i + 1, &f, buffers_[static_cast<size_t>(i)].data(), nullptr,
                  &indicators_[static_cast<size_t>(i)]) != CS_SUCCEED) {
        return false;
      }
    }
    return true;
  }

  // The next row as text; nullopt at the end (or on a failure).
  std::optional<Row> fetch(CS_COMMAND* cmd) {
    CS_INT read = 0;
    // Reads one row into the bound buffers, as `bind` sets a count of 1 even when the cursor was
    // opened with more rows per trip.
    if (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read) != CS_SUCCEED) return std::nullopt;
    Row row;
    for (size_t i = 0; i < buffers_.size(); ++i) {
      if (indicators_[i] == -1) {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(std::string(buffers_[i].data()));
      }
    }
    return row;
  }

  // Sends one cursor request with the results walked as the library walks them:
  // "SUCCEED(1) DONE(1) END", "FAIL DONE(-1) END".
  std::string request(CS_COMMAND* cmd, CS_INT type, const char* name, const char* text, CS_INT option = CS_UNUSED) {
    // A null name or text is passed with CS_UNUSED as its length. "refused" means that `ct_cursor`
    // itself failed and nothing was sent, whereas a server error appears as FAIL in the walked
    // sequence.
    if (ct_cursor(cmd, type, const_cast<char*>(name), name != nullptr ? CS_NULLTERM : CS_UNUSED,
                  const_cast<char*>(text), text != nullptr ? CS_NULLTERM : CS_UNUSED, option) != CS_SUCCEED) {
      return "refused";
    }
    if (ct_send(cmd) != CS_SUCCEED) return "send failed";
    return walk(cmd).sequence();
  }

  // The library's close: cancel current, cancel all, close with deallocate.
  std::string closeAndDeallocate(CS_COMMAND* cmd) {
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_CURRENT), CS_SUCCEED);
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    // CS_DEALLOC also removes the declaration; a close without it leaves the cursor ready to be
    // opened again.
    return request(cmd, CS_CURSOR_CLOSE, nullptr, nullptr, CS_DEALLOC);
  }

  // Reads the table through the test library instead of `conn_`, so the check does not depend on
  // the connection or the cursor under test.
  std::vector<Row> stored(const std::string& sql) {
    ctlibtest::QueryResult r = ctlibtest::query(kServer, "appdb", sql);
    EXPECT_TRUE(r.ok) << r.error;
    return r.rows;
  }

  // Empties the inbox as it reads, so each comparison covers only the messages since the last one,
  // in order of arrival.
  std::vector<CS_INT> messageNumbers(CS_CONNECTION* connection) {
    std::vector<CS_INT> numbers;
    for (const Message& m : inbox(connection).take()) numbers.push_back(m.number);
    return numbers;
  }

  // Filled by `ct_fetch` through the addresses given in `bind`; resizing them in between would
  // leave the bindings pointing to freed memory.
  std::vector<std::vector<char>> buffers_;
  std::vector<CS_SMALLINT> indicators_;
};

// Lets expected rows be written as a list inside the assertion macros, where the parentheses keep
// the commas from splitting the arguments.
Row row(std::initializer_list<std::optional<std::string>> values) { return Row(values); }

TEST_F(CursorTest, TheLibrarysSequenceDeclaresOpensFetchesAndCloses) {
  CS_BOOL capable = CS_FALSE;
  ASSERT_EQ(ct_capability(conn_, CS_GET, CS_CAP_REQUEST, CS_REQ_CURSOR, &capable), CS_SUCCEED);
  EXPECT_EQ(capable, CS_TRUE);
  // Counted before the command is allocated, so the final comparison shows that both the command
  // and the cursor were released.
  const ctlibtest::HandleCounts before = ctlibtest::liveHandles();
  CS_COMMAND* cmd = command(conn_);
  // Asks for 10 rows at a time although the table has 4; the fetches below still deliver them one
  // by one.
  ASSERT_EQ(declareAndOpen(cmd, "c1", "select k, v from t order by k", CS_READ_ONLY, 10), CS_CURSOR_RESULT);
  EXPECT_EQ(ctlibtest::liveHandles().cursors, before.cursors + 1);
  CS_INT userdata = CS_CURSOR_RESULT;
  EXPECT_EQ(ct_cmd_props(cmd, CS_SET, CS_USERDATA, &userdata, sizeof userdata, nullptr), CS_SUCCEED);
  CS_INT columns = 0;
  ASSERT_EQ(ct_res_info(cmd, CS_NUMDATA, &columns, sizeof columns, nullptr), CS_SUCCEED);
  EXPECT_EQ(columns, 2);
  CS_DATAFMT described;
  ASSERT_EQ(ct_describe(cmd, 1, &described), CS_SUCCEED);
  EXPECT_EQ(std::string(described.name), "k");
  EXPECT_EQ(described.datatype, CS_INT_TYPE);
  std::vector<Row> rows;
  while (std::optional<Row> r = fetch(cmd)) rows.push_back(*r);
  EXPECT_EQ(rows, (std::vector<Row>{row({"1", "one"}), row({"2", "two"}), row({"3", "three"}), row({"4", "four"})}));
  // A close changes no rows, so its count is -1, not 0.
  EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);

  // Declare, rows and open went in one send; close in the next.
  std::vector<ctlibtest::JournalEntry> j = ctlibtest::journal();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[0].kind, "cursor declare");
  EXPECT_EQ(j[0].name, "c1");
  EXPECT_EQ(j[0].text, "select k, v from t order by k");
  EXPECT_EQ(j[0].option, CS_READ_ONLY);
  EXPECT_EQ(j[1].kind, "cursor rows");
  EXPECT_EQ(j[1].option, 10);
  EXPECT_EQ(j[2].kind, "cursor open");
  // Equal send numbers show that the three requests travelled together, and the larger one of the
  // close shows a later send.
  EXPECT_EQ(j[0].send, j[1].send);
  EXPECT_EQ(j[1].send, j[2].send);
  EXPECT_EQ(j[3].kind, "cursor close");
  EXPECT_EQ(j[3].option, CS_DEALLOC);
  EXPECT_GT(j[3].send, j[2].send);
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{});
  EXPECT_EQ(ctlibtest::liveHandles().commands, before.commands);
  EXPECT_EQ(ctlibtest::liveHandles().cursors, before.cursors);
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
  EXPECT_EQ(ctlibtest::callCount("ct_cursor(700)"), 1);
  EXPECT_EQ(ctlibtest::callCount("ct_cursor(706)"), 1);
}

// The UPDATE text has no WHERE clause: the cursor's position selects the row, hence the count of
// 1. An update keeps the position, so a second one would be possible, while a delete leaves no
// current row until the next fetch. Both requests after the delete therefore end in message 562.
TEST_F(CursorTest, UpdateAndDeleteChangeOnlyTheCurrentRowAndFetchingGoesOn) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k, v from t order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1", "one"}));
  EXPECT_EQ(fetch(cmd), row({"2", "two"}));
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET k=2,v='TWO'"), "SUCCEED(1) DONE(1) END");
  // The rows go on after the update's results.
  EXPECT_EQ(fetch(cmd), row({"3", "three"}));
  EXPECT_EQ(request(cmd, CS_CURSOR_DELETE, "t", nullptr), "SUCCEED(1) DONE(1) END");
  // No row to change until the next fetch.
  EXPECT_EQ(request(cmd, CS_CURSOR_DELETE, "t", nullptr), "FAIL DONE(-1) END");
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET v='x'"), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), (std::vector<CS_INT>{562, 562}));
  // The failed requests did not move the cursor, so row 4 is still next.
  EXPECT_EQ(fetch(cmd), row({"4", "four"}));
  EXPECT_EQ(fetch(cmd), std::nullopt);
  EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
  // Row 2 was changed and row 3 deleted; 1 and 4 show that no neighbour was touched.
  EXPECT_EQ(stored("SELECT k, v FROM t ORDER BY k"),
            (std::vector<Row>{row({"1", "one"}), row({"2", "TWO"}), row({"4", "four"})}));
}

TEST_F(CursorTest, NoCurrentRowIsTheServersErrorAndChangesNothing) {
  CS_COMMAND* cmd = command(conn_);
  // The condition keeps just rows 1 and 2, so the end is reached while the table still has rows
  // that a stray change could hit.
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t where k < 3 order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  // Before the first fetch.
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET v='x'"), "FAIL DONE(-1) END");
  EXPECT_EQ(request(cmd, CS_CURSOR_DELETE, "t", nullptr), "FAIL DONE(-1) END");
  EXPECT_EQ(fetch(cmd), row({"1"}));
  EXPECT_EQ(fetch(cmd), row({"2"}));
  EXPECT_EQ(fetch(cmd), std::nullopt);
  // After the last.
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET v='x'"), "FAIL DONE(-1) END");
  std::vector<Message> m = inbox(conn_).take();
  // One message for each of the three failed requests: two before the first fetch and one after
  // the last.
  ASSERT_EQ(m.size(), 3u);
  for (const Message& x : m) {
    EXPECT_EQ(x.number, 562);
    EXPECT_EQ(x.severity, 16);
    EXPECT_NE(x.text.find("'c'"), std::string::npos) << x.text;
  }
  EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
  // Two counts are needed: the first would miss a wrong delete, the second a wrong update.
  EXPECT_EQ(stored("SELECT count(*) FROM t WHERE v = 'x'"), std::vector<Row>{row({"0"})});
  EXPECT_EQ(stored("SELECT count(*) FROM t"), std::vector<Row>{row({"4"})});
}

// These cursors open and read normally; the refusal comes only with the update. Message 561 is for
// read-only cursors, whether by option or by a clause in the query, and 563 for queries whose rows
// cannot be changed through the cursor, such as a join, DISTINCT or the view.
TEST_F(CursorTest, CursorsThatCannotChangeRowsSayWhy) {
  struct Case {
    const char* sql;
    CS_INT option;
    CS_INT number;
  } cases[] = {
      {"select k, v from t", CS_READ_ONLY, 561},
      {"select k, v from t for read only", CS_UNUSED, 561},
      {"select t.k, u.v from t, t u where t.k = u.k", CS_FOR_UPDATE, 563},
      {"select distinct k from t", CS_FOR_UPDATE, 563},
      {"select k, v from tv", CS_FOR_UPDATE, 563},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    CS_COMMAND* cmd = command(conn_);
    // A new name for each case keeps the declarations on this connection from colliding.
    const std::string name = "c" + std::to_string(++n);
    ASSERT_EQ(declareAndOpen(cmd, name, c.sql, c.option), CS_CURSOR_RESULT);
    ASSERT_TRUE(fetch(cmd).has_value());
    EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET v='x'"), "FAIL DONE(-1) END");
    EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{c.number});
    // Reading goes on.
    EXPECT_TRUE(fetch(cmd).has_value());
    EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
    EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
  }
  // The update names another table than the cursor's.
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(run(cmd_, "create table other (k int)").lastRc, CS_END_RESULTS);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  ASSERT_TRUE(fetch(cmd).has_value());
  // The table is checked in both places: here the request names the wrong one, and in the next
  // request the name is right but the UPDATE text is not. Each brings its own 563.
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "other", "UPDATE other SET k=1"), "FAIL DONE(-1) END");
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE other SET k=1"), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), (std::vector<CS_INT>{563, 563}));
  EXPECT_EQ(stored("SELECT count(*) FROM t WHERE v = 'x'"), std::vector<Row>{row({"0"})});
}

// While a cursor has rows left to fetch, other commands of the same connection insert, select and
// even run a second cursor. The first cursor must keep its place and stay able to update.
TEST_F(CursorTest, TheConnectionWorksWhileTheCursorsRowsAreRead) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k, v from t order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1", "one"}));
  // The library's insertRow: a language command on a command of its own.
  CS_COMMAND* tmp = command(conn_);
  EXPECT_EQ(run(tmp, "INSERT INTO t VALUES (5,'five' )").sequence(), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(ct_cmd_drop(tmp), CS_SUCCEED);
  // Other statements of the connection, and a second cursor.
  EXPECT_EQ(scalar(cmd_, "select count(*) from t"), std::string("5"));
  CS_COMMAND* second = command(conn_);
  {
    std::vector<std::vector<char>> saved = buffers_;
    std::vector<CS_SMALLINT> savedIndicators = indicators_;
    // Opening the second cursor rebinds the shared buffers, which takes them away from the first
    // one.
    ASSERT_EQ(declareAndOpen(second, "d", "select v from t where k = 5", CS_READ_ONLY), CS_CURSOR_RESULT);
    EXPECT_EQ(fetch(second), row({"five"}));
    EXPECT_EQ(closeAndDeallocate(second), "SUCCEED(-1) DONE(-1) END");
    buffers_ = saved;
    indicators_ = savedIndicators;
    // Restoring the vectors is not enough, since `cmd` is still bound to the earlier addresses.
    // Without this call the next fetch would write to memory no longer in use.
    ASSERT_TRUE(bind(cmd));
  }
  // The cursor read its rows when it opened.
  EXPECT_EQ(fetch(cmd), row({"2", "two"}));
  // The doubled quote inside the SQL string stands for one quote, as the stored value below
  // confirms.
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET k=2,v='it''s'"), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(stored("SELECT v FROM t WHERE k = 2"), std::vector<Row>{row({"it's"})});
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{});
}

// The positioned update arrives here as ordinary SQL on `cmd_`, not on the cursor's command. It
// works because a cursor's name is known throughout its connection. An unknown name fails with 557
// and changes nothing.
TEST_F(CursorTest, WhereCurrentOfInABatchChangesTheCursorsRow) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1"}));
  EXPECT_EQ(run(cmd_, "update t set v = 'first' where current of c").sequence(), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(run(cmd_, "update t set v = 'none' where current of nosuch").sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{557});
  EXPECT_EQ(stored("SELECT k FROM t WHERE v = 'first'"), std::vector<Row>{row({"1"})});
}

TEST_F(CursorTest, DeclaringAndOpeningFailuresAreTheServersAndLeaveNothingBehind) {
  CS_COMMAND* cmd = command(conn_);
  // The walk stops at the failure with results still unread, which is why a cancel has to follow
  // before the command is used again.
  EXPECT_EQ(declareAndOpen(cmd, "c", "select * from nosuch", CS_READ_ONLY), CS_CMD_FAIL);
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{208});
  // Nothing was declared: the close is the client's refusal, and the command drops.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(request(cmd, CS_CURSOR_CLOSE, nullptr, nullptr, CS_DEALLOC), "refused");
  // Discards the client's message about the refused close, so it does not appear in a later
  // comparison.
  inbox(conn_).take();
  EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);

  // Declared but the open fails: close with deallocate still frees it.
  ASSERT_EQ(run(cmd_, "create table gone (k int); insert gone values (1)").lastRc, CS_END_RESULTS);
  cmd = command(conn_);
  // Sends the declare alone, so the table can be dropped between declare and open.
  // `declareAndOpen` would leave no such gap.
  ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_DECLARE, const_cast<char*>("g"), CS_NULLTERM,
                      const_cast<char*>("select k from gone"), CS_NULLTERM, CS_READ_ONLY),
            CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
  CS_INT type = 0;
  // Reads the declare's results to the end, because the command must be finished before the next
  // request.
  while (ct_results(cmd, &type) == CS_SUCCEED) {
  }
  inbox(conn_).take();
  ASSERT_EQ(run(cmd_, "drop table gone").lastRc, CS_END_RESULTS);
  EXPECT_EQ(request(cmd, CS_CURSOR_OPEN, nullptr, nullptr), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{208});
  // The failed open did not undo the declaration, and a command with a declared cursor cannot be
  // dropped. Closing with CS_DEALLOC below is what releases it.
  EXPECT_EQ(ct_cmd_drop(cmd), CS_FAIL);  // still declared
  inbox(conn_).take();
  EXPECT_EQ(request(cmd, CS_CURSOR_CLOSE, nullptr, nullptr, CS_DEALLOC), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);

  // Names are the connection's: a second cursor of the same name fails, on another connection it
  // does not.
  CS_COMMAND* a = command(conn_);
  CS_COMMAND* b = command(conn_);
  ASSERT_EQ(declareAndOpen(a, "same", "select k from t", CS_READ_ONLY), CS_CURSOR_RESULT);
  // Fails with 560 while `a` still holds the name.
  EXPECT_EQ(declareAndOpen(b, "same", "select k from t", CS_READ_ONLY), CS_CMD_FAIL);
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{560});
  CS_CONNECTION* other = connect();
  ASSERT_NE(other, nullptr);
  CS_COMMAND* c = command(other);
  ASSERT_EQ(run(c, "use appdb").lastRc, CS_END_RESULTS);
  EXPECT_EQ(declareAndOpen(c, "same", "select k from t", CS_READ_ONLY), CS_CURSOR_RESULT);
  // The refusals provoked above are proper answers and are not counted as misuse.
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

// Checks that wrong calls are turned down before anything reaches the server: the messages come
// from the client and the journal stays empty.
TEST_F(CursorTest, MisuseIsTheClientsAnswerAndInitiatesNothing) {
  CS_COMMAND* cmd = command(conn_);
  EXPECT_EQ(ct_cursor(nullptr, CS_CURSOR_DECLARE, const_cast<char*>("c"), CS_NULLTERM,
                      const_cast<char*>("select 1"), CS_NULLTERM, CS_READ_ONLY),
            CS_FAIL);
  EXPECT_EQ(ct_cancel(nullptr, nullptr, CS_CANCEL_ALL), CS_FAIL);
  // ROWS, OPEN, UPDATE, DELETE and CLOSE need a declared cursor.
  EXPECT_EQ(request(cmd, CS_CURSOR_ROWS, nullptr, nullptr, 10), "refused");
  EXPECT_EQ(request(cmd, CS_CURSOR_OPEN, nullptr, nullptr), "refused");
  EXPECT_EQ(request(cmd, CS_CURSOR_DELETE, "t", nullptr), "refused");
  ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_DECLARE, const_cast<char*>("c"), CS_NULLTERM, const_cast<char*>("select k from t"),
                      CS_NULLTERM, CS_FOR_UPDATE),
            CS_SUCCEED);
  // Zero rows per fetch is not accepted even when a cursor is being declared.
  EXPECT_EQ(ct_cursor(cmd, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, 0), CS_FAIL);
  // A language command cannot be started while the declare waits to be sent.
  EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, const_cast<char*>("select 1"), CS_NULLTERM, CS_UNUSED), CS_FAIL);
  std::vector<Message> m = inbox(conn_).take();
  // Three refused requests, the zero row count and the language command make five. The calls with
  // null handles have no connection whose inbox could receive a message.
  ASSERT_EQ(m.size(), 5u);
  for (const Message& x : m) {
    EXPECT_FALSE(x.server);
    EXPECT_EQ(x.severity, CS_SV_API_FAIL);
  }
  // A declare cancelled before it was sent declared nothing.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  // Succeeds because the cancelled declare never reached the server, so no cursor holds the
  // command.
  EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::journal().size(), 0u);
}

// Closing without CS_DEALLOC keeps the declaration, so the cursor opens again without a new
// declare and starts from the first row. A second close is sent and fails with 559, while an open
// on a cursor that is already open is refused by `ct_cursor` before any send.
TEST_F(CursorTest, AReopenedCursorReadsTheRowsAgain) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t where k <= 2 order by k", CS_READ_ONLY), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1"}));
  // Throws away the unread rows but leaves the cursor open, as the successful close afterwards
  // shows.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(request(cmd, CS_CURSOR_CLOSE, nullptr, nullptr, CS_UNUSED), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(request(cmd, CS_CURSOR_CLOSE, nullptr, nullptr, CS_UNUSED), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{559});
  ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_CURSOR_RESULT);
  // A new open brings a new result, so its columns have to be bound again.
  ASSERT_TRUE(bind(cmd));
  EXPECT_EQ(fetch(cmd), row({"1"}));
  EXPECT_EQ(fetch(cmd), row({"2"}));
  EXPECT_EQ(fetch(cmd), std::nullopt);
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  EXPECT_EQ(type, CS_CMD_DONE);
  CS_INT count = 0;
  ct_res_info(cmd, CS_ROW_COUNT, &count, sizeof count, nullptr);
  // The count at DONE is the number of rows read, here k = 1 and k = 2.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ct_results(cmd, &type), CS_END_RESULTS);
  // Opening an open cursor is the server's error.
  EXPECT_EQ(request(cmd, CS_CURSOR_OPEN, nullptr, nullptr), "refused");
  EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
}

// Adds a second connection that tries to change rows while a cursor on `conn_` stands on one of
// them.
class CursorLockTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    // Sets how long a blocked update waits before it fails, so that the blocked cases end with a
    // message instead of hanging.
    ctlibtest::setLockTimeout(kServer, 300);
    other_ = connect();
    ASSERT_NE(other_, nullptr);
    otherCmd_ = command(other_);
    ASSERT_EQ(run(otherCmd_, "use appdb").lastRc, CS_END_RESULTS);
    inbox(other_).take();
  }
  // The other connection's UPDATE of row k: its result walk and its messages.
  std::string updateFromOther(int k) {
    std::string sequence = run(otherCmd_, "update t set v = 'other' where k = " + std::to_string(k)).sequence();
    for (const Message& m : inbox(other_).take()) sequence += " msg" + std::to_string(m.number);
    return sequence;
  }
  CS_CONNECTION* other_ = nullptr;
  CS_COMMAND* otherCmd_ = nullptr;
};

// Only the current row is locked, and only against changes. With the cursor on row 1, another
// connection can neither update nor delete it but can read it, and row 2 is free. After the next
// fetch it is the other way round.
TEST_F(CursorLockTest, ACursorForUpdateLocksTheRowItStandsOn) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1"}));
  EXPECT_EQ(updateFromOther(1), "FAIL DONE(-1) END msg12205");
  EXPECT_EQ(run(otherCmd_, "delete from t where k = 1").sequence(), "FAIL DONE(-1) END");
  // The delete was run directly, so its lock message is still in the inbox and would otherwise be
  // added to the next result.
  inbox(other_).take();
  EXPECT_EQ(updateFromOther(2), "SUCCEED(1) DONE(1) END");
  // Reading the row is free.
  EXPECT_EQ(scalar(otherCmd_, "select v from t where k = 1"), std::string("one"));
  // The lock moves with the cursor.
  EXPECT_EQ(fetch(cmd), row({"2"}));
  EXPECT_EQ(updateFromOther(1), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(updateFromOther(2), "FAIL DONE(-1) END msg12205");
  // Row 2 was changed before the cursor reached it, and row 1 after it had moved on, so both hold
  // the other connection's value.
  EXPECT_EQ(stored("SELECT k, v FROM t WHERE k <= 2 ORDER BY k"),
            (std::vector<Row>{row({"1", "other"}), row({"2", "other"})}));
  // The holder's own changes go through.
  EXPECT_EQ(request(cmd, CS_CURSOR_UPDATE, "t", "UPDATE t SET v='mine'"), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(closeAndDeallocate(cmd), "SUCCEED(-1) DONE(-1) END");
  // The same update was blocked before the close, so this shows that closing released the lock.
  EXPECT_EQ(updateFromOther(2), "SUCCEED(1) DONE(1) END");
}

// Repeats the start of the locking test with only the option changed, which ties the lock to
// CS_FOR_UPDATE rather than to an open cursor as such.
TEST_F(CursorLockTest, AReadOnlyCursorLocksNothing) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t order by k", CS_READ_ONLY), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1"}));
  EXPECT_EQ(updateFromOther(1), "SUCCEED(1) DONE(1) END");
}

TEST_F(CursorLockTest, ACursorLeftOpenGoesWithItsConnection) {
  CS_COMMAND* cmd = command(conn_);
  ASSERT_EQ(declareAndOpen(cmd, "c", "select k from t order by k", CS_FOR_UPDATE), CS_CURSOR_RESULT);
  EXPECT_EQ(fetch(cmd), row({"1"}));
  // Proves that the lock is held before the close; without this, the success further down would
  // say nothing.
  EXPECT_EQ(updateFromOther(1), "FAIL DONE(-1) END msg12205");
  const long cursors = ctlibtest::liveHandles().cursors;
  // Closes with the cursor still open and no cancel or close request beforehand, so the session's
  // end alone must free both the cursor and its lock.
  EXPECT_EQ(ct_close(conn_, CS_FORCE_CLOSE), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::liveHandles().cursors, cursors - 1);
  EXPECT_EQ(updateFromOther(1), "SUCCEED(1) DONE(1) END");
  // The handles stay usable: the cursor went with the session, so the command drops.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  // The command is dropped before its connection, because it belongs to it.
  EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
  EXPECT_EQ(ct_con_drop(conn_), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

}  // namespace
}  // namespace ctlibtests
