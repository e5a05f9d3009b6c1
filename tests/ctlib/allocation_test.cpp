// Memory running out inside a call: the call answers CS_FAIL and tells "call(): out of memory" to
// the callback of its handle once one is installed, no C++ exception reaches the caller, and the
// handles stay usable and are dropped cleanly.
#include <cstring>
#include <functional>

#include "client_fixture.h"
#include "failing_allocation.h"

namespace ctlibtests {
namespace {

// A sweep over the n-th allocation starts with a run where none fails (n 0): a first use allocates
// more than the next ones (a call counter's entry). It ends after this many numbers in a row that
// were not reached.
const unsigned kUnreachedToEnd = 3;

// What a call gives when it answers, but not what the sequence expects.
const CS_RETCODE kWrongAnswer = -1;

// One step of a sweep. The name is also checked against the message text: a single function name
// must match the message whole, while a name with spaces stands for a step that makes several
// calls, any of which may have run out.
struct Call {
  const char* name;
  CS_RETCODE expected;  // the answer when memory lasts
  // Reads the handles through the test object when it is run, so a sequence can be put together
  // while they are still null.
  std::function<CS_RETCODE()> run;
};

// Runs whole call sequences with one allocation failing, then checks answer, message, recovery and
// clean-up. A sweep works on its own ctx, conn and cmd rather than the fixture's context, so even
// the allocation of the context is under test.
class AllocationTest : public CtlibTest {
 protected:
  // The table, its one row and the procedure are made over an ordinary connection before any
  // allocation is made to fail. That connection is dropped here because sweep ends by expecting no
  // live connection at all.
  void SetUp() override {
    CtlibTest::SetUp();
    CS_CONNECTION* setup = connect();
    ASSERT_NE(setup, nullptr);
    CS_COMMAND* cmd = command(setup);
    ASSERT_EQ(run(cmd, "use appdb").lastRc, CS_END_RESULTS);
    ASSERT_EQ(run(cmd, "create table t (n int, s varchar(20))").lastRc, CS_END_RESULTS);
    ASSERT_EQ(run(cmd, "insert into t values (1, 'one')").lastRc, CS_END_RESULTS);
    ASSERT_EQ(run(cmd, "create procedure p @a int as select n, s from t where n = @a").lastRc, CS_END_RESULTS);
    ASSERT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
    ASSERT_EQ(ct_close(setup, CS_UNUSED), CS_SUCCEED);
    ASSERT_EQ(ct_con_drop(setup), CS_SUCCEED);
  }

  // Sweeps the n-th allocation over the calls, from a fresh context each time. After a call that
  // failed for memory, `recover` must bring the handles back to work; then they are all dropped.
  void sweep(const std::function<std::vector<Call>()>& calls, const std::function<void()>& recover) {
    unsigned long failures = 0;
    // Rounds in a row in which no allocation failed. If a sequence needs 40 allocations, rounds
    // 41, 42 and 43 leave it at 3 and the loop ends; one failing round sets it back to 0.
    unsigned unreached = 0;
    for (unsigned long n = 0; unreached < kUnreachedToEnd; ++n) {
      // Null marks a handle this round has not made yet. recover and dropAll go by it, and a
      // pointer kept from the round before would be dropped twice.
      ctx = nullptr;
      conn = nullptr;
      cmd = nullptr;
      // Built before the failure is armed: the vector and the std::function objects may allocate
      // too, which would shift the count or throw in the test itself.
      std::vector<Call> sequence = calls();
      contextMessages.take();
      size_t k = 0;
      CS_RETCODE rc = CS_SUCCEED;
      // From here to stopFailingAllocations only the calls, their small wrappers and the callbacks
      // run, so n counts their allocations and not those of the checks.
      failAllocation(n);
      for (; k < sequence.size(); ++k) {
        rc = sequence[k].run();
        // k stays on the call that broke the sequence; k equal to the size means every call
        // answered as expected.
        if (rc != sequence[k].expected) break;
      }
      // Disarmed before any check below, since the assertion macros and the strings they build
      // allocate as well.
      const bool failed = stopFailingAllocations();
      // A failed allocation resets the count even if every call still succeeded, which is allowed:
      // a call may get by without the memory.
      unreached = failed ? 0 : unreached + 1;
      if (k < sequence.size()) {
        ++failures;
        // A call that breaks the sequence in a round without a failed allocation is wrong for
        // another reason, so the sweep stops at once.
        ASSERT_TRUE(failed) << sequence[k].name << " gave " << rc << " with memory to spare";
        // With an allocation failed, CS_FAIL is the one answer accepted. kWrongAnswer ends up here
        // too, so a call that claims success with wrong data does not pass.
        EXPECT_EQ(rc, CS_FAIL) << "allocation " << n << " in " << sequence[k].name;
        // Told once the callbacks are in place (the failing allocation may also be the callback's own).
        std::vector<Message> told = contextMessages.take();
        if (clientCallbackSet) {
          EXPECT_FALSE(told.empty()) << "allocation " << n << " in " << sequence[k].name;
        }
        // Before the client callback is in place a message is not required, but one that did
        // arrive must still have the right text and severity.
        if (!told.empty()) {
          const std::string& text = told.back().text;
          // "ct_send" must give exactly "ct_send(): out of memory". For "ct_results ct_bind
          // ct_fetch" the function that failed is not known, so only the text from the parenthesis
          // on is compared.
          if (std::strchr(sequence[k].name, ' ') == nullptr) {
            EXPECT_EQ(text, std::string(sequence[k].name) + "(): out of memory") << "allocation " << n;
          } else {
            EXPECT_EQ(text.substr(text.find('(')), "(): out of memory") << "allocation " << n << " in " << sequence[k].name;
          }
          EXPECT_EQ(told.back().severity, CS_SV_RESOURCE_FAIL);
        }
        // A null context means cs_ctx_alloc itself failed, and there is nothing to bring back to
        // work.
        if (ctx != nullptr) recover();
      }
      // Done after every round, failed or not, so each starts without handles and the live counts
      // at the end can be exact.
      dropAll(n);
    }
    // Keeps the sweep from passing emptily, as it would if no allocation were ever made to fail.
    EXPECT_GT(failures, 20u);
    EXPECT_EQ(ctlibtest::liveHandles().contexts, 1);  // the fixture's
    EXPECT_EQ(ctlibtest::liveHandles().connections, 0);
  }

  // From the context up to an open connection with a command.
  std::vector<Call> connectCalls() {
    // The order matters: the callbacks go in as early as the context allows, and before
    // ct_con_alloc, because a connection takes over the context's callbacks when it is allocated.
    // That way failures from there on are told to contextMessages.
    return {
        {"cs_ctx_alloc", CS_SUCCEED, [this] { return cs_ctx_alloc(CS_VERSION_100, &ctx); }},
        {"cs_config", CS_SUCCEED,
         [this] {
           // The user data is the pointer's own bytes, hence the address of a local pointer and
           // its size. The library copies them, so the local may go out of scope.
           Inbox* mine = &contextMessages;
           return cs_config(ctx, CS_SET, CS_USERDATA, &mine, sizeof mine, nullptr);
         }},
        {"cs_config", CS_SUCCEED,
         [this] {
           return cs_config(ctx, CS_SET, CS_MESSAGE_CB, reinterpret_cast<CS_VOID*>(recordCsMessage), CS_UNUSED,
                            nullptr);
         }},
        {"ct_init", CS_SUCCEED, [this] { return ct_init(ctx, CS_VERSION_100); }},
        {"ct_callback", CS_SUCCEED,
         [this] {
           CS_RETCODE rc =
               ct_callback(ctx, nullptr, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(recordClientMessage));
           // From this point sweep insists on a message for every failure. The flag follows the
           // answer, so a ct_callback that failed does not raise it.
           clientCallbackSet = rc == CS_SUCCEED;
           return rc;
         }},
        {"ct_con_alloc", CS_SUCCEED, [this] { return ct_con_alloc(ctx, &conn); }},
        {"ct_con_props", CS_SUCCEED,
         [this] { return ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr); }},
        {"ct_con_props", CS_SUCCEED,
         [this] {
           return ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
         }},
        {"ct_connect", CS_SUCCEED, [this] { return ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM); }},
        {"ct_cmd_alloc", CS_SUCCEED, [this] { return ct_cmd_alloc(conn, &cmd); }},
    };
  }

  // Keeps the pointer, not the text, so sql must outlive the sequence; the callers pass literals.
  // The command is only initiated here and needs a sendCall after it.
  Call commandCall(const char* sql) {
    return {"ct_command", CS_SUCCEED,
            [this, sql] { return ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED); }};
  }
  Call sendCall() {
    return {"ct_send", CS_SUCCEED, [this] { return ct_send(cmd); }};
  }
  // The type is compared only when the call succeeds. For the closing CS_END_RESULTS the callers
  // therefore pass 0, which is never looked at.
  Call resultsCall(CS_INT type, CS_RETCODE expected = CS_SUCCEED) {
    return {"ct_results", expected, [this, type] {
              CS_INT got = 0;
              CS_RETCODE rc = ct_results(cmd, &got);
              return rc == CS_SUCCEED && got != type ? kWrongAnswer : rc;
            }};
  }

  // Reads every result of the command sent, rows through a bound first column, up to
  // CS_END_RESULTS: kWrongAnswer unless the row results held `rows` rows.
  Call drainCall(int rows) {
    return {"ct_results ct_bind ct_fetch", CS_END_RESULTS, [this, rows] {
              CS_INT type = 0;
              CS_RETCODE rc;
              int read = 0;
              while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) {
                // Only rows of a select or a cursor count. The rows of parameter and status
                // results are read as well, but add false, that is 0, to the total.
                const bool counted = type == CS_ROW_RESULT || type == CS_CURSOR_RESULT;
                // Results of other types, such as CS_CMD_SUCCEED and CS_CMD_DONE, have nothing to
                // bind or fetch.
                if (!counted && type != CS_PARAM_RESULT && type != CS_STATUS_RESULT) continue;
                CS_DATAFMT format = makeFormat(CS_CHAR_TYPE, sizeof text, 1, CS_FMT_NULLTERM);
                // Returned at once so that sweep sees the code of the call that failed, not that
                // of a later one.
                if ((rc = ct_bind(cmd, 1, &format, text, &length, &indicator)) != CS_SUCCEED) return rc;
                while ((rc = ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr)) == CS_SUCCEED) read += counted;
                if (rc != CS_END_DATA) return rc;
              }
              // The row count is judged only after a complete read. Any other code goes back as it
              // is, so an out of memory answer is not hidden behind kWrongAnswer.
              return rc == CS_END_RESULTS && read != rows ? kWrongAnswer : rc;
            }};
  }
  // A null name or text is passed with CS_UNUSED as its length. What option means depends on type:
  // the access mode for a declare, the number of rows for CS_CURSOR_ROWS, CS_DEALLOC for a close.
  Call cursorCall(CS_INT type, const char* name, const char* text, CS_INT option) {
    return {"ct_cursor", CS_SUCCEED, [this, type, name, text, option] {
              return ct_cursor(cmd, type, const_cast<char*>(name), name != nullptr ? CS_NULLTERM : CS_UNUSED,
                               const_cast<char*>(text), text != nullptr ? CS_NULLTERM : CS_UNUSED, option);
            }};
  }

  // The RPC of procedure p, and its parameter @a = 1.
  CS_RETCODE rpcCommand() { return ct_command(cmd, CS_RPC_CMD, const_cast<char*>("p"), CS_NULLTERM, CS_UNUSED); }
  // Must follow rpcCommand on the same command. The value 1 picks the one row SetUp inserted, so
  // the procedure gives back exactly one row.
  CS_RETCODE rpcParameter() {
    CS_DATAFMT format = makeFormat(CS_INT_TYPE, sizeof number);
    std::strcpy(format.name, "@a");
    format.namelen = 2;
    format.status = CS_INPUTVALUE;
    number = 1;
    return ct_param(cmd, &format, &number, sizeof number, 0);
  }

  // Cancels what the command has pending and shows the connection answers again.
  void recoverConnection() {
    // The failure came no later than ct_con_alloc, so there is no connection to try.
    if (conn == nullptr) return;
    if (cmd != nullptr) {
      // Unread results or a half-built request would get in the way of the query below, so they
      // are cancelled first.
      EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    }
    CS_CONNECTION* current = conn;
    CS_INT status = 0;
    ASSERT_EQ(ct_con_props(current, CS_GET, CS_CON_STATUS, &status, sizeof status, nullptr), CS_SUCCEED);
    // If the failure came before ct_connect was through, or in ct_cmd_alloc, no query can be run;
    // that the calls above succeeded is all there is to show.
    if (status != CS_CONSTAT_CONNECTED || cmd == nullptr) return;
    // The table is named with its database because the failure may have come before "use appdb"
    // took effect. Row 1 is left alone by the sequences, so its value is known.
    EXPECT_EQ(scalar(cmd, "select s from appdb..t where n = 1"), "one");
  }

  // Takes the handles down from the inside out: session, command, connection, context. Each step
  // must succeed at whatever point the sequence stopped, for instance a forced close of a
  // connection that was never opened, or ct_exit after a failed ct_init.
  void dropAll(unsigned long n) {
    // Closing first: a cursor left declared goes with the session.
    if (conn != nullptr) {
      EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED) << "allocation " << n;
    }
    if (cmd != nullptr) {
      EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED) << "allocation " << n;
    }
    if (conn != nullptr) {
      EXPECT_EQ(ct_con_drop(conn), CS_SUCCEED) << "allocation " << n;
    }
    if (ctx != nullptr) {
      EXPECT_EQ(ct_exit(ctx, CS_UNUSED), CS_SUCCEED) << "allocation " << n;
      EXPECT_EQ(cs_ctx_drop(ctx), CS_SUCCEED) << "allocation " << n;
    }
    // The next round's context starts without a callback, so no message may be demanded of it yet.
    clientCallbackSet = false;
  }

  // Handles of the current round, null until made; FailedCallTest puts the fixture's connection
  // and commands here so that the shared helpers work on them.
  CS_CONTEXT* ctx = nullptr;
  CS_CONNECTION* conn = nullptr;
  CS_COMMAND* cmd = nullptr;
  Inbox contextMessages;  // what the sweep's own context hears
  bool clientCallbackSet = false;
  // Targets of the binds, as members because ct_fetch writes to them in a later call than the
  // ct_bind that named them.
  CS_INT number = 0;
  // Room for the 20 characters of column s and the terminator that CS_FMT_NULLTERM asks for.
  char text[21] = {};
  CS_INT length = 0;
  CS_SMALLINT indicator = 0;
};

// Walks a batch of three statements result by result. The use and the insert give CS_CMD_SUCCEED
// and CS_CMD_DONE each, the select gives its rows and CS_CMD_DONE, and a second command then
// removes the inserted row.
TEST_F(AllocationTest, ConnectSendResultsFetch) {
  sweep(
      [this] {
        std::vector<Call> calls = connectCalls();
        std::vector<Call> rest = {
            commandCall("use appdb; insert into t values (2, 'two'); select n, s from t order by n"),
            sendCall(),
            resultsCall(CS_CMD_SUCCEED),
            resultsCall(CS_CMD_DONE),
            resultsCall(CS_CMD_SUCCEED),
            resultsCall(CS_CMD_DONE),
            resultsCall(CS_ROW_RESULT),
            {"ct_res_info", CS_SUCCEED,
             [this] {
               CS_INT columns = 0;
               CS_RETCODE rc = ct_res_info(cmd, CS_NUMDATA, &columns, sizeof columns, nullptr);
               return rc == CS_SUCCEED && columns != 2 ? kWrongAnswer : rc;
             }},
            {"ct_describe", CS_SUCCEED,
             [this] {
               CS_DATAFMT format;
               return ct_describe(cmd, 2, &format);
             }},
            {"ct_bind", CS_SUCCEED,
             [this] {
               CS_DATAFMT format = makeFormat(CS_INT_TYPE, sizeof number);
               return ct_bind(cmd, 1, &format, &number, nullptr, nullptr);
             }},
            {"ct_bind", CS_SUCCEED,
             [this] {
               CS_DATAFMT format = makeFormat(CS_CHAR_TYPE, sizeof text, 1, CS_FMT_NULLTERM);
               return ct_bind(cmd, 2, &format, text, &length, &indicator);
             }},
            {"ct_fetch", CS_SUCCEED,
             [this] {
               CS_RETCODE rc = ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr);
               // The values are checked inside the call, so a fetch that succeeds but leaves wrong
               // data in the bound variables breaks the sequence.
               return rc == CS_SUCCEED && (number != 1 || std::strcmp(text, "one") != 0) ? kWrongAnswer : rc;
             }},
            {"ct_fetch", CS_SUCCEED,
             [this] {
               CS_RETCODE rc = ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr);
               return rc == CS_SUCCEED && (number != 2 || std::strcmp(text, "two") != 0) ? kWrongAnswer : rc;
             }},
            {"ct_fetch", CS_END_DATA, [this] { return ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr); }},
            resultsCall(CS_CMD_DONE),
            resultsCall(0, CS_END_RESULTS),
            {"ct_cancel", CS_SUCCEED, [this] { return ct_cancel(nullptr, cmd, CS_CANCEL_ALL); }},
            commandCall("delete from t where n = 2"),
            sendCall(),
            resultsCall(CS_CMD_SUCCEED),
            resultsCall(CS_CMD_DONE),
            resultsCall(0, CS_END_RESULTS),
        };
        calls.insert(calls.end(), rest.begin(), rest.end());
        return calls;
      },
      [this] {
        recoverConnection();
        // The insert may have been carried out before the failure. Left in place, row 2 would come
        // up twice in the next round, where the third fetch expects CS_END_DATA.
        if (cmd != nullptr && conn != nullptr) run(cmd, "delete from appdb..t where n = 2");
      });
  // Only row 1 may be left: every round, complete or broken off, has taken out what it inserted.
  ctlibtest::QueryResult left = ctlibtest::query(kServer, "appdb", "SELECT n FROM t");
  ASSERT_EQ(left.rows.size(), 1u);
}

// The cursor's declare, row count and open are initiated one after another and go out with a
// single ct_send. The sequence only reads, so recovery has no data to undo.
TEST_F(AllocationTest, CursorAndRpc) {
  sweep(
      [this] {
        std::vector<Call> calls = connectCalls();
        std::vector<Call> rest = {
            commandCall("use appdb"),
            sendCall(),
            drainCall(0),
            cursorCall(CS_CURSOR_DECLARE, "c", "select s from t order by n", CS_READ_ONLY),
            cursorCall(CS_CURSOR_ROWS, nullptr, nullptr, 1),
            cursorCall(CS_CURSOR_OPEN, nullptr, nullptr, CS_UNUSED),
            sendCall(),
            drainCall(1),
            cursorCall(CS_CURSOR_CLOSE, nullptr, nullptr, CS_DEALLOC),
            sendCall(),
            drainCall(0),
            {"ct_command", CS_SUCCEED, [this] { return rpcCommand(); }},
            {"ct_param", CS_SUCCEED, [this] { return rpcParameter(); }},
            sendCall(),
            drainCall(1),
        };
        calls.insert(calls.end(), rest.begin(), rest.end());
        return calls;
      },
      [this] { recoverConnection(); });
}

// One call with its n-th allocation failing, for n = 1, 2, ... until it needs no more: each time
// on a fresh command of an open connection in appdb, after `prepare`; `afterFailure` checks what
// a failure left.
class FailedCallTest : public AllocationTest {
 protected:
  // Unlike sweep, this keeps one connection and counts only the allocations of a single call. The
  // name must be that of the function called, since the message is compared with it.
  void failEach(const char* name, const std::function<void()>& prepare, const std::function<CS_RETCODE()>& call,
                const std::function<void()>& afterFailure) {
    CS_CONNECTION* connection = connect();
    ASSERT_NE(connection, nullptr);
    conn = connection;
    unsigned long failures = 0;
    unsigned unreached = 0;
    for (unsigned long n = 0; unreached < kUnreachedToEnd; ++n) {
      cmd = command(conn);
      // Needed in every round, because the reconnect at the end of the last one began a new
      // session.
      ASSERT_EQ(run(cmd, "use appdb").lastRc, CS_END_RESULTS);
      // Runs with memory to spare, so that n = 1 is the first allocation of the call under test
      // and not one of its preparation.
      prepare();
      failAllocation(n);
      CS_RETCODE rc = call();
      const bool failed = stopFailingAllocations();
      unreached = failed ? 0 : unreached + 1;
      // Other answers are let through: a call may succeed although an allocation failed, and then
      // there is no failure to look into.
      if (rc == CS_FAIL) {
        ASSERT_TRUE(failed);
        std::vector<Message> told = inbox(conn).take();
        ASSERT_FALSE(told.empty());
        // The last message is the one compared, because "use appdb" may have left its own in the
        // same inbox.
        ASSERT_EQ(told.back().text, std::string(name) + "(): out of memory") << "allocation " << n;
        ++failures;
        afterFailure();
      }
      // Clears whatever prepare, the call or afterFailure left pending. Its answer is not checked;
      // the forced close that follows has to succeed either way.
      ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
      // Closing the session also does away with server-side leftovers such as the cursor c, which
      // the next round declares again under the same name.
      ASSERT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED);
      ASSERT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
      ASSERT_EQ(ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM), CS_SUCCEED);
      inbox(conn).take();
    }
    // Without this, a call that never allocated would pass with nothing tested.
    EXPECT_GT(failures, 0u);
  }

  void initiateRpc() {
    ASSERT_EQ(rpcCommand(), CS_SUCCEED);
    ASSERT_EQ(rpcParameter(), CS_SUCCEED);
  }
};

// After the failure ct_send is simply repeated, without rpcCommand or rpcParameter. Getting the
// row for @a = 1 shows that the command kept both the request and its parameter.
TEST_F(FailedCallTest, AnRpcWhoseSendRanOutOfMemoryIsSentAgainWithItsParameters) {
  failEach("ct_send", [this] { initiateRpc(); }, [this] { return ct_send(cmd); },
           [this] {
             ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
             EXPECT_EQ(walk(cmd).rows(0), (std::vector<Row>{Row{"1", "one"}}));
           });
}

TEST_F(FailedCallTest, AResultReachedByAFailedCtResultsCanBeBoundAndRead) {
  failEach(
      "ct_results",
      [this] {
        ASSERT_EQ(ct_command(cmd, CS_LANG_CMD, const_cast<char*>("select s, n from t"), CS_NULLTERM, CS_UNUSED),
                  CS_SUCCEED);
        ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
      },
      [this] {
        CS_INT type = 0;
        return ct_results(cmd, &type);
      },
      [this] {
        // Either the result was reached, or the next ct_results reaches it.
        CS_INT type = 0;
        // A failure here is accepted, as the command may already stand on the result. The bind and
        // fetch below decide whether the row can really be read.
        if (ct_results(cmd, &type) == CS_SUCCEED) {
          ASSERT_EQ(type, CS_ROW_RESULT);
        }
        CS_DATAFMT format = makeFormat(CS_INT_TYPE, sizeof number);
        // Column 2 of "select s, n" is n, so the integer bound here must come out as 1.
        ASSERT_EQ(ct_bind(cmd, 2, &format, &number, nullptr, nullptr), CS_SUCCEED);
        ASSERT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
        EXPECT_EQ(number, 1);
      });
}

// The update is only initiated, never sent, so the table stays as it was. With its single row
// already fetched, the cursor must answer the next fetch with CS_END_DATA and not with an error.
TEST_F(FailedCallTest, ARequestOnACursorsRowThatRanOutOfMemoryLeavesItsRowsToRead) {
  failEach(
      "ct_cursor",
      [this] {
        ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_DECLARE, const_cast<char*>("c"), CS_NULLTERM,
                            const_cast<char*>("select s from t"), CS_NULLTERM, CS_FOR_UPDATE),
                  CS_SUCCEED);
        ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED), CS_SUCCEED);
        ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
        CS_INT type = 0;
        // Passes over the results that come before the cursor's rows. The loop also ends if
        // ct_results fails, which the check of type below is there to catch.
        while (ct_results(cmd, &type) == CS_SUCCEED && type != CS_CURSOR_RESULT) {
        }
        ASSERT_EQ(type, CS_CURSOR_RESULT);
        CS_DATAFMT format = makeFormat(CS_CHAR_TYPE, sizeof text, 1, CS_FMT_NULLTERM);
        ASSERT_EQ(ct_bind(cmd, 1, &format, text, &length, &indicator), CS_SUCCEED);
        ASSERT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
      },
      [this] {
        return ct_cursor(cmd, CS_CURSOR_UPDATE, const_cast<char*>("t"), CS_NULLTERM,
                         const_cast<char*>("update t set s = 'uno'"), CS_NULLTERM, CS_UNUSED);
      },
      [this] { EXPECT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_END_DATA); });
}

}  // namespace
}  // namespace ctlibtests
