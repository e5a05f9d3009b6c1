// Injected messages and failures, the dead-connection switch and the lock timeout.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using InjectionTest = CtlibTest;

TEST_F(InjectionTest, InjectedServerMessageArrivesWithTheNextServerCall) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  // Connecting may leave messages of its own; they are taken out first so that the counts below
  // cover the injected one alone.
  inbox(conn).take();
  ctlibtest::injectServerMessage(conn, 1205, 13, "Your server command encountered a deadlock situation.", 3);
  // Property calls leave it waiting.
  CS_INT status = 0;
  // Reading a property does not go to the server, so the message stays queued until run sends a
  // batch.
  ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr);
  EXPECT_TRUE(inbox(conn).take().empty());
  run(cmd, "select 1");
  std::vector<Message> m = inbox(conn).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].server);
  EXPECT_EQ(m[0].number, 1205);
  EXPECT_EQ(m[0].severity, 13);
  EXPECT_EQ(m[0].state, 3);
  // The injection was given no server name; it is filled in from the connection.
  EXPECT_EQ(m[0].serverName, kServer);
}

TEST_F(InjectionTest, InjectedClientMessagesOnConnectionAndContext) {
  CS_CONNECTION* conn = connect();
  inbox(conn).take();
  ctlibtest::injectClientMessage(conn, 77, 0, "informational");
  run(command(conn), "select 1");
  std::vector<Message> m = inbox(conn).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].server);
  EXPECT_EQ(m[0].severity, 0);
  EXPECT_EQ(m[0].text, "informational");
  ctlibtest::injectClientMessage(context_, 78, 1, "context trouble");
  CS_DATEREC rec;
  CS_DATETIME dt{0, 0};
  // A message injected on the context waits for a call on that context and arrives in its own
  // inbox, not in the connection's. The date is valid, so the call adds no message itself.
  cs_dt_crack(context_, CS_DATETIME_TYPE, &dt, &rec);
  m = contextInbox_.take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 78);
}

TEST_F(InjectionTest, InjectedFailuresEndTheNextCall) {
  ctlibtest::injectFailure("cs_ctx_alloc");
  // Starts as a non-null value that is never dereferenced, so finding nullptr afterwards proves
  // that the failed call cleared it.
  CS_CONTEXT* other = reinterpret_cast<CS_CONTEXT*>(1);
  EXPECT_EQ(cs_ctx_alloc(CS_VERSION_100, &other), CS_FAIL);
  EXPECT_EQ(other, nullptr);
  // The same call now works: an injected failure is used up by the one call it hits.
  ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &other), CS_SUCCEED);
  cs_ctx_drop(other);

  CS_CONNECTION* conn = allocate();
  ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
  ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
  // The last argument decides whether a message comes with the failure: false leaves the inbox
  // empty here, true delivers one for ct_cmd_alloc below, where the failure is injected without
  // naming a connection.
  ctlibtest::injectFailure("ct_connect", conn, false);
  EXPECT_EQ(ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL);
  EXPECT_TRUE(inbox(conn).take().empty());  // a silent failure
  ASSERT_EQ(ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM), CS_SUCCEED);
  inbox(conn).take();
  ctlibtest::injectFailure("ct_cmd_alloc", nullptr, true);
  CS_COMMAND* cmd = nullptr;
  EXPECT_EQ(ct_cmd_alloc(conn, &cmd), CS_FAIL);
  EXPECT_EQ(cmd, nullptr);
  EXPECT_EQ(inbox(conn).take().size(), 1u);
}

TEST_F(InjectionTest, DeadConnectionRefusesServerCallsButKeepsProperties) {
  CS_CONNECTION* conn = connect();
  CS_COMMAND* cmd = command(conn);
  inbox(conn).take();
  // Emptied before the connection dies, so that an empty journal at the end shows the insert never
  // reached the server.
  ctlibtest::clearJournal();
  ctlibtest::markDead(conn);
  CS_INT status = 0;
  ASSERT_EQ(ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(status, CS_CONSTAT_DEAD);
  void* data = nullptr;
  CS_INT length = 0;
  EXPECT_EQ(ct_con_props(conn, CS_GET, CS_USERDATA, &data, sizeof data, &length), CS_SUCCEED);
  EXPECT_TRUE(inbox(conn).take().empty());
  char sql[] = "insert into t values (1)";
  // ct_command just prepares the batch on the client and still succeeds; ct_send is the first call
  // that needs the server.
  ASSERT_EQ(ct_command(cmd, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(ct_send(cmd), CS_FAIL);
  std::vector<Message> m = inbox(conn).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, CS_SV_COMM_FAIL);
  EXPECT_TRUE(ctlibtest::journal().empty());
  // Cleaning up has to work on a dead connection too, in this order: cancel the command, close by
  // force, then drop.
  EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED);
  EXPECT_EQ(ct_con_drop(conn), CS_SUCCEED);
}

TEST_F(InjectionTest, LockWaitEndsInTheLockErrorNotAHang) {
  ctlibtest::setLockTimeout(kServer, 20);
  CS_CONNECTION* a = connect();
  CS_CONNECTION* b = connect();
  CS_COMMAND* ca = command(a);
  CS_COMMAND* cb = command(b);
  ASSERT_EQ(run(ca, "use appdb; create table t (a int null)").lastRc, CS_END_RESULTS);
  run(cb, "use appdb");
  // The transaction stays open, so a keeps its lock on t while b tries to insert.
  ASSERT_EQ(run(ca, "begin tran; insert into t values (1)").sequence(),
            "SUCCEED(-1) DONE(-1) SUCCEED(1) DONE(1) END");
  inbox(b).take();
  // Both connections run on this one thread, so a can't commit while b waits; the lock timeout is
  // what ends the call.
  EXPECT_EQ(run(cb, "insert into t values (2)").sequence(), "FAIL DONE(-1) END");
  std::vector<Message> m = inbox(b).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 12205);
  run(ca, "commit tran");
  // The failed insert left b usable, and once a has committed the same statement goes through.
  EXPECT_EQ(run(cb, "insert into t values (2)").sequence(), "SUCCEED(1) DONE(1) END");
}

}  // namespace
}  // namespace ctlibtests
