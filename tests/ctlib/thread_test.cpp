// Connections of one context used from several threads at once: each connection's messages reach
// its own callback, on the thread that made the call.
#include <atomic>
#include <chrono>
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using ThreadTest = CtlibTest;

// Connections, commands and tables are made on the main thread before any worker starts. Worker t
// then touches just index t of each vector, so the vectors need no lock, and the atomic counter is
// the one variable the workers share.
TEST_F(ThreadTest, EachThreadGetsItsOwnConnectionsMessages) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;
  std::vector<CS_CONNECTION*> connections;
  std::vector<CS_COMMAND*> commands;
  for (int t = 0; t < kThreads; ++t) {
    connections.push_back(connect());
    ASSERT_NE(connections.back(), nullptr);
    commands.push_back(command(connections.back()));
    run(commands.back(), "use appdb; create table t" + std::to_string(t) + " (a int not null, b varchar(10) null)");
    // The setup batch leaves messages of its own, such as the one for the change of database. They
    // are taken out here because the count of messages below must be exact.
    inbox(connections.back()).take();
  }
  std::atomic<int> failures{0};
  std::vector<std::thread::id> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing t while the worker runs.
    threads.emplace_back([&, t] {
      ids[static_cast<size_t>(t)] = std::this_thread::get_id();
      const std::string table = "t" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        // Two of the four statements fail on purpose: one leaves out the not null column, the
        // other reads a missing table. The batch must go on past both, so the final count is 1 in
        // round 0 and 25 in round 24.
        BatchResult r = run(commands[static_cast<size_t>(t)],
                            "insert into " + table + " values (" + std::to_string(round) + ", 'x'); " +
                                "insert into " + table + " (b) values ('no a'); select * from missing_" + table +
                                "; select count(*) from " + table);
        // The sequence is compared first, so the first row is looked at just when the sequence has
        // shown that there is one.
        if (r.sequence() != "SUCCEED(1) DONE(1) FAIL DONE(-1) FAIL DONE(-1) ROW(1) DONE(1) END" ||
            r.rows()[0][0] != std::to_string(round + 1)) {
          ++failures;
        }
      }
    });
  }
  // The joins must come before ids and the inboxes are read, as the workers write their ids
  // without a lock.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    std::vector<Message> m = inbox(connections[static_cast<size_t>(t)]).take();
    ASSERT_EQ(m.size(), static_cast<size_t>(2 * kRounds)) << t;
    for (size_t k = 0; k < m.size(); ++k) {
      EXPECT_EQ(m[k].thread, ids[static_cast<size_t>(t)]);
      // Messages arrive in statement order, two a round: even positions hold the refused null, odd
      // ones the missing table. With 25 rounds that makes 50.
      if (k % 2 == 0) {
        EXPECT_EQ(m[k].number, 515);
        EXPECT_NE(m[k].text.find("table 't" + std::to_string(t) + "'"), std::string::npos) << m[k].text;
      } else {
        EXPECT_EQ(m[k].number, 208);
        EXPECT_EQ(m[k].text.rfind("missing_t" + std::to_string(t), 0), 0u) << m[k].text;
      }
    }
  }
  // Server messages belong to the connections' callbacks, so none may have ended up with the
  // context.
  EXPECT_TRUE(contextInbox_.take().empty());
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

TEST_F(ThreadTest, CsLibraryMessagesAreDeliveredOnTheCallingThread) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<std::thread::id> ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ids[static_cast<size_t>(t)] = std::this_thread::get_id();
      for (int k = 0; k < 50; ++k) {
        CS_DATAFMT src, dst;
        std::memset(&src, 0, sizeof src);
        std::memset(&dst, 0, sizeof dst);
        src.datatype = CS_CHAR_TYPE;
        src.maxlength = 3;
        dst.datatype = CS_INT_TYPE;
        CS_INT out = 0;
        char text[] = "bad";
        // The text "bad" is no number, so the conversion fails and raises one message through the
        // context, which the four threads share. The return code is not looked at, because the
        // messages are what is counted.
        cs_convert(context_, &src, text, &dst, &out, nullptr);
      }
    });
  }
  // No thread is joined until the last has been started, so no id can be reused and the four ids
  // stay distinct keys for the map below.
  for (std::thread& th : threads) th.join();
  std::vector<Message> m = contextInbox_.take();
  ASSERT_EQ(m.size(), static_cast<size_t>(kThreads * 50));
  std::map<std::thread::id, int> perThread;
  for (const Message& x : m) ++perThread[x.thread];
  // The total of 200 would also be reached if messages came on the wrong thread; 50 for each id
  // rules that out.
  for (const std::thread::id& id : ids) EXPECT_EQ(perThread[id], 50);
}

TEST_F(ThreadTest, ConnectionsComeAndGoFromSeveralThreads) {
  constexpr int kThreads = 4;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int k = 0; k < 10; ++k) {
        CS_CONNECTION* conn = nullptr;
        if (ct_con_alloc(context_, &conn) != CS_SUCCEED) {
          ++failures;
          // Without a handle there is nothing to close or drop, so the round ends here.
          continue;
        }
        ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
        ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
        CS_COMMAND* cmd = nullptr;
        // The command is allocated only after a successful login, since the second test is skipped
        // when the first fails.
        if (ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM) != CS_SUCCEED ||
            ct_cmd_alloc(conn, &cmd) != CS_SUCCEED) {
          ++failures;
        }
        // This runs after a failed login too, so that the handle is given back and the count of
        // live connections can reach zero. Closing has to precede dropping.
        ct_close(conn, CS_FORCE_CLOSE);
        ct_con_drop(conn);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(ctlibtest::liveHandles().connections, 0);
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

// A change waiting for the row a cursor for update stands on goes through as soon as the cursor
// moves on, not when its wait runs out.
TEST_F(ThreadTest, AChangeWaitingForACursorsRowGoesOnWhenTheCursorMoves) {
  // The lock wait has to outlast the five seconds checked at the end, or the time check could not
  // tell a wait that ran out from one the cursor ended.
  ctlibtest::setLockTimeout(kServer, 10000);
  CS_CONNECTION* holder = connect();
  CS_CONNECTION* waiter = connect();
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(waiter, nullptr);
  CS_COMMAND* cmd = command(holder);
  CS_COMMAND* other = command(waiter);
  ASSERT_EQ(run(cmd, "use appdb; create table locked (k int, v int null); insert locked values (1, 0); "
                     "insert locked values (2, 0)")
                .lastRc,
            CS_END_RESULTS);
  ASSERT_EQ(run(other, "use appdb").lastRc, CS_END_RESULTS);
  char sql[] = "select k from locked order by k";
  char name[] = "c";
  ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_DECLARE, name, CS_NULLTERM, sql, CS_NULLTERM, CS_FOR_UPDATE), CS_SUCCEED);
  ASSERT_EQ(ct_cursor(cmd, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_CURSOR_RESULT);
  CS_INT k = 0;
  CS_DATAFMT f = makeFormat(CS_INT_TYPE, 4);
  ASSERT_EQ(ct_bind(cmd, 1, &f, &k, nullptr, nullptr), CS_SUCCEED);
  // Because of the order by, this fetch puts the cursor on k = 1, the row the other connection
  // will try to change.
  ASSERT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  ASSERT_EQ(k, 1);
  std::atomic<bool> done{false};
  std::string sequence;
  const auto start = std::chrono::steady_clock::now();
  // The update blocks its caller while the row is held, so it needs a thread of its own. The
  // string it fills is read only after the join.
  std::thread change([&] {
    sequence = run(other, "update locked set v = 1 where k = 1").sequence();
    done = true;
  });
  // The pause gives the update time to reach the row and block; without it, done could be false
  // merely because the thread had not got that far.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());  // still waiting
  // Fetching k = 2 takes the cursor off the first row, which lets the update finish.
  ASSERT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  change.join();
  EXPECT_EQ(sequence, "SUCCEED(1) DONE(1) END");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(scalar(other, "select v from locked where k = 1"), std::string("1"));
}

}  // namespace
}  // namespace ctlibtests
