// Connections of one context used from several threads at once: each connection's messages reach
// its own callback, on the thread that made the call.
#include <atomic>
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using ThreadTest = CtlibTest;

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
    inbox(connections.back()).take();
  }
  std::atomic<int> failures{0};
  std::vector<std::thread::id> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ids[static_cast<size_t>(t)] = std::this_thread::get_id();
      const std::string table = "t" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        BatchResult r = run(commands[static_cast<size_t>(t)],
                            "insert into " + table + " values (" + std::to_string(round) + ", 'x'); " +
                                "insert into " + table + " (b) values ('no a'); select * from missing_" + table +
                                "; select count(*) from " + table);
        if (r.sequence() != "SUCCEED(1) DONE(1) FAIL DONE(-1) FAIL DONE(-1) ROW(1) DONE(1) END" ||
            r.rows()[0][0] != std::to_string(round + 1)) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    std::vector<Message> m = inbox(connections[static_cast<size_t>(t)]).take();
    ASSERT_EQ(m.size(), static_cast<size_t>(2 * kRounds)) << t;
    for (size_t k = 0; k < m.size(); ++k) {
      EXPECT_EQ(m[k].thread, ids[static_cast<size_t>(t)]);
      if (k % 2 == 0) {
        EXPECT_EQ(m[k].number, 515);
        EXPECT_NE(m[k].text.find("table 't" + std::to_string(t) + "'"), std::string::npos) << m[k].text;
      } else {
        EXPECT_EQ(m[k].number, 208);
        EXPECT_EQ(m[k].text.rfind("missing_t" + std::to_string(t), 0), 0u) << m[k].text;
      }
    }
  }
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
        cs_convert(context_, &src, text, &dst, &out, nullptr);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<Message> m = contextInbox_.take();
  ASSERT_EQ(m.size(), static_cast<size_t>(kThreads * 50));
  std::map<std::thread::id, int> perThread;
  for (const Message& x : m) ++perThread[x.thread];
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
          continue;
        }
        ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
        ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
        CS_COMMAND* cmd = nullptr;
        if (ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM) != CS_SUCCEED ||
            ct_cmd_alloc(conn, &cmd) != CS_SUCCEED) {
          ++failures;
        }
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

}  // namespace
}  // namespace ctlibtests
