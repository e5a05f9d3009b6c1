// Misuse is answered with client messages and CS_FAIL; calls on dropped or foreign handles are
// counted, never crash.
#include <cstring>
#include <thread>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using MisuseTest = CtlibTest;

// Runs in two parts. Calls on an idle command go through expectMisuse, which empties the inbox
// each time; the later refusals are left to add up and are counted together.
TEST_F(MisuseTest, StateMachineMisuseGivesClientMessages) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  inbox(conn).take();
  CS_INT type = 0, value = 0;
  CS_DATAFMT format;
  std::memset(&format, 0, sizeof format);
  char sql[] = "select 1";
  auto expectMisuse = [&](const char* what, CS_RETCODE rc) {
    EXPECT_EQ(rc, CS_FAIL) << what;
    std::vector<Message> m = inbox(conn).take();
    ASSERT_EQ(m.size(), 1u) << what;
    EXPECT_FALSE(m[0].server) << what;
    EXPECT_EQ(m[0].severity, CS_SV_API_FAIL) << what;
  };
  expectMisuse("ct_send with nothing initiated", ct_send(cmd));
  expectMisuse("ct_results on an idle command", ct_results(cmd, &type));
  expectMisuse("ct_fetch on an idle command", ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr));
  expectMisuse("ct_describe on an idle command", ct_describe(cmd, 1, &format));
  expectMisuse("ct_res_info(CS_NUMDATA) on an idle command",
               ct_res_info(cmd, CS_NUMDATA, &value, sizeof value, nullptr));
  expectMisuse("ct_command of an unknown type", ct_command(cmd, 12345, sql, CS_NULLTERM, CS_UNUSED));
  expectMisuse("ct_con_props of an unknown property", ct_con_props(conn, CS_GET, 12345, &value, CS_UNUSED, nullptr));
  // From here on the messages of seven refused calls gather: two of ct_command, then ct_cmd_drop,
  // ct_send on the second command, ct_describe, ct_fetch and ct_close. Adding a refusal between
  // here and the count changes the 7.
  ASSERT_EQ(ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_FAIL);
  ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
  EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_FAIL);
  EXPECT_EQ(ct_cmd_drop(cmd), CS_FAIL);
  CS_COMMAND* second = command(conn);
  ASSERT_EQ(ct_command(second, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(ct_send(second), CS_FAIL);  // the first still has results pending
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  // The batch select 1 has a single column, so column 2 is out of range.
  EXPECT_EQ(ct_describe(cmd, 2, &format), CS_FAIL);
  EXPECT_EQ(ct_fetch(cmd, CS_CURSOR_RESULT, CS_UNUSED, CS_UNUSED, nullptr), CS_FAIL);
  EXPECT_EQ(ct_close(conn, CS_UNUSED), CS_FAIL);
  EXPECT_EQ(inbox(conn).take().size(), 7u);
  // Cancelling drops the first command's pending results. The batch in second outlived its refused
  // send, so it can be sent now without a new ct_command.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ct_send(second), CS_SUCCEED);
  // Wrong order on live handles leaves this counter alone; it counts calls on handles that are not
  // live.
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

// One ct_fetch fills the arrays of all bound columns, so they must agree on how many rows it
// brings: after a bind of 5, one of 3 is refused.
TEST_F(MisuseTest, BindsOfOneResultMustShareTheirCount) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  char sql[] = "select 1, 2";
  ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED);
  ct_send(cmd);
  CS_INT type;
  ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
  CS_INT a[5], b[5];
  CS_DATAFMT f;
  std::memset(&f, 0, sizeof f);
  f.datatype = CS_INT_TYPE;
  f.count = 5;
  ASSERT_EQ(ct_bind(cmd, 1, &f, a, nullptr, nullptr), CS_SUCCEED);
  f.count = 3;
  EXPECT_EQ(ct_bind(cmd, 2, &f, b, nullptr, nullptr), CS_FAIL);
  f.datatype = 99;
  f.count = 5;
  EXPECT_EQ(ct_bind(cmd, 2, &f, b, nullptr, nullptr), CS_FAIL);
  ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
}

// The counter goes up by one for each refused call: the dropped command, the dropped connection,
// the command again after its connection is gone, memory that was never a handle, and a context
// passed as a connection make 5. A null handle has a counter of its own.
TEST_F(MisuseTest, DroppedAndForeignHandlesAreCountedNotUsed) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  ASSERT_EQ(ct_cmd_drop(cmd), CS_SUCCEED);
  inbox(conn).take();
  CS_INT type = 0;
  EXPECT_EQ(ct_results(cmd, &type), CS_FAIL);
  EXPECT_EQ(ctlibtest::misuseCount(), 1);
  // The live connection hears that the command was dropped.
  EXPECT_EQ(inbox(conn).take().size(), 1u);
  ASSERT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED);
  ASSERT_EQ(ct_con_drop(conn), CS_SUCCEED);
  EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_FAIL);
  EXPECT_EQ(ct_cmd_drop(cmd), CS_FAIL);
  long foreign[8] = {};
  EXPECT_EQ(ct_con_drop(reinterpret_cast<CS_CONNECTION*>(foreign)), CS_FAIL);
  // A handle of one kind passed as another.
  EXPECT_EQ(ct_close(reinterpret_cast<CS_CONNECTION*>(context_), CS_FORCE_CLOSE), CS_FAIL);
  EXPECT_EQ(ctlibtest::misuseCount(), 5);
  EXPECT_EQ(ct_cancel(nullptr, nullptr, CS_CANCEL_ALL), CS_FAIL);
  EXPECT_EQ(ctlibtest::nullHandleCount(), 1);
}

// A thread that has just used a handle still refuses it once another thread has dropped it.
TEST_F(MisuseTest, AHandleDroppedOnAnotherThreadIsRefusedHere) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  static char sql[] = "select 1";
  ASSERT_EQ(ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  // Joined at once, so the drop is complete before this thread sends; the command was cancelled
  // first so that it is idle when dropped.
  std::thread([cmd] { EXPECT_EQ(ct_cmd_drop(cmd), CS_SUCCEED); }).join();
  inbox(conn).take();
  EXPECT_EQ(ct_send(cmd), CS_FAIL);
  EXPECT_EQ(ctlibtest::misuseCount(), 1);
  EXPECT_EQ(inbox(conn).take().size(), 1u);
}

// The counters are kept apart by call and argument, however the calls interleave.
TEST_F(MisuseTest, CallsAreCountedByNameAndArgument) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  const CS_INT properties[] = {CS_USERDATA, CS_CON_STATUS, CS_TDS_VERSION};
  auto propertyKey = [](CS_INT property) { return "ct_con_props(get)(" + std::to_string(property) + ")"; };
  const std::string keys[] = {propertyKey(CS_USERDATA), propertyKey(CS_CON_STATUS), propertyKey(CS_TDS_VERSION),
                              "ct_cancel(" + std::to_string(CS_CANCEL_ALL) + ")",
                              "ct_cancel(" + std::to_string(CS_CANCEL_CURRENT) + ")", "ct_cancel"};
  long before[6];
  // Calls made before this point may already have been counted, so the counts are compared as
  // differences.
  for (int k = 0; k < 6; ++k) before[k] = ctlibtest::callCount(keys[k]);
  for (int round = 0; round < 50; ++round) {
    for (int k = 0; k <= round % 3; ++k) {
      CS_INT value[4] = {};
      ct_con_props(conn, CS_GET, properties[k], value, sizeof value, nullptr);
    }
    ASSERT_EQ(ct_cancel(nullptr, cmd, round % 2 == 0 ? CS_CANCEL_ALL : CS_CANCEL_CURRENT), CS_SUCCEED);
  }
  // Worked out from the 50 rounds. The first property is read in each; the second when round % 3
  // is 1 or 2, 17 + 16 = 33 times; the third when it is 2, 16 times. Cancels alternate, 25 of each
  // kind, and the bare name counts both.
  const long made[6] = {50, 33, 16, 25, 25, 50};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ctlibtest::callCount(keys[k]) - before[k], made[k]) << keys[k];
}

TEST_F(MisuseTest, ConnectionsLeftBehindTheirContextAreSafe) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  ASSERT_EQ(ct_exit(context_, CS_UNUSED), CS_FAIL);  // a connection is open
  ASSERT_EQ(ct_exit(context_, CS_FORCE_EXIT), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::callCount("ct_exit(300)"), 1);
  ASSERT_EQ(cs_ctx_drop(context_), CS_SUCCEED);
  context_ = nullptr;
  EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_FAIL);
  EXPECT_EQ(ct_con_drop(conn), CS_FAIL);
  EXPECT_EQ(ct_cmd_drop(cmd), CS_FAIL);
  EXPECT_EQ(ctlibtest::misuseCount(), 3);
  // Only the context was dropped by hand: the forced exit and the context's end also took the
  // connection and the command, whose handles then count as misuse, one for each of the three
  // calls.
  ctlibtest::HandleCounts live = ctlibtest::liveHandles();
  EXPECT_EQ(live.contexts, 0);
  EXPECT_EQ(live.connections, 0);
  EXPECT_EQ(live.commands, 0);
}

}  // namespace
}  // namespace ctlibtests
