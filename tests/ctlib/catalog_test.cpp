// The catalog: syscolumns, systypes, syscomments, syslogins beside sysobjects and sysusers, true
// to each database's schema after every DDL statement, with stable ids; the look-ups the Sybase
// library sends, as the core writes them; qualified names; the server's version answers.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Builds on one table, every, which has 18 columns of different types. The tests read its
// description from the catalog with ordinary selects and compare whole rows, so a change to the
// table changes many expected values.
class CatalogTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    addOtherUser();
    ASSERT_EQ(run(cmd_,
                  "create table every (c char(5) not null, vc varchar(30) null, i int null, si smallint null, "
                  "ti tinyint null, b bit not null, r real null, f float null, n numeric(10,2) null, "
                  "d decimal(12,3) null, m money null, sm smallmoney null, dt datetime null, sdt smalldatetime null, "
                  "tx text null, im image null, bi binary(8) null, vb varbinary(20) null)")
                  .lastRc,
              CS_END_RESULTS);
    // rows() counts any waiting message as a failure, so those of the set-up are removed first.
    inbox(conn_).take();
  }

  // Fails the test if the query told anything, so a statement with a message of its own, such as
  // "use master", needs its inbox emptied before the next call. The inbox read is that of conn_,
  // and so cmd should be a command of that connection.
  std::vector<Row> rows(CS_COMMAND* cmd, const std::string& sql) {
    BatchResult r = run(cmd, sql);
    EXPECT_EQ(r.lastRc, CS_END_RESULTS) << sql;
    for (const Message& m : inbox(conn_).take()) ADD_FAILURE() << sql << ": " << m.number << " " << m.text;
    return r.rows();
  }
  std::vector<Row> rows(const std::string& sql) { return rows(cmd_, sql); }

  // The schema look-up of a table, as the core writes the library's selector (its FROM list names
  // the tables its terms use): `db` prefixes the local catalog tables, `owner` names the owner
  // (empty: the login's own user).
  static std::string schemaLookUp(const std::string& table, const std::string& owner, const std::string& db = "") {
    // An empty db gives "dbo.syscolumns", looked up in the current database; "appdb" gives
    // "appdb.dbo.syscolumns", which works from any database.
    const std::string p = db.empty() ? "dbo." : db + ".dbo.";
    // Without an owner, the sysusers row is tied to the login whose name equals user_name(). A
    // database owner's user is dbo and no login has that name, so this form finds nothing for it.
    const std::string ownerTerm =
        owner.empty() ? "(master.dbo.syslogins.suid = " + p + "sysusers.suid) AND (master.dbo.syslogins.name = user_name())"
                      : "(" + p + "sysusers.name = '" + owner + "')";
    // The old outer join *= keeps a column even if its usertype has no systypes row. syslogins is
    // listed only when the owner term uses it; joined without a condition it would repeat every
    // column once per login.
    return "SELECT " + p + "syscolumns.name, " + p + "systypes.type, " + p + "syscolumns.length, " + p +
           "syscolumns.status, " + p + "syscolumns.prec, " + p + "syscolumns.scale, " + p + "sysobjects.type FROM " +
           p + "syscolumns, " + p + "systypes, " + p + "sysobjects, " + p + "sysusers" +
           (owner.empty() ? ", master.dbo.syslogins" : "") + " WHERE (" +
           p + "syscolumns.id = " + p + "sysobjects.id) AND ((" + p + "sysusers.uid = " + p + "sysobjects.uid) AND ((" +
           p + "sysobjects.name = '" + table + "') AND ((" + p + "sysobjects.type IN ('U', 'S', 'V')) AND ((" + p +
           "syscolumns.usertype *= " + p + "systypes.usertype) AND (" + ownerTerm + "))))) ORDER BY " + p +
           "syscolumns.colid";
  }
};

TEST_F(CatalogTest, TheSchemaLookUpGivesEveryColumnWithItsTypeLengthNullsAndPrecision) {
  // The login is the database's owner: its user is dbo, so the look-up by its own user finds
  // nothing and the one by dbo finds the table.
  EXPECT_EQ(rows(schemaLookUp("every", "")), std::vector<Row>{});
  // In colid order, which is the order of the create statement. Status is 8 for a column that
  // allows nulls and 0 for c and b, which do not. Only n and d have precision and scale, and tx
  // and im show 16, the length of a text pointer, not of the data.
  const std::vector<Row> expected = {
      Row{"c", "47", "5", "0", std::nullopt, std::nullopt, "U"},
      Row{"vc", "39", "30", "8", std::nullopt, std::nullopt, "U"},
      Row{"i", "56", "4", "8", std::nullopt, std::nullopt, "U"},
      Row{"si", "52", "2", "8", std::nullopt, std::nullopt, "U"},
      Row{"ti", "48", "1", "8", std::nullopt, std::nullopt, "U"},
      Row{"b", "50", "1", "0", std::nullopt, std::nullopt, "U"},
      Row{"r", "59", "4", "8", std::nullopt, std::nullopt, "U"},
      Row{"f", "62", "8", "8", std::nullopt, std::nullopt, "U"},
      Row{"n", "63", "6", "8", "10", "2", "U"},
      Row{"d", "55", "6", "8", "12", "3", "U"},
      Row{"m", "60", "8", "8", std::nullopt, std::nullopt, "U"},
      Row{"sm", "122", "4", "8", std::nullopt, std::nullopt, "U"},
      Row{"dt", "61", "8", "8", std::nullopt, std::nullopt, "U"},
      Row{"sdt", "58", "4", "8", std::nullopt, std::nullopt, "U"},
      Row{"tx", "35", "16", "8", std::nullopt, std::nullopt, "U"},
      Row{"im", "34", "16", "8", std::nullopt, std::nullopt, "U"},
      Row{"bi", "45", "8", "8", std::nullopt, std::nullopt, "U"},
      Row{"vb", "37", "20", "8", std::nullopt, std::nullopt, "U"},
  };
  EXPECT_EQ(rows(schemaLookUp("every", "dbo")), expected);
  // Named by database, from another one: the same rows.
  ASSERT_EQ(run(cmd_, "use master").lastRc, CS_END_RESULTS);
  // The message of "use master" would otherwise be reported by rows().
  inbox(conn_).take();
  EXPECT_EQ(rows(schemaLookUp("every", "dbo", "appdb")), expected);
}

// One table is made by bob, the other for him by the database owner. Both must belong to bob, so
// his look-ups find them with no owner given and with "bob", but not with "dbo".
TEST_F(CatalogTest, EachLoginFindsItsOwnTablesAndOthersByOwner) {
  CS_CONNECTION* bob = connect(kOtherUser, kOtherPassword);
  ASSERT_NE(bob, nullptr);
  CS_COMMAND* cmd = command(bob);
  EXPECT_EQ(run(cmd, "create table mine (a int)").sequence(), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(run(cmd_, "create table bob.given (a int)").sequence(), "SUCCEED(-1) DONE(-1) END");
  inbox(bob).take();
  for (const char* table : {"mine", "given"}) {
    SCOPED_TRACE(table);
    // Goes through run and not rows(), because the command belongs to bob's connection.
    const std::vector<Row> found = run(cmd, schemaLookUp(table, "")).rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][0], std::string("a"));
    EXPECT_EQ(run(cmd, schemaLookUp(table, "bob")).rows().size(), 1u);
    EXPECT_EQ(run(cmd, schemaLookUp(table, "dbo")).rows().size(), 0u);
  }
  const std::vector<Row> owners = {Row{"every", "dbo"}, Row{"given", "bob"}, Row{"mine", "bob"}};
  EXPECT_EQ(rows("select o.name, u.name from sysobjects o, sysusers u where o.uid = u.uid and o.type = 'U' order by 1"),
            owners);
  const std::vector<Row> logins = {Row{"sa", "1"}, Row{"alice", "2"}, Row{"bob", "3"}};
  EXPECT_EQ(rows("select name, suid from master.dbo.syslogins order by suid"), logins);
  // No login shows a password in the catalog, neither clear nor encoded.
  EXPECT_EQ(rows("select count(*) from master..syslogins where password is not null"), (std::vector<Row>{Row{"0"}}));
}

TEST_F(CatalogTest, TheCatalogStaysTrueAfterEveryStatementWithStableIds) {
  ASSERT_EQ(run(cmd_, "create table other (k int)").lastRc, CS_END_RESULTS);
  // Ordered by name, so ids[0] is every and ids[1] is other; the checks after the drop rely on
  // that.
  const std::vector<Row> ids = rows("select name, id from sysobjects where name in ('every', 'other') order by name");
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_EQ(run(cmd_, "alter table every add extra varchar(3) null").sequence(), "SUCCEED(-1) DONE(-1) END");
  // The added column comes after the 18 of the create statement, so it gets colid 19, with the
  // length 3 of varchar(3) and status 8 for null allowed.
  EXPECT_EQ(rows("select colid, length, status from syscolumns c, sysobjects o where c.id = o.id and o.name = 'every' "
                 "and c.name = 'extra'"),
            (std::vector<Row>{Row{"19", "3", "8"}}));
  // The index, the grant and the view give the catalog further rows to clean up when the table
  // goes.
  ASSERT_EQ(run(cmd_, "create index ox on other (k); grant select on other to bob; create view ov as select k from other")
                .lastRc,
            CS_END_RESULTS);
  ASSERT_EQ(run(cmd_, "drop view ov; drop table other").lastRc, CS_END_RESULTS);
  // every still has the id it had before it was altered and before the other objects came and
  // went.
  EXPECT_EQ(rows("select name, id from sysobjects where name in ('every', 'other') order by name"),
            std::vector<Row>{ids[0]});
  // The id noted before the drop. The table has no sysobjects row any more, so a join could not
  // find leftovers under it.
  const std::string id = *ids[1][1];
  for (const char* table : {"syscolumns", "sysindexes", "sysprotects", "syscomments"}) {
    EXPECT_EQ(rows(std::string("select count(*) from ") + table + " where id = " + id), (std::vector<Row>{Row{"0"}}))
        << table;
  }
  // Every column of every table has its syscolumns row, the catalog's own included.
  EXPECT_EQ(rows("select count(*) from syscolumns c, sysobjects o where c.id = o.id and o.name = 'every'"),
            (std::vector<Row>{Row{"19"}}));
  EXPECT_EQ(rows("select count(*) from syscolumns c, sysobjects o where c.id = o.id and o.name = 'syscolumns'"),
            (std::vector<Row>{Row{"14"}}));
  // And no row is written by SQL.
  EXPECT_EQ(run(cmd_, "delete syscolumns").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(229));
}

TEST_F(CatalogTest, CharValuesArePaddedAsARealServerSendsThemWhenAskedTo) {
  ASSERT_EQ(run(cmd_, "create view pv as select c from every; insert every (c, b) values ('ab', 0)").lastRc,
            CS_END_RESULTS);
  // The setting belongs to the server by name and takes effect on the connection already open.
  ctlibtest::setCharPadding(kServer, true);
  // The type column is two characters wide, so "V" arrives as "V ". In the same way "ab" in a
  // char(5) arrives with three blanks, while the null vc stays null.
  EXPECT_EQ(rows("select type from sysobjects where name = 'pv'"), (std::vector<Row>{Row{"V "}}));
  EXPECT_EQ(rows("select c, vc from every"), (std::vector<Row>{Row{"ab   ", std::nullopt}}));
  // What is stored, and what compares, stays as it is.
  EXPECT_EQ(rows("select count(*) from sysobjects where type = 'V'"), (std::vector<Row>{Row{"1"}}));
  // Turned off again, the same query gives the bare value: the padding was added on the way out
  // and not stored.
  ctlibtest::setCharPadding(kServer, false);
  EXPECT_EQ(rows("select type from sysobjects where name = 'pv'"), (std::vector<Row>{Row{"V"}}));
}

TEST_F(CatalogTest, SystypesHoldsEveryBaseTypeForTheOuterJoin) {
  const std::vector<Row> types = rows("select name, usertype, type from systypes order by usertype");
  ASSERT_GE(types.size(), 18u);
  EXPECT_EQ(types[0], (Row{"char", "1", "47"}));
  // The row describes the type at its defaults and limits: precision 18 and scale 0 when none are
  // given, and 17 as its greatest length.
  EXPECT_EQ(rows("select type, length, prec, scale from systypes where name = 'numeric'"),
            (std::vector<Row>{Row{"63", "17", "18", "0"}}));
  // Every column's usertype has its systypes row.
  EXPECT_EQ(rows("select count(*) from syscolumns c where not exists (select 1 from systypes t where "
                 "t.usertype = c.usertype)"),
            (std::vector<Row>{Row{"0"}}));
}

// Each view column is described from its expression: vc and m keep the type of their column,
// max(n) keeps numeric(10,2), and count(*) and i / 2 are plain integers. n * 2 widens to
// numeric(20,2), the 10 digits of n plus 10 for the integer, with the length growing from 6 to 10.
TEST_F(CatalogTest, ViewsAreDescribedByWhatTheyRead) {
  ASSERT_EQ(run(cmd_, "create view ev(name, money, total, biggest, many, half) as select vc, m, n * 2, max(n), "
                      "count(*), i / 2 from every group by vc, m, n, i")
                .sequence(),
            "SUCCEED(-1) DONE(-1) END");
  const std::vector<Row> columns = {Row{"name", "2", "30", std::nullopt, std::nullopt},
                                    Row{"money", "11", "8", std::nullopt, std::nullopt},
                                    Row{"total", "10", "10", "20", "2"},
                                    Row{"biggest", "10", "6", "10", "2"},
                                    Row{"many", "7", "4", std::nullopt, std::nullopt},
                                    Row{"half", "7", "4", std::nullopt, std::nullopt}};
  EXPECT_EQ(rows("select c.name, c.usertype, c.length, c.prec, c.scale from syscolumns c, sysobjects o where "
                 "c.id = o.id and o.name = 'ev' and o.type = 'V' order by c.colid"),
            columns);
  // The statement is kept word for word, in one syscomments row for a text of this length.
  EXPECT_EQ(rows("select text from syscomments c, sysobjects o where c.id = o.id and o.name = 'ev'"),
            (std::vector<Row>{Row{"create view ev(name, money, total, biggest, many, half) as select vc, m, n * 2, "
                                  "max(n), count(*), i / 2 from every group by vc, m, n, i"}}));
  EXPECT_EQ(rows(schemaLookUp("ev", "dbo")).size(), 6u);
  ASSERT_EQ(run(cmd_, "drop view ev").lastRc, CS_END_RESULTS);
  // ev was the only object with a text, so the whole table must be empty after the drop.
  EXPECT_EQ(rows("select count(*) from syscomments"), (std::vector<Row>{Row{"0"}}));
}

TEST_F(CatalogTest, NamesOfTwoToFourPartsAndThisServersOwn) {
  ASSERT_EQ(run(cmd_, "insert every (c, b, i) values ('x', 1, 7)").lastRc, CS_END_RESULTS);
  // From another database, so that a name whose database part was ignored would not find the
  // table.
  ASSERT_EQ(run(cmd_, "use master").lastRc, CS_END_RESULTS);
  inbox(conn_).take();
  // The two dots leave out the owner, and the four-part form starts with this server's own name.
  // All three must reach the same row.
  for (const char* name : {"appdb.dbo.every", "appdb..every", "TESTSRV.appdb.dbo.every"}) {
    EXPECT_EQ(rows(std::string("select i from ") + name), (std::vector<Row>{Row{"7"}})) << name;
  }
  EXPECT_EQ(rows("select appdb.dbo.every.i from appdb.dbo.every"), (std::vector<Row>{Row{"7"}}));
  EXPECT_EQ(rows("select TESTSRV.appdb.dbo.every.i from TESTSRV.appdb.dbo.every"), (std::vector<Row>{Row{"7"}}));
  // A four-part name with another server's name is refused and not looked up locally as if the
  // first part were absent.
  EXPECT_EQ(run(cmd_, "select i from OTHERSRV.appdb.dbo.every").sequence(), "FAIL DONE(-1) END");
  EXPECT_TRUE(inbox(conn_).has(102));
}

// The level is changed on the server while conn_ stays open. The connection's property and the
// text of @@version must both follow, so the two cannot disagree.
TEST_F(CatalogTest, TheServersVersionFollowsItsProtocolLevel) {
  struct Case {
    CS_INT tds;
    const char* level;
  } cases[] = {{CS_TDS_50, "TDS 5.0/"}, {CS_TDS_46, "TDS 4.6/"}, {CS_TDS_42, "TDS 4.2/"}, {CS_TDS_40, "TDS 4.0/"}};
  for (const Case& c : cases) {
    ctlibtest::setTdsVersion(kServer, c.tds);
    CS_INT version = 0;
    ASSERT_EQ(ct_con_props(conn_, CS_GET, CS_TDS_VERSION, &version, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(version, c.tds);
    const std::optional<std::string> text = scalar(cmd_, "select @@version");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(c.level), std::string::npos) << *text;
  }
  // Puts the level back to TDS 5.0 after the loop, which ends on 4.0.
  ctlibtest::setTdsVersion(kServer, CS_TDS_50);
}

// Two rows with a negative and a positive numeric, so that min, max, sum and avg all give
// different values.
class DescribeTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table x (n numeric(10,2) null, m money null, i int null, f float null, s varchar(8) null);"
                  "insert x values (12.30, 1.5, 3, 0.5, 'a'); insert x values (-0.25, 2.25, 4, 1.5, 'bcd')")
                  .lastRc,
              CS_END_RESULTS);
    inbox(conn_).take();
  }
};

TEST_F(DescribeTest, ExpressionsOverExactNumericsAreDescribedAsTheServerDoes) {
  // Type and value expected for each expression. Adding an integer to numeric(10,2) gives
  // precision 13: scale 2, plus 10 whole digits for the integer, plus 1 for the carry. sum and avg
  // go to 38, and avg(n) is 12.05 / 2 = 6.025, rounded to 6.03.
  struct Case {
    const char* expression;
    CS_INT datatype;
    CS_INT precision;
    CS_INT scale;
    const char* value;  // as CS_CHAR
  } cases[] = {
      {"min(n)", CS_NUMERIC_TYPE, 10, 2, "-0.25"},
      {"max(n)", CS_NUMERIC_TYPE, 10, 2, "12.30"},
      {"sum(n)", CS_NUMERIC_TYPE, 38, 2, "12.05"},
      {"avg(n)", CS_NUMERIC_TYPE, 38, 2, "6.03"},
      {"max(n) + 1", CS_NUMERIC_TYPE, 13, 2, "13.30"},
      {"max(n) * 2", CS_NUMERIC_TYPE, 20, 2, "24.60"},
      {"max(m)", CS_MONEY_TYPE, 0, 0, "2.2500"},
      {"sum(m)", CS_MONEY_TYPE, 0, 0, "3.7500"},
      {"sum(i)", CS_INT_TYPE, 0, 0, "7"},
      {"max(i) - 1", CS_INT_TYPE, 0, 0, "3"},
      {"count(*)", CS_INT_TYPE, 0, 0, "2"},
      {"max(f) + 1", CS_FLOAT_TYPE, 0, 0, "2.5"},
      {"max(s)", CS_CHAR_TYPE, 0, 0, "bcd"},
      {"min(n) + max(i)", CS_NUMERIC_TYPE, 13, 2, "3.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::string sql = std::string("select ") + c.expression + " from x";
    // Sent call by call and not through run, because ct_describe has to come while the command
    // stands on the row result.
    ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
    CS_INT type = 0;
    ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
    ASSERT_EQ(type, CS_ROW_RESULT);
    CS_DATAFMT described;
    ASSERT_EQ(ct_describe(cmd_, 1, &described), CS_SUCCEED);
    EXPECT_EQ(described.datatype, c.datatype);
    // Only numerics have their precision and scale compared; the zeros in the other cases are
    // fillers.
    if (c.datatype == CS_NUMERIC_TYPE) {
      EXPECT_EQ(described.precision, c.precision);
      EXPECT_EQ(described.scale, c.scale);
    }
    // An expression without an alias has no column name, so its length must be 0.
    EXPECT_EQ(described.namelen, 0);
    char text[64] = {};
    CS_DATAFMT f = makeFormat(CS_CHAR_TYPE, sizeof text, 1, CS_FMT_NULLTERM);
    // The value is read as characters whatever the column's type, so one buffer serves all cases
    // and the conversion is checked too; money comes out with four decimals.
    ASSERT_EQ(ct_bind(cmd_, 1, &f, text, nullptr, nullptr), CS_SUCCEED);
    ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(std::string(text), c.value);
    // The end of the rows and the closing results are still unread; without the cancel the next
    // round could not start its command on cmd_.
    ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  }
  // Named by an alias, the type stays.
  ASSERT_EQ(run(cmd_, "select biggest = max(n) from x").rows(), (std::vector<Row>{Row{"12.30"}}));
  // Describing, converting and cancelling must not have told the connection anything since the
  // set-up emptied its inbox.
  EXPECT_EQ(inbox(conn_).take().size(), 0u);
}

}  // namespace
}  // namespace ctlibtests
