// What the server keeps of a value, checked in the database files themselves: declared lengths
// cut longer values, date-times keep one stored form and compare as date-times, texts shaped like
// dates stay as given, and text and image values are sent no longer than the session's text size.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

class StorageTest : public ConnectedTest {
 protected:
  // Runs a batch that must succeed without messages.
  void ok(const std::string& sql) {
    BatchResult r = run(cmd_, sql);
    EXPECT_EQ(r.lastRc, CS_END_RESULTS) << sql;
    for (const Message& m : inbox(conn_).take()) ADD_FAILURE() << sql << ": " << m.number << " " << m.text;
  }
  // What the file holds, straight from SQLite.
  std::vector<std::vector<std::optional<std::string>>> held(const std::string& sql) {
    ctlibtest::QueryResult r = ctlibtest::query(kServer, "appdb", sql);
    EXPECT_TRUE(r.ok) << r.error << " in " << sql;
    return r.rows;
  }
  std::optional<std::string> heldValue(const std::string& sql) {
    auto rows = held(sql);
    return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : std::optional<std::string>("<not one value>");
  }
};

TEST_F(StorageTest, DeclaredLengthsCutLongerValuesOnInsertAndUpdate) {
  ok("create table t (id int, c char(5) null, v varchar(40) null, b binary(3) null, vb varbinary(4) null, "
     "x text null)");
  const std::string hundred(100, 'a');
  const std::string big(16 * 1024 * 1024, 'z');
  ok("insert into t values (1, 'abcdefgh', '" + hundred + "', 0x0102030405, 0x0a0b0c0d0e0f, '" + hundred + "')");
  ok("insert into t (id, v) values (2, '" + big + "')");
  ok("insert into t (id, v) values (3, 'short')");
  EXPECT_EQ(held("select c, v, hex(b), hex(vb), length(x) from t where id = 1"),
            (std::vector<std::vector<std::optional<std::string>>>{
                {"abcde", std::string(40, 'a'), "010203", "0A0B0C0D", "100"}}));
  EXPECT_EQ(heldValue("select v from t where id = 2"), std::string(40, 'z'));
  EXPECT_EQ(heldValue("select v from t where id = 3"), "short");
  // Lengths count bytes, as the server's do.
  ok("insert into t (id, c) values (4, 'ab\xc3\xa9\xc3\xa9')");
  EXPECT_EQ(heldValue("select hex(c) from t where id = 4"), "6162C3A9C3");
  ok("update t set v = '" + hundred + "b', vb = 0x0102030405 where id = 3");
  EXPECT_EQ(held("select v, hex(vb) from t where id = 3"),
            (std::vector<std::vector<std::optional<std::string>>>{{std::string(40, 'a'), "01020304"}}));
  // Added columns and session tables follow the same rules.
  ok("alter table t add w varchar(2) null");
  ok("update t set w = 'xyz' where id = 1");
  EXPECT_EQ(heldValue("select w from t where id = 1"), "xy");
  ok("create table #s (v varchar(3) null)");
  ok("insert into #s values ('abcdef')");
  EXPECT_EQ(scalar(cmd_, "select v from #s"), "abc");
}

TEST_F(StorageTest, ValuesOfInsertsInATransactionAreKeptAsEveryOtherValueIs) {
  ok("create table e (id int, c char(3) null, v varchar(4) null, vb varbinary(2) null, d datetime null, "
     "sd smalldatetime null, n numeric(6,2) null, m money null)");
  // The same values, inserted on their own (each its own transaction) and one after another in a
  // transaction (where the server brings them to what their columns keep before the row is
  // written), are kept alike.
  const char* const values[] = {
      "'abcdef', 'abcdefgh', 0x010203, '2001/01/15 10:20:30:500', '2001-02-03 04:05', '12.345', '1.23456'",
      "'ab', 'abcd', 0x01, '2001-01-15 10:20:30.500', '20010203', '-0.005', '-7'",
      "'a\xc3\xa9\xc3\xa9', 123456, null, ' 01/02/2003 ', '2001/02/03 04:05:06.789', 12, 3",
      "null, 'x', 0x, '2001-01-15', null, '9999.994', '0.00005'",
  };
  const size_t count = sizeof values / sizeof values[0];
  for (size_t k = 0; k < count; ++k) {
    ok("insert into e (id, c, v, vb, d, sd, n, m) values (" + std::to_string(k) + ", " + values[k] + ")");
  }
  ok("begin tran");
  for (size_t k = 0; k < count; ++k) {
    ok("insert into e (id, c, v, vb, d, sd, n, m) values (" + std::to_string(100 + k) + ", " + values[k] + ")");
  }
  for (size_t k = 0; k < count; ++k) {
    ok("insert into e (id, c, v, vb, d, sd, n, m) values (" + std::to_string(200 + k) + ", " + values[k] + ")");
  }
  ok("commit tran");
  const char* const columns = "c, typeof(c), v, typeof(v), hex(vb), typeof(vb), d, sd, n, typeof(n), m, typeof(m)";
  for (size_t k = 0; k < count; ++k) {
    SCOPED_TRACE(values[k]);
    const auto alone = held(std::string("select ") + columns + " from e where id = " + std::to_string(k));
    EXPECT_EQ(held(std::string("select ") + columns + " from e where id = " + std::to_string(100 + k)), alone);
    EXPECT_EQ(held(std::string("select ") + columns + " from e where id = " + std::to_string(200 + k)), alone);
  }
  EXPECT_EQ(held("select c, v, hex(vb), d, sd, n, m from e where id = 200"),
            (std::vector<std::vector<std::optional<std::string>>>{
                {"abc", "abcd", "0102", "2001-01-15 10:20:30.500", "2001-02-03 04:05:00.000", "12.35", "1.2346"}}));
  // What a column cannot keep fails the insert alike.
  ok("begin tran");
  ok("insert into e (id) values (300)");
  const std::pair<const char*, CS_INT> refused[] = {{"insert into e (id, d) values (301, 'no date')", 249},
                                                    {"insert into e (id, n) values (302, '12345')", 3606}};
  for (const auto& bad : refused) {
    EXPECT_EQ(run(cmd_, bad.first).sequence(), "FAIL DONE(-1) END") << bad.first;
    std::vector<Message> m = inbox(conn_).take();
    ASSERT_FALSE(m.empty()) << bad.first;
    EXPECT_EQ(m[0].number, bad.second) << bad.first;
  }
  run(cmd_, "rollback tran");
  inbox(conn_).take();
}

TEST_F(StorageTest, AColumnRetypedSinceTakesItsNewRuleInTheNextTransaction) {
  auto insertTwice = [&](int id, const char* first, const char* second) {
    ok("begin tran");
    ok("insert into rt (id, d) values (" + std::to_string(id) + ", '" + first + "')");
    ok("insert into rt (id, d) values (" + std::to_string(id + 1) + ", '" + second + "')");
  };
  ok("create table rt (id int, d datetime null)");
  insertTwice(1, "2001/01/15", "2001/01/16");
  ok("commit tran");
  EXPECT_EQ(heldValue("select d from rt where id = 2"), "2001-01-16 00:00:00.000");
  // Another connection makes the column a varchar: it keeps texts shaped like dates as given.
  CS_CONNECTION* other = connect();
  ASSERT_NE(other, nullptr);
  CS_COMMAND* otherCmd = command(other);
  EXPECT_EQ(run(otherCmd, "use appdb; drop table rt; create table rt (id int, d varchar(30) null)").sequence(),
            "SUCCEED(-1) DONE(-1) SUCCEED(-1) DONE(-1) SUCCEED(-1) DONE(-1) END");
  insertTwice(3, "2001/01/17", "2001/01/18");
  ok("commit tran");
  EXPECT_EQ(heldValue("select d from rt where id = 4"), "2001/01/18");
  // So does this connection's own change, rolled back.
  ok("begin tran");
  ok("drop table rt");
  ok("create table rt (id int, d datetime null)");
  insertTwice(5, "2001/01/19", "2001/01/20");
  ok("rollback tran");
  insertTwice(7, "2001/01/21", "2001/01/22");
  ok("commit tran");
  EXPECT_EQ(heldValue("select d from rt where id = 8"), "2001/01/22");
}

TEST_F(StorageTest, DroppingAColumnKeepsTheRulesOfTheOthers) {
  ok("create table r (id int, v varchar(3) null, dt datetime null, n numeric(5,2) null)");
  // Every column with a rule can go, and the rules of the columns kept stay in force.
  ok("alter table r drop v");
  ok("insert into r (id, dt, n) values (1, '1999/12/31', 1.005)");
  EXPECT_EQ(held("select dt, n from r"),
            (std::vector<std::vector<std::optional<std::string>>>{{"1999-12-31 00:00:00.000", "1.01"}}));
  ok("alter table r drop n");
  ok("update r set dt = '2000/01/02'");
  EXPECT_EQ(heldValue("select dt from r"), "2000-01-02 00:00:00.000");
}

TEST_F(StorageTest, DateShapedTextIsKeptAsGivenOutsideDateTimes) {
  ok("create table d (id int, v varchar(30) null, c char(10) null, dt datetime null, sd smalldatetime null)");
  ok("insert into d values (1, '1999/12/31', '2001/01/15', '1999/12/31', '2001/01/15 10:21:00')");
  ok("insert into d values (2, '1999/12/31 23:59:59:997', null, '2000-02-29', null)");
  EXPECT_EQ(held("select v, c, dt, sd from d where id = 1"),
            (std::vector<std::vector<std::optional<std::string>>>{
                {"1999/12/31", "2001/01/15", "1999-12-31 00:00:00.000", "2001-01-15 10:21:00.000"}}));
  EXPECT_EQ(heldValue("select v from d where id = 2"), "1999/12/31 23:59:59:997");
  EXPECT_EQ(heldValue("select dt from d where id = 2"), "2000-02-29 00:00:00.000");
  EXPECT_EQ(scalar(cmd_, "select v from d where id = 1"), "1999/12/31");
  EXPECT_EQ(scalar(cmd_, "select '1999/12/31'"), "1999/12/31");
  // A text column compares as text, a date-time as a date-time, whatever form the literal has.
  EXPECT_EQ(scalar(cmd_, "select count(*) from d where v = '1999/12/31'"), "1");
  EXPECT_EQ(scalar(cmd_, "select count(*) from d where v = '1999-12-31 00:00:00.000'"), "0");
  EXPECT_EQ(scalar(cmd_, "select id from d where dt = '1999/12/31'"), "1");
  EXPECT_EQ(scalar(cmd_, "select id from d where '1999-12-31' = dt"), "1");
  EXPECT_EQ(scalar(cmd_, "select id from d where dt between '2000/01/01' and '2000/12/31 23:59:59'"), "2");
  EXPECT_EQ(scalar(cmd_, "select id from d where dt in ('20000229', '1990/01/01')"), "2");
  EXPECT_EQ(scalar(cmd_, "select min(id) from d where dt < convert(datetime, '2000/01/01')"), "1");
  EXPECT_EQ(scalar(cmd_, "select count(*) from d where convert(datetime, v) = '1999-12-31'"), "1");
  EXPECT_EQ(scalar(cmd_, "select count(*) from d where getdate() > '1999/12/31'"), "2");
  ok("update d set dt = '2024/02/29 12:00:00:500' where id = 2");
  EXPECT_EQ(heldValue("select dt from d where id = 2"), "2024-02-29 12:00:00.500");
  // Text that is no date-time does not go into a date-time column.
  BatchResult bad = run(cmd_, "insert into d (id, dt) values (3, 'tomorrow')");
  EXPECT_EQ(bad.sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(249));
  EXPECT_EQ(heldValue("select count(*) from d"), "2");
}

TEST_F(StorageTest, TextAndImageAreDescribedWhollyAndSentCutToTheTextSize) {
  ok("create table x (id int, t text null, i image null)");
  const std::string long1(40000, 'q');
  std::string hex;
  for (int k = 0; k < 40000; ++k) hex += "ab";
  ok("insert into x values (1, '" + long1 + "', 0x" + hex + ")");
  EXPECT_EQ(heldValue("select length(t) + length(i) from x"), "80000");
  auto lengths = [&](const std::string& sql) {
    send(sql);
    EXPECT_EQ(nextType(), CS_ROW_RESULT);
    CS_DATAFMT described;
    EXPECT_EQ(ct_describe(cmd_, 2, &described), CS_SUCCEED);
    EXPECT_EQ(described.maxlength, 0x7fffffff);
    std::vector<char> text(50001), image(50000);
    CS_INT copied[2] = {};
    CS_SMALLINT indicator[2] = {};
    CS_DATAFMT ft = makeFormat(CS_CHAR_TYPE, 50001, 1, CS_FMT_NULLTERM);
    CS_DATAFMT fi = makeFormat(CS_IMAGE_TYPE, 50000, 1);
    EXPECT_EQ(ct_bind(cmd_, 2, &ft, text.data(), &copied[0], &indicator[0]), CS_SUCCEED);
    EXPECT_EQ(ct_bind(cmd_, 3, &fi, image.data(), &copied[1], &indicator[1]), CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
    return std::vector<CS_INT>{copied[0] - 1, copied[1]};
  };
  EXPECT_EQ(lengths("select id, t, i from x"), (std::vector<CS_INT>{32768, 32768}));
  ok("set textsize 45000");
  EXPECT_EQ(scalar(cmd_, "select @@textsize"), "45000");
  EXPECT_EQ(lengths("select id, t, i from x"), (std::vector<CS_INT>{40000, 40000}));
  // Read with an expression beside it (rows read whole first), the cut is the same.
  ok("set textsize 100");
  EXPECT_EQ(lengths("select 1 + id, t, i from x"), (std::vector<CS_INT>{100, 100}));
}

}  // namespace
}  // namespace ctlibtests
