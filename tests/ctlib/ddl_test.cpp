// DDL as the Sybase library sends it: indexes named within their tables, ALTER TABLE ADD keeping
// the storage rules, DROP TABLE and DROP VIEW, and GRANT and REVOKE checked and recorded.
#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Each test works on the same small schema: t holds (1, 'one') and (2, 'two'), and u is empty.
// Tests change it through statement(), which reports success and failure alike as one string, and
// look at the outcome through rows(), which treats a message as a failure.
class DdlTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    addOtherUser();
    ASSERT_EQ(run(cmd_, "create table t (a int, b varchar(10) null); create table u (a int); "
                        "insert t values (1, 'one'); insert t values (2, 'two')")
                  .lastRc,
              CS_END_RESULTS);
    // Drained so that messages from logging in and building the schema are not counted against the
    // first statement of a test.
    inbox(conn_).take();
  }
  // The walk of a statement and the numbers of its messages: "SUCCEED(-1) DONE(-1) END" or
  // "FAIL DONE(-1) END 1902".
  std::string statement(const std::string& sql) {
    // The batch has to run before the inbox is emptied, since the numbers appended below are the
    // messages it raised. A refused statement therefore ends in its number, and a quiet one ends
    // in END.
    std::string out = run(cmd_, sql).sequence();
    for (const Message& m : inbox(conn_).take()) out += " " + std::to_string(m.number);
    return out;
  }
  std::vector<Row> rows(const std::string& sql) {
    BatchResult r = run(cmd_, sql);
    // A message fails the test but does not stop it, so the rows are still compared and both
    // problems show in one run.
    for (const Message& m : inbox(conn_).take()) ADD_FAILURE() << sql << ": " << m.number << " " << m.text;
    return r.rows();
  }
  // DDL reports no row count, hence -1 in both places; an insert of one row gives SUCCEED(1)
  // DONE(1) instead.
  static constexpr const char* kOk = "SUCCEED(-1) DONE(-1) END";
};

TEST_F(DdlTest, IndexesAreNamedWithinTheirTablesAndRecorded) {
  EXPECT_EQ(statement("CREATE UNIQUE CLUSTERED INDEX ix ON t(a,b)"), kOk);
  EXPECT_EQ(statement("CREATE INDEX ix ON u(a)"), kOk);
  EXPECT_EQ(statement("CREATE NONCLUSTERED INDEX iy ON t(b)"), kOk);
  // ix is already the clustered index of t, and a table can have just one. The refused iz must
  // also be missing from the listing below.
  EXPECT_EQ(statement("CREATE CLUSTERED INDEX iz ON t(b)"), "FAIL DONE(-1) END 1902");
  // The clustered index gets indid 1 and the others start at 2, even on u, which has no clustered
  // index. keycnt counts the key columns, so ix on (a, b) has 2.
  EXPECT_EQ(rows("select o.name, i.name, i.indid, i.status, i.keycnt from sysindexes i, sysobjects o where "
                 "i.id = o.id order by 1, 3"),
            (std::vector<Row>{Row{"t", "ix", "1", "18", "2"}, Row{"t", "iy", "2", "0", "1"}, Row{"u", "ix", "2", "0", "1"}}));
  // The unique index holds.
  EXPECT_EQ(statement("insert t values (1, 'one')"), "FAIL DONE(-1) END 2601");
  EXPECT_EQ(statement("DROP INDEX t.ix"), kOk);
  // The row refused a moment ago now goes in, which shows that the uniqueness went away with the
  // index and not just its catalog row.
  EXPECT_EQ(statement("insert t values (1, 'one')"), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(statement("DROP INDEX t.ix"), "FAIL DONE(-1) END 3701");
  // A full name has four parts: database, owner, table and index. The ix of u survived the drop of
  // t.ix, so this finds it.
  EXPECT_EQ(statement("DROP INDEX appdb.dbo.u.ix"), kOk);
  EXPECT_EQ(rows("select name from sysindexes"), (std::vector<Row>{Row{"iy"}}));
  // The engine's own names stay its own.
  ctlibtest::QueryResult engine =
      ctlibtest::query(kServer, "appdb", "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 't'");
  ASSERT_TRUE(engine.ok) << engine.error;
  // SQLite wants index names unique in the whole database, so the table name is put in front; that
  // lets t and u both have an ix. Clients still see plain iy in sysindexes.
  EXPECT_EQ(engine.rows, (std::vector<Row>{Row{"t.iy"}}));
  // Dropping the table drops its indexes and their rows.
  EXPECT_EQ(statement("DROP TABLE t"), kOk);
  // iy on t was the last index left, so the count falls to zero.
  EXPECT_EQ(rows("select count(*) from sysindexes"), (std::vector<Row>{Row{"0"}}));
  EXPECT_EQ(statement("DROP TABLE t"), "FAIL DONE(-1) END 3701");
}

TEST_F(DdlTest, AddedColumnsKeepTheServersStorageRules) {
  EXPECT_EQ(statement("ALTER TABLE t ADD c varchar(3) NULL "), kOk);
  EXPECT_EQ(statement("ALTER TABLE t ADD n numeric(5,2) NULL "), kOk);
  EXPECT_EQ(statement("ALTER TABLE t ADD d datetime NULL "), kOk);
  // Each value needs work before it fits its column: the text is cut to 3 characters, 1.235 rounds
  // to 1.24, and the date is rewritten in one fixed form with milliseconds.
  EXPECT_EQ(statement("update t set c = 'abcdef', n = 1.235, d = '2001/02/03' where a = 1"), "SUCCEED(1) DONE(1) END");
  ctlibtest::QueryResult stored = ctlibtest::query(kServer, "appdb", "SELECT c, n, d FROM t WHERE a = 1");
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.rows, (std::vector<Row>{Row{"abc", "1.24", "2001-02-03 00:00:00.000"}}));
  // numeric(5,2) leaves three digits before the point, so 999.99 is the largest value and 1000 is
  // refused rather than cut.
  EXPECT_EQ(statement("update t set n = 1000 where a = 1"), "FAIL DONE(-1) END 3606");
  // A column that allows no nulls needs a default.
  EXPECT_EQ(statement("ALTER TABLE t ADD e int NOT NULL "), "FAIL DONE(-1) END 4997");
  EXPECT_EQ(statement("ALTER TABLE t ADD e int DEFAULT 5 NOT NULL "), kOk);
  // The default fills the rows that were there before the column, one 5 for each of the two.
  EXPECT_EQ(rows("select e from t order by a"), (std::vector<Row>{Row{"5"}, Row{"5"}}));
}

TEST_F(DdlTest, GrantsAndRevokesAreCheckedAndRecorded) {
  EXPECT_EQ(statement("GRANT SELECT ON t TO bob"), kOk);
  // Two actions for two grantees make four rows. The column grant to bob is kept beside his
  // earlier grant on the whole table and does not replace it.
  EXPECT_EQ(statement("GRANT SELECT, UPDATE ON t (a, b) TO bob, public"), kOk);
  // ALL is recorded as one row per action, five for a table, so a single action can be revoked
  // later.
  EXPECT_EQ(statement("GRANT ALL ON u TO public"), kOk);
  const std::vector<Row> granted = {
      Row{"t", "bob", "193", "1", std::nullopt},  Row{"t", "bob", "193", "1", "a,b"},
      Row{"t", "bob", "197", "1", "a,b"},         Row{"t", "public", "193", "1", "a,b"},
      Row{"t", "public", "197", "1", "a,b"},      Row{"u", "public", "151", "1", std::nullopt},
      Row{"u", "public", "193", "1", std::nullopt}, Row{"u", "public", "195", "1", std::nullopt},
      Row{"u", "public", "196", "1", std::nullopt}, Row{"u", "public", "197", "1", std::nullopt},
  };
  // Kept in a variable because the same listing is compared again after the refused grants. A null
  // column list means the whole table and sorts ahead of "a,b".
  const std::string listing =
      "select o.name, u.name, p.action, p.protecttype, p.columns from sysprotects p, sysobjects o, sysusers u "
      "where p.id = o.id and p.uid = u.uid order by 1, 2, 3, 5";
  EXPECT_EQ(rows(listing), granted);
  // Checked against the object and the grantee, and nothing recorded when refused.
  EXPECT_EQ(statement("GRANT SELECT ON nosuch TO bob"), "FAIL DONE(-1) END 208");
  EXPECT_EQ(statement("GRANT SELECT ON t TO nobody"), "FAIL DONE(-1) END 4604");
  EXPECT_EQ(statement("GRANT EXECUTE ON t TO bob"), "FAIL DONE(-1) END 4617");
  // The column exists, but INSERT cannot be granted by column, so this gets the same number as
  // EXECUTE on a table.
  EXPECT_EQ(statement("GRANT INSERT ON t (a) TO bob"), "FAIL DONE(-1) END 4617");
  EXPECT_EQ(statement("GRANT SELECT ON t (nosuch) TO bob"), "FAIL DONE(-1) END 207");
  EXPECT_EQ(statement("GRANT SELECT ON t TO"), "FAIL DONE(-1) END 102");
  EXPECT_EQ(statement("GRANT DROP ON t TO bob"), "FAIL DONE(-1) END 102");
  EXPECT_EQ(rows(listing), granted);
  // Revoking the whole removes the grants; revoking columns of a whole grant records that.
  EXPECT_EQ(statement("REVOKE SELECT ON t FROM bob"), kOk);
  EXPECT_EQ(statement("REVOKE UPDATE ON t (a, b) FROM public"), kOk);
  // The grant on the whole of u stays with protecttype 1, and a second row with protecttype 2
  // takes column a out of it.
  EXPECT_EQ(statement("REVOKE SELECT ON u (a) FROM public"), kOk);
  // AND binds tighter than OR, so the join conditions are repeated in both branches; without them
  // the second would pair u with unrelated users and grants. It also narrows u to action 193 to
  // keep the list short.
  EXPECT_EQ(rows("select o.name, u.name, p.action, p.protecttype, p.columns from sysprotects p, sysobjects o, "
                 "sysusers u where p.id = o.id and p.uid = u.uid and o.name = 't' or (o.name = 'u' and p.action = 193 "
                 "and p.id = o.id and p.uid = u.uid) order by 1, 2, 3, 4"),
            (std::vector<Row>{Row{"t", "bob", "197", "1", "a,b"}, Row{"t", "public", "193", "1", "a,b"},
                              Row{"u", "public", "193", "1", std::nullopt}, Row{"u", "public", "193", "2", "a"}}));
}

TEST_F(DdlTest, ViewsAndTablesComeAndGo) {
  // The names in brackets replace a and b, and the condition leaves just the second row of t.
  EXPECT_EQ(statement("CREATE VIEW v(x, y) AS select a, b from t where a > 1"), kOk);
  EXPECT_EQ(rows("select x, y from v"), (std::vector<Row>{Row{"2", "two"}}));
  EXPECT_EQ(rows("select type from sysobjects where name = 'v'"), (std::vector<Row>{Row{"V"}}));
  EXPECT_EQ(statement("DROP VIEW v"), kOk);
  EXPECT_EQ(statement("DROP VIEW v"), "FAIL DONE(-1) END 3701");
  EXPECT_EQ(statement("create table bob.owned (k int)"), kOk);
  // The owner prefix decides the uid that is recorded, so the table belongs to bob although
  // another session user may have created it.
  EXPECT_EQ(rows("select u.name from sysobjects o, sysusers u where o.uid = u.uid and o.name = 'owned'"),
            (std::vector<Row>{Row{"bob"}}));
  EXPECT_EQ(statement("drop table bob.owned"), kOk);
  EXPECT_EQ(rows("select count(*) from sysobjects where name = 'owned'"), (std::vector<Row>{Row{"0"}}));
}

}  // namespace
}  // namespace ctlibtests
