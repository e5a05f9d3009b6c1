// Message callbacks per context and per connection, user data, and callbacks that call back into
// the library (no lock of the stand-in is held while they run).
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using CallbackTest = CtlibTest;

// Kept outside the test because the callback is a plain function and has no test object to reach.
int otherServerMessages = 0;
// Serves two ends: its address is told apart from recordServerMessage when a callback is read
// back, and its count shows where a message went.
CS_RETCODE countServerMessage(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG*) {
  ++otherServerMessages;
  return CS_SUCCEED;
}

TEST_F(CallbackTest, ConnectionTakesOverTheContextCallbacksWhenAllocated) {
  CS_CONNECTION* conn = allocate();
  void* installed = nullptr;
  ASSERT_EQ(ct_callback(nullptr, conn, CS_GET, CS_SERVERMSG_CB, &installed), CS_SUCCEED);
  // The callback read back is compared by address, which shows which function is installed without
  // any message being sent.
  EXPECT_EQ(installed, reinterpret_cast<void*>(recordServerMessage));
  ASSERT_EQ(ct_callback(nullptr, conn, CS_GET, CS_CLIENTMSG_CB, &installed), CS_SUCCEED);
  EXPECT_EQ(installed, reinterpret_cast<void*>(recordClientMessage));
  // Changing the context later does not change the connection.
  ASSERT_EQ(ct_callback(context_, nullptr, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(countServerMessage)),
            CS_SUCCEED);
  ASSERT_EQ(ct_callback(nullptr, conn, CS_GET, CS_SERVERMSG_CB, &installed), CS_SUCCEED);
  EXPECT_EQ(installed, reinterpret_cast<void*>(recordServerMessage));
  // Only a connection allocated after the change gets the new callback; the first one keeps the
  // one it took over.
  CS_CONNECTION* later = allocate();
  ASSERT_EQ(ct_callback(nullptr, later, CS_GET, CS_SERVERMSG_CB, &installed), CS_SUCCEED);
  EXPECT_EQ(installed, reinterpret_cast<void*>(countServerMessage));
}

// Two connections of one context, one recording and one counting, each provoke an error. The
// different table names show that a message has not strayed to the other connection.
TEST_F(CallbackTest, ServerMessagesGoToTheConnectionsOwnCallback) {
  CS_CONNECTION* a = connect();
  CS_CONNECTION* b = connect();
  ASSERT_EQ(ct_callback(nullptr, b, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(countServerMessage)),
            CS_SUCCEED);
  // Messages told while connecting would spoil the counts below.
  inbox(a).take();
  inbox(b).take();
  otherServerMessages = 0;
  run(command(a), "select * from nosuch_a");
  run(command(b), "select * from nosuch_b");
  std::vector<Message> ma = inbox(a).take();
  ASSERT_EQ(ma.size(), 1u);
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the table's name.
  EXPECT_EQ(ma[0].text.rfind("nosuch_a", 0), 0u);
  EXPECT_TRUE(inbox(b).take().empty());
  EXPECT_EQ(otherServerMessages, 1);
  // The context's own inbox stays empty, since a message on a connection goes to that connection's
  // callback alone.
  EXPECT_TRUE(contextInbox_.take().empty());
}

TEST_F(CallbackTest, ContextLevelCallsReportToTheContextCallback) {
  // Zero is not an accepted connection limit. The call has no connection to report on, so its
  // message must go to the context's callback.
  CS_INT bad = 0;
  EXPECT_EQ(ct_config(context_, CS_SET, CS_MAX_CONNECT, &bad, CS_UNUSED, nullptr), CS_FAIL);
  std::vector<Message> m = contextInbox_.take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].server);
  EXPECT_NE(m[0].severity, 0);
}

TEST_F(CallbackTest, WithoutCallbacksMessagesAreDroppedAndCounted) {
  CS_CONNECTION* conn = connect();
  ASSERT_EQ(ct_callback(nullptr, conn, CS_CLEAR, CS_SERVERMSG_CB, nullptr), CS_SUCCEED);
  // Starts as some non-null address, so that the null found afterwards must have been written by
  // the call.
  void* installed = reinterpret_cast<void*>(&otherServerMessages);
  ASSERT_EQ(ct_callback(nullptr, conn, CS_GET, CS_SERVERMSG_CB, &installed), CS_SUCCEED);
  EXPECT_EQ(installed, nullptr);
  // Only the difference is checked, as the count may already hold messages dropped earlier.
  long before = ctlibtest::droppedMessageCount();
  run(command(conn), "select * from nosuch");
  EXPECT_EQ(ctlibtest::droppedMessageCount(), before + 1);
}

TEST_F(CallbackTest, AClientCallbackReturningFailMarksTheConnectionDead) {
  CS_CONNECTION* conn = connect();
  auto failing = [](CS_CONTEXT*, CS_CONNECTION*, CS_CLIENTMSG*) -> CS_RETCODE { return CS_FAIL; };
  // A lambda without captures converts to the function pointer type, and it is this pointer, not
  // the lambda object, that can be cast to CS_VOID*.
  CS_CLIENTMSG_FUNC function = failing;
  ASSERT_EQ(ct_callback(nullptr, conn, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(function)), CS_SUCCEED);
  CS_COMMAND* cmd = command(conn);
  CS_INT type;
  // Nothing was sent, so ct_results fails and tells the client callback, whose CS_FAIL is what
  // marks the connection dead.
  EXPECT_EQ(ct_results(cmd, &type), CS_FAIL);  // misuse: a client message
  CS_INT status = 0;
  ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr);
  EXPECT_EQ(status, CS_CONSTAT_DEAD);
}

TEST_F(CallbackTest, UserDataIsCopiedReadClearedAndLeftAloneWhenAbsent) {
  CS_CONNECTION* conn = allocate();
  CS_COMMAND* cmd = command(conn);
  // The odd starting values show what a call writes: with no user data set, out stays -1 while
  // length changes from -5 to 0.
  CS_INT value = 4040, out = -1, length = -5;
  ASSERT_EQ(ct_cmd_props(cmd, CS_GET, CS_USERDATA, &out, sizeof out, &length), CS_SUCCEED);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(ct_cmd_props(cmd, CS_SET, CS_USERDATA, &value, sizeof value, nullptr), CS_SUCCEED);
  // Changed after the set: reading 4040 and not 1 shows that the library holds a copy of the
  // bytes, not the address.
  value = 1;
  ASSERT_EQ(ct_cmd_props(cmd, CS_GET, CS_USERDATA, &out, sizeof out, &length), CS_SUCCEED);
  EXPECT_EQ(out, 4040);
  EXPECT_EQ(length, 4);
  // It survives commands and cancels.
  run(cmd, "select 1");
  ct_cancel(nullptr, cmd, CS_CANCEL_ALL);
  out = 0;
  ASSERT_EQ(ct_cmd_props(cmd, CS_GET, CS_USERDATA, &out, sizeof out, nullptr), CS_SUCCEED);
  EXPECT_EQ(out, 4040);
  ASSERT_EQ(ct_cmd_props(cmd, CS_CLEAR, CS_USERDATA, nullptr, CS_UNUSED, nullptr), CS_SUCCEED);
  // Another marker: after CS_CLEAR the buffer must again be left as it is and the length be 0.
  out = 7;
  ASSERT_EQ(ct_cmd_props(cmd, CS_GET, CS_USERDATA, &out, sizeof out, &length), CS_SUCCEED);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(length, 0);
  // A 16-byte record on the context, read back into a smaller buffer.
  struct Record {
    void* status;
    int reserved;
  } record{&value, 0}, back{nullptr, 9};
  // back starts with a null pointer, so finding &value in it shows that the record's bytes came
  // back, with their full size as the length.
  ASSERT_EQ(cs_config(context_, CS_SET, CS_USERDATA, &record, sizeof record, nullptr), CS_SUCCEED);
  ASSERT_EQ(cs_config(context_, CS_GET, CS_USERDATA, &back, sizeof back, &length), CS_SUCCEED);
  EXPECT_EQ(back.status, &value);
  EXPECT_EQ(length, static_cast<CS_INT>(sizeof record));
}

// What the reentering callback leaves for the test: how often it ran, and whether all of its own
// library calls succeeded in the last run.
struct Reentrant {
  int calls = 0;
  bool inner = false;
};
Reentrant reentrant;

// Calls back into the library through both handles while the server message is being delivered. A
// lock held during the callback could block here or make one of the calls fail; the && chain turns
// any failure into inner being false.
CS_RETCODE reenteringServerMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_SERVERMSG*) {
  ++reentrant.calls;
  void* data = nullptr;
  CS_INT length = 0;
  void* callback = nullptr;
  CS_CSLIBMSG_FUNC cslib = nullptr;
  CS_INT limit = 0;
  reentrant.inner = ct_con_props(connection, CS_GET, CS_USERDATA, &data, sizeof data, &length) == CS_SUCCEED &&
                    cs_config(context, CS_GET, CS_USERDATA, &data, sizeof data, &length) == CS_SUCCEED &&
                    cs_config(context, CS_GET, CS_MESSAGE_CB, &cslib, CS_UNUSED, nullptr) == CS_SUCCEED &&
                    ct_callback(nullptr, connection, CS_GET, CS_SERVERMSG_CB, &callback) == CS_SUCCEED &&
                    ct_callback(context, nullptr, CS_GET, CS_CLIENTMSG_CB, &callback) == CS_SUCCEED &&
                    ct_config(context, CS_GET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr) == CS_SUCCEED;
  return CS_SUCCEED;
}

TEST_F(CallbackTest, CallbacksMayCallTheLibrary) {
  CS_CONNECTION* conn = connect();
  ASSERT_EQ(ct_callback(nullptr, conn, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(reenteringServerMessage)),
            CS_SUCCEED);
  // Set back after the callback is installed, so only messages of the command below are counted;
  // "use appdb" sends exactly one.
  reentrant = Reentrant();
  run(command(conn), "use appdb");
  EXPECT_EQ(reentrant.calls, 1);
  EXPECT_TRUE(reentrant.inner);
}

}  // namespace
}  // namespace ctlibtests
