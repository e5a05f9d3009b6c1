// The dialect the server understands, end to end: each form sent through Client-Library and
// checked by its result.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

// The rows are picked for their edges. The employee cid has no department, bob's department 20
// does not exist and department 30 has no employee, which gives the outer joins something
// unmatched on either side. The notes hold a doubled quote, a semicolon and a comment mark, which
// a careless splitter would trip over.
class TranslatorTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table emp (id int not null, name varchar(20) not null, dept int null, "
                  "hired datetime null, photo image null, note varchar(30) null);"
                  "create table dept (id int not null, title varchar(20) not null);"
                  "insert into emp values (1, 'ann', 10, '2001/01/15 10:20:30:500', 0x0102, 'it''s');"
                  "insert into emp values (2, 'bob', 20, '2002/02/02', null, null);"
                  "insert into emp values (3, 'cid', null, null, null, 'x;y -- z');"
                  "insert into dept values (10, 'sales'); insert into dept values (30, 'empty')")
                  .lastRc,
              CS_END_RESULTS);
    // Messages from the setup are dropped here, since rows() treats whatever it finds in the inbox
    // as a failure.
    inbox(conn_).take();
  }
  // Returns the rows of a batch that must run to its end without a single message; a message is
  // reported as a failure together with its batch. Statements that send a message even when they
  // succeed, such as use, therefore go through run() instead.
  std::vector<Row> rows(const std::string& sql) {
    BatchResult r = run(cmd_, sql);
    EXPECT_EQ(r.lastRc, CS_END_RESULTS) << sql;
    std::vector<Message> m = inbox(conn_).take();
    for (const Message& x : m) ADD_FAILURE() << sql << ": " << x.number << " " << x.text;
    return r.rows();
  }
  // An empty optional stands for null, which keeps null apart from an empty string in the
  // comparisons.
  static Row row(std::initializer_list<std::optional<std::string>> values) { return Row(values); }
};

TEST_F(TranslatorTest, LiteralsAndQuotedNamesAreKeptWhole) {
  EXPECT_EQ(rows("select note from emp where id = 1"), std::vector<Row>{row({"it's"})});
  // Taken apart at the semicolon or cut at the dashes, this literal would break the statement; it
  // has to reach the comparison unchanged.
  EXPECT_EQ(rows("select note from emp where note = 'x;y -- z'"), std::vector<Row>{row({"x;y -- z"})});
  EXPECT_EQ(rows("select \"name\" from emp where id = 2 /* ; */"), std::vector<Row>{row({"bob"})});
  EXPECT_EQ(rows("select id from emp where photo = 0x0102"), std::vector<Row>{row({"1"})});
  // Binary values come back as lower-case hex without the prefix, and an odd number of digits is
  // filled with a leading zero, so 0x1 reads as 01.
  EXPECT_EQ(rows("select 0xCAFE, 0x1"), std::vector<Row>{row({"cafe", "01"})});
}

TEST_F(TranslatorTest, BinaryPatternsMatchByteForByte) {
  // Row 6 holds the byte 0x25 as data, which is also the pattern byte for any run. Rows 3 and 4
  // differ in their last byte alone, and row 5 is null, so it must turn up under neither like nor
  // not like.
  ASSERT_EQ(run(cmd_,
                "create table bin (k int, b image null);"
                "insert bin values (1, 0x61626364); insert bin values (2, 0x41424344);"
                "insert bin values (3, 0x00010203); insert bin values (4, 0x00010204);"
                "insert bin values (5, null); insert bin values (6, 0x612563)")
                .lastRc,
            CS_END_RESULTS);
  inbox(conn_).take();
  // Keys are the matching k values joined by blanks. For example, 0x6125 finds every value
  // starting with 0x61, rows 1 and 6, while 0x612563 also demands a last byte of 0x63, which
  // leaves row 6. Four 0x5f bytes want exactly four bytes, so the three-byte row 6 drops out.
  const struct {
    const char* where;
    const char* keys;
  } cases[] = {
      {"b like 0x61626364", "1"},
      {"b like 0x41424344", "2"},  // no case folding
      {"b like 0x00010203", "3"},  // nul bytes are bytes
      {"b like 0x6125", "1 6"},    // 0x25: any run of bytes
      {"b like 0x0001025f", "3 4"},  // 0x5f: any one byte
      {"b like 0x5f5f5f5f", "1 2 3 4"},
      {"b like 0x25", "1 2 3 4 6"},
      {"b not like 0x6125", "2 3 4"},
      {"k > 0 and (b like 0x612563)", "6"},
      {"(b) like 0x61626364", "1"},
      {"substring(b, 1, 2) like 0x6162", "1"},
  };
  for (const auto& c : cases) {
    std::string keys;
    // The order by makes the joined keys comparable as one string.
    for (const Row& r : rows(std::string("select k from bin where ") + c.where + " order by k")) {
      keys += (keys.empty() ? "" : " ") + r[0].value_or("null");
    }
    EXPECT_EQ(keys, c.keys) << c.where;
  }
  // The pattern has to work in a change too, again without case folding: row 2 goes and row 1, the
  // same letters in the other case, stays.
  BatchResult removed = run(cmd_, "delete bin where b like 0x41424344");
  ASSERT_EQ(removed.sequence(), "SUCCEED(1) DONE(1) END");
}

TEST_F(TranslatorTest, DateTimeLiteralsCompareAsDates) {
  EXPECT_EQ(rows("select id from emp where hired > '2001/06/01 00:00:00:000'"), std::vector<Row>{row({"2"})});
  // A literal without a time means midnight, so it equals the value stored for bob.
  EXPECT_EQ(rows("select id from emp where hired = '2002/02/02'"), std::vector<Row>{row({"2"})});
  EXPECT_EQ(rows("select hired from emp where id = 2"), std::vector<Row>{row({"2002/02/02 00:00:00:000"})});
  // Read past the client, the value has dashes and a point before the milliseconds, while clients
  // write slashes and a colon. A literal must be brought to the stored form before it is compared,
  // or the equality above would find nothing.
  ctlibtest::QueryResult stored = ctlibtest::query(kServer, "appdb", "SELECT hired FROM emp WHERE id = 1");
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(stored.rows[0][0], std::string("2001-01-15 10:20:30.500"));
}

TEST_F(TranslatorTest, OldOuterJoinsKeepUnmatchedRows) {
  // The star stands on the side whose rows are all kept: bob and cid have no matching department
  // and get a null title.
  EXPECT_EQ(rows("select e.name, d.title from emp e, dept d where e.dept *= d.id order by e.id"),
            (std::vector<Row>{row({"ann", "sales"}), row({"bob", std::nullopt}), row({"cid", std::nullopt})}));
  // Here the star is on the right, so dept is kept whole. Departments 10 and 30 both pass the
  // extra condition, and 30 appears with a null name.
  EXPECT_EQ(rows("select dept.title, emp.name from emp, dept where emp.dept =* dept.id and dept.id > 5 order by 1"),
            (std::vector<Row>{row({"empty", std::nullopt}), row({"sales", "ann"})}));
  // As the core writes it: every operand of AND in parentheses, owner-qualified columns.
  EXPECT_EQ(rows("SELECT dbo.emp.name, dbo.dept.title FROM dbo.emp, dbo.dept WHERE (dbo.emp.dept *= dbo.dept.id) "
                 "AND ((dbo.emp.id > 1) AND (dbo.emp.id < 9)) ORDER BY 1"),
            (std::vector<Row>{row({"bob", std::nullopt}), row({"cid", std::nullopt})}));
  // An outer join needs a column on both sides; against a constant it is refused with message 102.
  EXPECT_EQ(run(cmd_, "select name from emp where dept *= 10").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(102));
}

TEST_F(TranslatorTest, OwnerAndDatabaseQualifiedNames) {
  EXPECT_EQ(rows("select dbo.emp.name from dbo.emp where dbo.emp.id = 1"), std::vector<Row>{row({"ann"})});
  EXPECT_EQ(rows("select count(*) from appdb.dbo.emp"), std::vector<Row>{row({"3"})});
  EXPECT_EQ(rows("select count(*) from appdb..emp"), std::vector<Row>{row({"3"})});
  // From here on names must resolve without help from the current database. The change goes
  // through run() because its message would fail rows().
  run(cmd_, "use master");
  inbox(conn_).take();
  EXPECT_EQ(rows("select appdb.dbo.emp.name from appdb.dbo.emp where id = 3"), std::vector<Row>{row({"cid"})});
  EXPECT_EQ(rows("select name from master.dbo.sysdatabases where name = 'appdb'"), std::vector<Row>{row({"appdb"})});
}

TEST_F(TranslatorTest, FunctionsAliasesAndGlobals) {
  // The form name = expression gives a column its heading here and is not a comparison. The
  // department of cid is null, so isnull supplies -1.
  EXPECT_EQ(rows("select who = user_name(), db = db_name(), isnull(dept, -1) from emp where id = 3"),
            std::vector<Row>{row({"dbo", "appdb", "-1"})});
  EXPECT_EQ(rows("select convert(int, '42'), convert(varchar(3), 'abcdef'), convert(datetime, '2003/03/03')"),
            std::vector<Row>{row({"42", "abc", "2003/03/03 00:00:00:000"})});
  EXPECT_EQ(rows("select char_length(name), substring(name, 2, 2), charindex('b', 'abc') from emp where id = 1"),
            std::vector<Row>{row({"3", "nn", "2"})});
  // A comparison in the select list yields 1 when it holds, which allows a check of @@spid without
  // knowing its value.
  EXPECT_EQ(rows("select @@trancount, @@servername, @@spid > 0"), std::vector<Row>{row({"0", kServer, "1"})});
  BatchResult r = run(cmd_, "select getdate()");
  ASSERT_EQ(r.rows().size(), 1u);
  // The current time cannot be predicted, so just its length is compared with that of the client's
  // date form, 23 characters.
  EXPECT_EQ(r.rows()[0][0]->size(), std::string("2001/01/15 10:20:30:500").size());
  EXPECT_EQ(run(cmd_, "select convert(int, 'abc')").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(249));
}

TEST_F(TranslatorTest, CatalogListsTablesViewsAndUsers) {
  ASSERT_EQ(run(cmd_, "create view v(a, b) AS select id, name from emp").lastRc, CS_END_RESULTS);
  // Tables and views come from two joined selects, told apart by the constants 1 and 4. The final
  // order by applies to the whole union, so the view v follows both tables.
  EXPECT_EQ(rows("SELECT dbo.sysobjects.name, owner = dbo.sysusers.name, type = 1 FROM dbo.sysobjects, dbo.sysusers "
                 "WHERE dbo.sysobjects.uid = dbo.sysusers.uid AND dbo.sysobjects.name LIKE '%' AND "
                 "dbo.sysusers.name LIKE '%' AND dbo.sysobjects.type = 'U' UNION SELECT dbo.sysobjects.name, "
                 "owner = dbo.sysusers.name, type = 4 FROM dbo.sysobjects, dbo.sysusers WHERE dbo.sysobjects.uid = "
                 "dbo.sysusers.uid AND dbo.sysobjects.type = 'V' ORDER BY 1, 2"),
            (std::vector<Row>{row({"dept", "dbo", "1"}), row({"emp", "dbo", "1"}), row({"v", "dbo", "4"})}));
  EXPECT_EQ(rows("select name from sysobjects where type = 'S' order by name"),
            (std::vector<Row>{row({"syscolumns"}), row({"syscomments"}), row({"sysindexes"}), row({"sysobjects"}),
                              row({"sysprotects"}), row({"systypes"}), row({"sysusers"})}));
  ASSERT_EQ(run(cmd_, "DROP VIEW v").lastRc, CS_END_RESULTS);
  EXPECT_EQ(rows("select count(*) from sysobjects where name = 'v'"), std::vector<Row>{row({"0"})});
  // The server's own tables stay out of reach.
  EXPECT_EQ(run(cmd_, "select * from master..ctlib_logins").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(208));
  EXPECT_EQ(run(cmd_, "attach database 'x' as y").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(102));
}

TEST_F(TranslatorTest, InsertAndDeleteWithoutIntoAndFrom) {
  // Both forms are tried, with and without a column list, and each statement reports its own
  // count.
  EXPECT_EQ(run(cmd_, "INSERT dept (id, title) VALUES (40, 'new'); INSERT dept VALUES (50, 'other')").sequence(),
            "SUCCEED(1) DONE(1) SUCCEED(1) DONE(1) END");
  EXPECT_EQ(run(cmd_, "DELETE dept WHERE id >= 40").sequence(), "SUCCEED(2) DONE(2) END");
  // The delete has removed 40 and 50, so the two departments from the setup are left. Truncate
  // reports how many rows it removed, as a delete does.
  EXPECT_EQ(run(cmd_, "truncate table dept").sequence(), "SUCCEED(2) DONE(2) END");
}

TEST_F(TranslatorTest, HashTablesBelongToTheSession) {
  ASSERT_EQ(run(cmd_, "create table #work (k int null, v money null); insert #work values (1, 2.5)").sequence(),
            "SUCCEED(-1) DONE(-1) SUCCEED(1) DONE(1) END");
  EXPECT_EQ(rows("select k, v from #work"), std::vector<Row>{row({"1", "2.5000"})});
  // A session's table is usable by name but must not be listed in the catalog of the database.
  EXPECT_EQ(rows("select count(*) from sysobjects where name = '#work'"), std::vector<Row>{row({"0"})});
  CS_CONNECTION* other = connect();
  inbox(other).take();
  // Even when named through appdb, the table is not found from a second connection.
  EXPECT_EQ(run(command(other), "select * from appdb..#work").sequence(), "FAIL DONE(-1) END");
}

TEST_F(TranslatorTest, OneByteBinaryLiteralsReadBackAsNumbers) {
  ASSERT_EQ(run(cmd_, "create table c (ch tinyint null); insert c values (0x41)").lastRc, CS_END_RESULTS);
  // Read as text, the value keeps its hex form, 41, which is not the decimal number 41.
  EXPECT_EQ(rows("select ch from c"), std::vector<Row>{row({"41"})});
  // The statement is sent by hand this time, because run() would consume the row before a variable
  // could be bound to it.
  send("select ch from c");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  CS_SMALLINT value = 0;
  CS_DATAFMT f{};
  f.datatype = CS_SMALLINT_TYPE;
  f.count = 1;
  ASSERT_EQ(ct_bind(cmd_, 1, &f, &value, nullptr, nullptr), CS_SUCCEED);
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  // Bound to a number, the same byte arrives as 0x41, which is 65.
  EXPECT_EQ(value, 0x41);
  // The results have not been read to their end, so they are cancelled to leave the connection
  // free for further commands.
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

TEST_F(TranslatorTest, DeclaredTypesSurviveAffinityAndDefaultToNotNull) {
  // The column code says nothing about null and so becomes not null; the other two allow it
  // explicitly.
  ASSERT_EQ(run(cmd_, "create table k (code varchar(8), amount money null, qty numeric(10,2) null)").lastRc,
            CS_END_RESULTS);
  ASSERT_EQ(run(cmd_, "insert into k values ('00123', 12.5, 3)").lastRc, CS_END_RESULTS);
  // Leading zeros show that code was not turned into a number on the way, and the scales show that
  // the declared types are applied: 12.5 gains four places as money, 3 gains two as numeric(10,2).
  EXPECT_EQ(rows("select code, amount, qty from k"), std::vector<Row>{row({"00123", "12.5000", "3.00"})});
  EXPECT_EQ(run(cmd_, "insert into k (amount) values (1)").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(515));
  // The declared types are kept in a table of their own. Ordered by name, its rows are amount,
  // code and qty, which is what the indexes below rely on.
  ctlibtest::QueryResult types = ctlibtest::query(kServer, "appdb",
                                                  "SELECT col, type, length, prec, scale FROM ctlib_columns "
                                                  "WHERE tbl = 'k' ORDER BY col");
  ASSERT_TRUE(types.ok);
  ASSERT_EQ(types.rows.size(), 3u);
  EXPECT_EQ(types.rows[0][1], std::string("money"));
  EXPECT_EQ(types.rows[1][1], std::string("varchar"));
  EXPECT_EQ(types.rows[1][2], std::string("8"));
  EXPECT_EQ(types.rows[2][1], std::string("numeric"));
  EXPECT_EQ(types.rows[2][3], std::string("10"));
  ASSERT_EQ(run(cmd_, "alter table k drop qty; alter table k add extra datetime null").sequence(),
            "SUCCEED(-1) DONE(-1) SUCCEED(-1) DONE(-1) END");
  // Dropping and adding columns must keep that table in step: qty is gone and extra now takes the
  // third place.
  types = ctlibtest::query(kServer, "appdb", "SELECT col, type FROM ctlib_columns WHERE tbl = 'k' ORDER BY col");
  ASSERT_EQ(types.rows.size(), 3u);
  EXPECT_EQ(types.rows[2][0], std::string("extra"));
  EXPECT_EQ(types.rows[2][1], std::string("datetime"));
}

TEST_F(TranslatorTest, MessagesQuoteNamesCutShort) {
  const std::string huge(1024 * 1024, 'n');
  // Each batch puts the huge name in a different place, since every such error builds its own
  // message: table, database, column, type, variable and quoted table.
  const std::string batches[] = {"select a from " + huge, "use " + huge, "select id from emp where " + huge + " = 1",
                                 "select convert(" + huge + ", 1)", "select @" + huge,
                                 "select a from \"" + huge + "\""};
  for (const std::string& sql : batches) {
    SCOPED_TRACE(sql.substr(0, 30));
    // An error in the statement is reported by message; the batch itself must still be read to its
    // end and not fail as a call.
    EXPECT_NE(run(cmd_, sql).lastRc, CS_FAIL);
    std::vector<Message> m = inbox(conn_).take();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_GT(m[0].number, 100);
    EXPECT_LT(m[0].text.size(), 600u) << m[0].text.substr(0, 80);
    EXPECT_NE(m[0].text.find("nnnnnnnnnn..."), std::string::npos) << m[0].number << " " << m[0].text.substr(0, 200);
  }
  // The journal and the call log, by contrast, keep what was sent.
  EXPECT_EQ(ctlibtest::journal().back().text.size(), huge.size() + 16);
}

TEST_F(TranslatorTest, LiteralsOfChangesKeepTheirValuesAndColumnNumbersTheirMeaning) {
  ASSERT_EQ(run(cmd_, "create table lit (k int, r float null, s varchar(30) null, b varbinary(4) null, "
                      "n numeric(30,2) null)").lastRc,
            CS_END_RESULTS);
  // The same statement shape twice, with every kind of literal.
  const char* inserts[] = {
      "insert lit values (1, 1.5, 'a''b', 0x00ff, 123456789012345678901234567.5)",
      "insert lit values (-2, -2e3, '', 0x, -0.25)",
      "insert lit values (3, null, 'x;y', null, null)",
  };
  for (const char* sql : inserts) EXPECT_EQ(run(cmd_, sql).sequence(), "SUCCEED(1) DONE(1) END") << sql;
  // Statements of one shape run one translation with their own literals, signs of long ones too.
  const char* sameShape[] = {
      "insert lit values (4, 4.5, 'four', 0x04, -111111111111111111111111111.25)",
      "insert lit values (5, 5.5, 'five', 0x0505, -222222222222222222222222222.75)",
      "insert lit values (6, 6.5, 'six', 0x6, 333333333333333333333333333.5)",
  };
  for (const char* sql : sameShape) EXPECT_EQ(run(cmd_, sql).sequence(), "SUCCEED(1) DONE(1) END") << sql;
  // Success of the inserts would not reveal literals swapped or carried over from an earlier
  // statement, so the stored values are compared directly. The numeric column fills its scale, so
  // .5 is read back as .50.
  ctlibtest::QueryResult stored = ctlibtest::query(kServer, "appdb", "SELECT k, r, s, b, n FROM lit ORDER BY k");
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.rows, (std::vector<Row>{row({"-2", "-2000.0", "", "", "-0.25"}),
                                           row({"1", "1.5", "a'b", "00ff", "123456789012345678901234567.50"}),
                                           row({"3", std::nullopt, "x;y", std::nullopt, std::nullopt}),
                                           row({"4", "4.5", "four", "04", "-111111111111111111111111111.25"}),
                                           row({"5", "5.5", "five", "0505", "-222222222222222222222222222.75"}),
                                           row({"6", "6.5", "six", "06", "333333333333333333333333333.50"})}));
  ASSERT_EQ(run(cmd_, "delete lit where k >= 4").sequence(), "SUCCEED(3) DONE(3) END");
  EXPECT_EQ(run(cmd_, "update lit set s = 'z' where k = 3 and s = 'x;y'").sequence(), "SUCCEED(1) DONE(1) END");
  // GROUP BY 1 names the first column, in a change as anywhere.
  EXPECT_EQ(run(cmd_, "delete lit where k in (select k from lit group by 1 having count(*) = 1 and k > 0)").sequence(),
            "SUCCEED(2) DONE(2) END");
  EXPECT_EQ(rows("select k, s from lit"), std::vector<Row>{row({"-2", ""})});
}

TEST_F(TranslatorTest, ChangesOfAShapeSeenBeforeRunWithTheirOwnLiteralsInTheirOwnPlace) {
  ASSERT_EQ(run(cmd_, "create table shp (k int, s varchar(30) null)").lastRc, CS_END_RESULTS);
  // Each text after the first of its shape runs the translation found for it; those the quick
  // scan cannot read as surely (comments, literals over lines) take the tokenizer's way.
  const std::pair<const char*, const char*> texts[] = {
      {"insert shp values (1, 'plain')", "plain"},
      {"insert shp values (2, 'it''s')", "it's"},
      {"insert shp values (3, 'two''''quotes')", "two''quotes"},
      {"insert shp values (4, 'line\nbreak')", "line\nbreak"},
      {"insert  shp values (5, 'spaced')", "spaced"},
      {"insert shp values (6, 'noted') -- 'not this'", "noted"},
      {"insert shp values (7, '/* kept */')", "/* kept */"},
      {"insert shp values (8, '-- kept')", "-- kept"},
      {"insert shp values (9, 'go')", "go"},
      {"insert shp values (10, 'semi;colon')", "semi;colon"},
  };
  std::vector<Row> expected;
  for (const auto& t : texts) {
    EXPECT_EQ(run(cmd_, t.first).sequence(), "SUCCEED(1) DONE(1) END") << t.first;
    expected.push_back(row({std::to_string(expected.size() + 1), std::string(t.second)}));
  }
  ctlibtest::QueryResult stored = ctlibtest::query(kServer, "appdb", "SELECT k, s FROM shp ORDER BY k");
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.rows, expected);
  // A failure names the line of the statement's own text, each time.
  for (const char* text : {"\n\ninsert nosuch values (1)", "\n\ninsert nosuch values (2)", "\ninsert nosuch values (3)"}) {
    EXPECT_EQ(run(cmd_, text).sequence(), "FAIL DONE(-1) END") << text;
    std::vector<Message> m = inbox(conn_).take();
    ASSERT_EQ(m.size(), 1u) << text;
    EXPECT_EQ(m[0].number, 208) << text;
    EXPECT_EQ(m[0].line, text[1] == '\n' ? 3 : 2) << text;
  }
  // A shape known in one database is not taken for the same text in another.
  ASSERT_EQ(run(cmd_, "use master").lastRc, CS_END_RESULTS);
  inbox(conn_).take();
  // The table exists in appdb alone, so this must fail although the same shape has just succeeded
  // there.
  EXPECT_EQ(run(cmd_, "insert shp values (11, 'elsewhere')").sequence(), "FAIL DONE(-1) END");
  inbox(conn_).take();
  ASSERT_EQ(run(cmd_, "use appdb").lastRc, CS_END_RESULTS);
  inbox(conn_).take();
  EXPECT_EQ(run(cmd_, "insert shp values (12, 'back')").sequence(), "SUCCEED(1) DONE(1) END");
  // Ten rows from the list and the one added after the return make 11; the attempt from master has
  // left nothing behind.
  EXPECT_EQ(rows("select count(*) from shp"), std::vector<Row>{row({"11"})});
}

}  // namespace
}  // namespace ctlibtests
