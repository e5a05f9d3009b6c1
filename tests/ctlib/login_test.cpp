// Logins: passwords checked against salted hashes, login messages, unknown servers, the
// connection limit, and no password in anything recorded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

using LoginTest = CtlibTest;

// A login that succeeds still leaves two messages of the server in the inbox, the database first
// and the language second. Tests that count messages of their own therefore empty the inbox after
// connecting.
TEST_F(LoginTest, GoodLoginReportsDatabaseAndLanguageMessages) {
  CS_CONNECTION* conn = connect();
  ASSERT_NE(conn, nullptr);
  std::vector<Message> messages = inbox(conn).take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].number, 5701);
  EXPECT_EQ(messages[0].severity, 10);
  EXPECT_EQ(messages[0].text, "Changed database context to 'master'.");
  EXPECT_EQ(messages[0].serverName, kServer);
  EXPECT_EQ(messages[1].number, 5703);
  CS_INT status = 0;
  ASSERT_EQ(ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(status, CS_CONSTAT_CONNECTED);
  EXPECT_EQ(scalar(command(conn), "select suser_name()"), std::string(kUser));
}

// Each round spoils one thing: the password, the user name, or the password by leaving it empty.
// Number, severity and text must be the same in all three, so that the answer does not tell
// whether the login exists.
TEST_F(LoginTest, WrongPasswordAndUnknownLoginFailAlikeWithMessage4002) {
  for (auto [user, password] : {std::pair<std::string, std::string>{kUser, "wrong"}, {"nobody", kPassword}, {kUser, ""}}) {
    CS_CONNECTION* conn = allocate();
    ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(user.c_str()), CS_NULLTERM, nullptr);
    ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(password.c_str()), CS_NULLTERM, nullptr);
    EXPECT_EQ(ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL) << user;
    std::vector<Message> messages = inbox(conn).take();
    ASSERT_EQ(messages.size(), 1u) << user;
    EXPECT_TRUE(messages[0].server);
    EXPECT_EQ(messages[0].number, 4002);
    EXPECT_EQ(messages[0].severity, 14);
    EXPECT_EQ(messages[0].text, "Login failed.");
    // Starts at -1 so that a call that wrote nothing could not pass for the expected 0, which
    // means that no status flag is set.
    CS_INT status = -1;
    ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(LoginTest, LoginGoesToItsDefaultDatabase) {
  ASSERT_TRUE(ctlibtest::createLogin(kServer, "bob", "bob-pw", "appdb"));
  CS_CONNECTION* conn = connect("bob", "bob-pw");
  ASSERT_NE(conn, nullptr);
  EXPECT_EQ(inbox(conn).take()[0].text, "Changed database context to 'appdb'.");
  EXPECT_EQ(scalar(command(conn), "select db_name()"), std::string("appdb"));
  EXPECT_EQ(ctlibtest::currentDatabase(conn), "appdb");
}

// No password is set here, and yet the answer is one client message and not the server's 4002,
// since there is no server that could check a login.
TEST_F(LoginTest, UnknownServerIsAClientMessage) {
  CS_CONNECTION* conn = allocate();
  ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
  EXPECT_EQ(ct_connect(conn, const_cast<char*>("NOSUCH"), CS_NULLTERM), CS_FAIL);
  std::vector<Message> messages = inbox(conn).take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].server);
  EXPECT_NE(messages[0].severity, 0);
  // A path is not a server name.
  EXPECT_EQ(ct_connect(conn, const_cast<char*>("../TESTSRV"), CS_NULLTERM), CS_FAIL);
}

// With a limit of 2, a and b take both places and c is refused; closing a frees one and the same c
// then connects. The refusal must leave c usable, with its user name and password still set, since
// nothing is set again before the second attempt.
TEST_F(LoginTest, ConnectionLimitOfTheContextIsEnforced) {
  CS_INT limit = 2;
  ASSERT_EQ(ct_config(context_, CS_SET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr), CS_SUCCEED);
  CS_INT readBack = 0;
  ASSERT_EQ(ct_config(context_, CS_GET, CS_MAX_CONNECT, &readBack, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(readBack, 2);
  CS_CONNECTION* a = connect();
  CS_CONNECTION* b = connect();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CS_CONNECTION* c = allocate();
  ct_con_props(c, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
  ct_con_props(c, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
  EXPECT_EQ(ct_connect(c, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL);
  EXPECT_FALSE(inbox(c).take().empty());
  ASSERT_EQ(ct_close(a, CS_UNUSED), CS_SUCCEED);
  EXPECT_EQ(ct_connect(c, const_cast<char*>(kServer), CS_NULLTERM), CS_SUCCEED);
}

TEST_F(LoginTest, PasswordIsNeitherReadableNorRecorded) {
  // Switched on before connecting, so that the calls that carry the password at login are in the
  // log searched below.
  ctlibtest::setCallLog(true);
  CS_CONNECTION* conn = connect();
  ASSERT_NE(conn, nullptr);
  run(command(conn), "select 1");
  char buffer[64] = "untouched";
  EXPECT_EQ(ct_con_props(conn, CS_GET, CS_PASSWORD, buffer, sizeof buffer, nullptr), CS_FAIL);
  EXPECT_STREQ(buffer, "untouched");
  for (const ctlibtest::JournalEntry& e : ctlibtest::journal()) {
    EXPECT_EQ(e.text.find(kPassword), std::string::npos);
  }
  for (const std::string& line : ctlibtest::callLog()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
  // The stored form is a salted hash, different for two logins with one password.
  ASSERT_TRUE(ctlibtest::createLogin(kServer, "carol", kPassword));
  // Reads the stored hashes from the table in master without using a client connection. The query
  // asks for no order: the two hashes are only compared with each other, and the search for the
  // plain password takes whichever row is first.
  ctlibtest::QueryResult stored =
      ctlibtest::query(kServer, "master", "SELECT hash FROM ctlib_logins WHERE name IN ('alice', 'carol')");
  ASSERT_TRUE(stored.ok) << stored.error;
  ASSERT_EQ(stored.rows.size(), 2u);
  EXPECT_EQ(stored.rows[0][0]->find(kPassword), std::string::npos);
  EXPECT_NE(*stored.rows[0][0], *stored.rows[1][0]);
  ctlibtest::setCallLog(false);
}

TEST_F(LoginTest, NamesAndPasswordsHoldingANulByteAreRefused) {
  // The password is kPassword followed by a NUL and more: its part before the NUL must not log in.
  const std::string password = std::string(kPassword) + '\0' + "tail";
  CS_CONNECTION* conn = allocate();
  ASSERT_EQ(ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr), CS_SUCCEED);
  // The length is given because CS_NULLTERM would end the value at the NUL and pass plain
  // kPassword. With n characters in kPassword, n + 5 bytes are sent: the NUL and the four of
  // "tail" come on top.
  EXPECT_EQ(ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(password.data()),
                         static_cast<CS_INT>(password.size()), nullptr),
            CS_FAIL);
  EXPECT_FALSE(inbox(conn).take().empty());
  // Had the refused call stored the part before the NUL, this login would succeed; 4002 shows that
  // nothing usable was kept.
  EXPECT_EQ(ct_connect(conn, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL);
  EXPECT_TRUE(inbox(conn).has(4002));
  // The same with the user name and the server name.
  const std::string user = std::string(kUser) + '\0' + "x";
  EXPECT_EQ(ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(user.data()), static_cast<CS_INT>(user.size()),
                         nullptr),
            CS_FAIL);
  // Both properties are set to good values again and the inbox is emptied, so that the next
  // failure and its message can only come from the server name.
  ct_con_props(conn, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
  ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
  inbox(conn).take();
  const std::string server = std::string(kServer) + '\0' + "x";
  EXPECT_EQ(ct_connect(conn, const_cast<char*>(server.data()), static_cast<CS_INT>(server.size())), CS_FAIL);
  EXPECT_FALSE(inbox(conn).take().empty());
  // Given whole, with their lengths, they log in.
  EXPECT_EQ(ct_con_props(conn, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword),
                         static_cast<CS_INT>(std::strlen(kPassword)), nullptr),
            CS_SUCCEED);
  EXPECT_EQ(ct_connect(conn, const_cast<char*>(kServer), static_cast<CS_INT>(std::strlen(kServer))), CS_SUCCEED);
}

TEST_F(LoginTest, PasswordsGivenToSpPasswordAreMaskedInWhatIsRecorded) {
  ctlibtest::setCallLog(true);
  CS_CONNECTION* conn = connect();
  ASSERT_NE(conn, nullptr);
  CS_COMMAND* cmd = command(conn);
  const char* const batches[] = {
      "exec sp_password 'old-Secret-1', 'new-Secret-2', alice",
      "EXECUTE sybsystemprocs..SP_PASSWORD @caller_pwd = \"old-Secret-1\", @new_pwd = newSecret2",
      "select 1; exec sp_password null, 'new-Secret-2'\ngo\nselect 'old-Secret-1'",
      "exec sp_password 'old-Secret-1', 'new-Secret-2",  // not even a batch: everything after is kept back
  };
  // The results are dropped on purpose: the text is recorded whether or not the batch can run, and
  // only the record matters here.
  for (const char* batch : batches) run(cmd, batch);
  std::vector<ctlibtest::JournalEntry> journal = ctlibtest::journal();
  ASSERT_EQ(journal.size(), 4u);
  // Every argument is masked, the login name alice as well, so the masking need not know which
  // position holds a password.
  EXPECT_EQ(journal[0].text, "exec sp_password '******', '******', ******");
  EXPECT_EQ(journal[1].text, "EXECUTE sybsystemprocs..SP_PASSWORD @caller_pwd = \"******\", @new_pwd = ******");
  // Only the call's own statement is masked.
  EXPECT_EQ(journal[2].text, "select 1; exec sp_password null, '******'\ngo\nselect 'old-Secret-1'");
  // Without a closing quote there is no telling where the argument ends, so one mask stands for
  // all that follows the procedure's name.
  EXPECT_EQ(journal[3].text, "exec sp_password ******");
  for (size_t k = 0; k < journal.size(); ++k) {
    // The third batch is left out because its last select holds old-Secret-1 outside the call,
    // where it is kept.
    if (k != 2) {
      EXPECT_EQ(journal[k].text.find("Secret"), std::string::npos) << journal[k].text;
    }
  }
  for (const std::string& line : ctlibtest::callLog()) {
    if (line.find("sent: ") != std::string::npos && line.find("select 1") == std::string::npos) {
      EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
    }
  }
  ctlibtest::setCallLog(false);
}

// Breaks a database file in place.
void breakFile(const std::string& path, const std::string& how) {
  // The file must go first, since mkdir fails on a path that exists. A failed ASSERT returns from
  // this function only, which has to return void for that reason; the calling test goes on.
  if (how == "directory") {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    return;
  }
  if (how == "half") {
    ASSERT_EQ(::truncate(path.c_str(), 1024), 0);
    return;
  }
  // Opening with trunc already empties the file, which is all that "empty" needs; it matches no
  // branch.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (how == "garbage") {
    // Writes 8192 bytes of a fixed pattern, 0, 7, 14 and so on, wrapping at 256: k = 37 gives 259,
    // stored as 3. The same bytes come out in every run.
    for (int k = 0; k < 8192; ++k) out.put(static_cast<char>(k * 7));
  }
}

TEST_F(LoginTest, DatabaseFilesThatCannotBeReadAreReportedByName) {
  ASSERT_TRUE(ctlibtest::createLogin(kServer, "bob", "bob-pw", "appdb"));
  for (const char* how : {"garbage", "empty", "half", "directory"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(ctlibtest::createDatabase(kServer, std::string("db_") + how, kUser));
    CS_CONNECTION* conn = connect();
    ASSERT_NE(conn, nullptr);
    CS_COMMAND* cmd = command(conn);
    // The table gives the file real content before it is broken, and use master then leaves the
    // database, so that the statements below have to go back to it.
    ASSERT_EQ(run(cmd, std::string("use db_") + how + "; create table t (a int)").lastRc, CS_END_RESULTS);
    ASSERT_EQ(run(cmd, "use master").lastRc, CS_END_RESULTS);
    inbox(conn).take();
    breakFile(root_ + "/" + kServer + "/db_" + how + ".db", how);
    // The two statements reach the file in different ways: one makes it the current database, the
    // other names it in a table reference while master stays current.
    for (const std::string& sql : {std::string("use db_") + how, std::string("select a from db_") + how + "..t"}) {
      SCOPED_TRACE(sql);
      EXPECT_EQ(run(cmd, sql).sequence(), "FAIL DONE(-1) END");
      std::vector<Message> m = inbox(conn).take();
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].number, 926);
      EXPECT_EQ(m[0].severity, 14);
      EXPECT_NE(m[0].text.find(std::string("db_") + how + ".db is corrupt or unreadable"), std::string::npos)
          << m[0].text;
    }
    EXPECT_EQ(ctlibtest::currentDatabase(conn), "master");
  }
  // A login whose default database's file is broken is refused with the reason, not sent elsewhere.
  breakFile(root_ + "/" + kServer + "/appdb.db", "garbage");
  CS_CONNECTION* bob = allocate();
  ct_con_props(bob, CS_SET, CS_USERNAME, const_cast<char*>("bob"), CS_NULLTERM, nullptr);
  ct_con_props(bob, CS_SET, CS_PASSWORD, const_cast<char*>("bob-pw"), CS_NULLTERM, nullptr);
  EXPECT_EQ(ct_connect(bob, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL);
  std::vector<Message> m = inbox(bob).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 926);
  EXPECT_NE(m[0].text.find("appdb.db"), std::string::npos) << m[0].text;
  // And a broken master is named as such, not taken for a wrong password.
  breakFile(root_ + "/" + kServer + "/master.db", "garbage");
  // This case stays last: with master unreadable, even a right name and password no longer log in.
  CS_CONNECTION* alice = allocate();
  ct_con_props(alice, CS_SET, CS_USERNAME, const_cast<char*>(kUser), CS_NULLTERM, nullptr);
  ct_con_props(alice, CS_SET, CS_PASSWORD, const_cast<char*>(kPassword), CS_NULLTERM, nullptr);
  EXPECT_EQ(ct_connect(alice, const_cast<char*>(kServer), CS_NULLTERM), CS_FAIL);
  m = inbox(alice).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].number, 926);
  EXPECT_NE(m[0].text.find("master.db"), std::string::npos) << m[0].text;
}

// The property follows the server's setting on a connection that is already open; no new login is
// needed between the two reads.
TEST_F(LoginTest, TdsVersionIsTheServersAndSettable) {
  CS_CONNECTION* conn = connect();
  CS_INT version = 0;
  ASSERT_EQ(ct_con_props(conn, CS_GET, CS_TDS_VERSION, &version, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(version, CS_TDS_50);
  ctlibtest::setTdsVersion(kServer, CS_TDS_46);
  ct_con_props(conn, CS_GET, CS_TDS_VERSION, &version, CS_UNUSED, nullptr);
  EXPECT_EQ(version, CS_TDS_46);
  ctlibtest::setTdsVersion(kServer, CS_TDS_50);
}

// An open connection refuses to be dropped, a second close succeeds like the first, and only then
// does the drop go through. None of this counts as misuse, which is kept for calls on bad handles.
TEST_F(LoginTest, CloseEndsTheLoginAndAllowsDrop) {
  CS_CONNECTION* conn = connect();
  EXPECT_EQ(ct_con_drop(conn), CS_FAIL);  // still open
  EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED);
  EXPECT_EQ(ct_close(conn, CS_FORCE_CLOSE), CS_SUCCEED);
  CS_INT status = -1;
  ct_con_props(conn, CS_GET, CS_CON_STATUS, &status, CS_UNUSED, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ct_con_drop(conn), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

}  // namespace
}  // namespace ctlibtests
