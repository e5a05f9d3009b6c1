// Logins: passwords checked against salted hashes, login messages, unknown servers, the
// connection limit, and no password in anything recorded.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

using LoginTest = CtlibTest;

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
  ctlibtest::QueryResult stored =
      ctlibtest::query(kServer, "master", "SELECT hash FROM ctlib_logins WHERE name IN ('alice', 'carol')");
  ASSERT_TRUE(stored.ok) << stored.error;
  ASSERT_EQ(stored.rows.size(), 2u);
  EXPECT_EQ(stored.rows[0][0]->find(kPassword), std::string::npos);
  EXPECT_NE(*stored.rows[0][0], *stored.rows[1][0]);
  ctlibtest::setCallLog(false);
}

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
