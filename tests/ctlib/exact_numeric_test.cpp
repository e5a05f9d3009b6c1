// Exact numerics: numeric(p,s), decimal(p,s), money and smallmoney keep every digit, round to
// their scale half away from zero, refuse values beyond their precision or range (3606, and so
// never store them), and compare, sort and index by value; integers keep their ranges. Read
// back through every datatype the library binds.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// The table n has a column for each exact type, and the tested columns accept nulls, so a case can
// insert k and one column and leave the rest empty. Tests compare two views of a value: stored()
// reads the database directly, and fetched() goes through the client library. A fault in storage
// can thus be told from one in conversion.
class ExactNumericTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table n (k int, a numeric(38,2) null, b numeric(38,0) null, c numeric(30,10) null, "
                  "p numeric(5,2) null, z numeric(5,0) null, m money null, sm smallmoney null, d decimal(10,4) null, "
                  "i int null, si smallint null, ti tinyint null)")
                  .lastRc,
              CS_END_RESULTS);
  }
  // Runs a statement; its message numbers (none when it worked).
  std::vector<CS_INT> statement(const std::string& sql) {
    run(cmd_, sql);
    std::vector<CS_INT> numbers;
    for (const Message& m : inbox(conn_).take()) numbers.push_back(m.number);
    return numbers;
  }
  // One column of a query as ct_fetch writes it into CS_CHAR.
  std::vector<std::optional<std::string>> fetched(const std::string& sql) {
    BatchResult result = run(cmd_, sql);
    std::vector<std::optional<std::string>> out;
    for (const Message& m : inbox(conn_).take()) ADD_FAILURE() << sql << ": " << m.number << " " << m.text;
    // A query that fails has no row result. Returning an empty column here makes the caller's
    // comparison fail instead of reading a first step that may not exist.
    if (result.steps.empty() || result.steps[0].type != CS_ROW_RESULT) return out;
    for (const Row& r : result.rows()) out.push_back(r.at(0));
    return out;
  }
  // One column as the database file holds it.
  std::vector<std::optional<std::string>> stored(const std::string& sql) {
    ctlibtest::QueryResult r = ctlibtest::query(kServer, "appdb", sql);
    EXPECT_TRUE(r.ok) << r.error;
    std::vector<std::optional<std::string>> out;
    for (const auto& row : r.rows) out.push_back(row.at(0));
    return out;
  }
  using Column = std::vector<std::optional<std::string>>;
};

TEST_F(ExactNumericTest, EveryDigitIsKeptAndReadBack) {
  // The literal is pasted into the SQL as it stands, so the quoted one tests conversion from text.
  // kept differs from it where the scale adds zeros, as 1 becomes 1.0000000000 in c. The money
  // cases are both ends of the range, which reaches one step further below zero: .5808 against
  // .5807.
  struct Case {
    const char* column;
    const char* literal;
    const char* kept;
  } cases[] = {
      {"a", "123456789012345678901234567890.25", "123456789012345678901234567890.25"},
      {"a", "-123456789012345678901234567890.25", "-123456789012345678901234567890.25"},
      {"a", "999999999999999999999999999999999999.99", "999999999999999999999999999999999999.99"},
      {"b", "-99999999999999999999999999999999999999", "-99999999999999999999999999999999999999"},
      {"c", "12345678901234567890.0123456789", "12345678901234567890.0123456789"},
      {"c", "-0.0000000001", "-0.0000000001"},
      {"c", "1", "1.0000000000"},
      {"m", "-922337203685477.5808", "-922337203685477.5808"},
      {"m", "922337203685477.5807", "922337203685477.5807"},
      {"sm", "-214748.3648", "-214748.3648"},
      {"d", "'123456.7891'", "123456.7891"},
  };
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.literal);
    ++k;
    EXPECT_EQ(statement("insert n (k, " + std::string(x.column) + ") values (" + std::to_string(k) + ", " + x.literal +
                        ")"),
              std::vector<CS_INT>{});
    const std::string select = std::string("select ") + x.column + " from n where k = " + std::to_string(k);
    // Both views must agree with kept; a value passed through a double on either way would keep
    // about 16 digits and fail here.
    EXPECT_EQ(stored(select), Column{x.kept});
    EXPECT_EQ(fetched(select), Column{x.kept});
    // Found again by the same value, as written and as text.
    EXPECT_EQ(fetched("select k from n where " + std::string(x.column) + " = " + x.literal),
              Column{std::to_string(k)});
  }
}

TEST_F(ExactNumericTest, ValuesAreRoundedHalfAwayFromZeroToTheScale) {
  // The pairs with opposite signs tell rounding away from zero from rounding up: -12.345 must
  // become -12.35, not -12.34. 2.5 becoming 3 rules out rounding to even. 12.49999999999999999999
  // must become 12, though as a double it would be 12.5 and give 13. 99999.4 fits z because its
  // digits are counted after rounding.
  struct Case {
    const char* column;
    const char* value;
    const char* kept;
  } cases[] = {
      {"p", "12.345", "12.35"},  {"p", "-12.345", "-12.35"}, {"p", "0.005", "0.01"},   {"p", "-0.005", "-0.01"},
      {"p", "0.0049", "0.00"},   {"p", "5", "5.00"},         {"p", "1.999", "2.00"},   {"p", "1.2345e1", "12.35"},
      {"z", "2.5", "3"},         {"z", "-2.5", "-3"},        {"z", "99999.4", "99999"},
      {"m", "1.23455", "1.2346"}, {"m", "-1.23455", "-1.2346"}, {"m", "12", "12.0000"},
      {"sm", "0.00005", "0.0001"}, {"d", "0.00004999", "0.0000"},
      {"b", "12.49999999999999999999", "12"},
  };
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(std::string(x.column) + " " + x.value);
    ++k;
    EXPECT_EQ(statement("insert n (k, " + std::string(x.column) + ") values (" + std::to_string(k) + ", " + x.value +
                        ")"),
              std::vector<CS_INT>{});
    // Read directly from the database, so the rounding is shown to happen on the way in and not
    // when a client fetches.
    EXPECT_EQ(stored(std::string("select ") + x.column + " from n where k = " + std::to_string(k)), Column{x.kept});
  }
}

TEST_F(ExactNumericTest, ValuesBeyondThePrecisionOrRangeAreRefusedAndNeverStored) {
  // p and z start at the largest values their columns hold, so the updates below overflow at once:
  // 999.99 + 1 is 1000.99, and 99999 * 10 has six digits.
  ASSERT_EQ(statement("insert n (k, p, z, m, sm, i, si, ti) values (1, 999.99, 99999, 1, 1, 1, 1, 1)"),
            std::vector<CS_INT>{});
  // Most limits are missed by the smallest step, such as 256 for tinyint. 999.995 looks small
  // enough but rounds to 1000.00, which is too long for p. Text that is no number gets 257 instead
  // of 3606. In the update of z and p, the new p is valid but must be dropped with the bad z.
  struct Case {
    const char* sql;
    CS_INT number;
  } cases[] = {
      {"insert n (k, z) values (2, 123456)", 3606},
      {"insert n (k, p) values (2, 999.995)", 3606},
      {"insert n (k, p) values (2, -1000)", 3606},
      {"insert n (k, m) values (2, 922337203685477.5808)", 3606},
      {"insert n (k, sm) values (2, 214748.3648)", 3606},
      {"insert n (k, i) values (2, 2147483648)", 3606},
      {"insert n (k, si) values (2, -32769)", 3606},
      {"insert n (k, ti) values (2, 256)", 3606},
      {"insert n (k, ti) values (2, -1)", 3606},
      {"insert n (k, p) values (2, 'many')", 257},
      {"update n set p = p + 1", 3606},
      {"update n set z = z * 10, p = 1", 3606},
      {"update n set i = 2147483647 + 1", 3606},
      {"insert n (k, p) select 3, z from n", 3606},
  };
  for (const Case& x : cases) {
    SCOPED_TRACE(x.sql);
    EXPECT_EQ(statement(x.sql), std::vector<CS_INT>{x.number});
    // Nothing of it was stored: the rows read back as they were.
    EXPECT_EQ(fetched("select k || ' ' || p || ' ' || z from n"), Column{"1 999.99 99999"});
  }
  // Counted again in the database itself, in case a row was stored that the client's query did not
  // show.
  EXPECT_EQ(stored("select count(*) from n"), Column{"1"});
  EXPECT_EQ(stored("select p || ' ' || z || ' ' || m || ' ' || i || ' ' || ti from n"),
            Column{"999.99 99999 1.0000 1 1"});
}

TEST_F(ExactNumericTest, ComparisonOrderAndGroupsGoByValue) {
  // Chosen so that order as text would go wrong: "10.00" sorts before "9.00" as text, and negative
  // numbers would run backwards. 1.5 and 1.50 are one value written in two ways, so 12 rows hold
  // 11 distinct values.
  const char* values[] = {"10", "9", "-10", "-9", "1.5", "1.50", "100", "0.5", "-0.5", "0", "99.99", "-100.01"};
  int k = 0;
  for (const char* v : values) {
    ASSERT_EQ(statement("insert n (k, a, p) values (" + std::to_string(++k) + ", " + v + ", " + v + ")"),
              std::vector<CS_INT>{});
  }
  const Column ordered{"-100.01", "-10.00", "-9.00", "-0.50", "0.00", "0.50", "1.50", "1.50", "9.00", "10.00", "99.99",
                       "100.00"};
  EXPECT_EQ(fetched("select a from n order by a"), ordered);
  EXPECT_EQ(fetched("select p from n order by p desc").front(), "100.00");
  // Each count follows from the list above. For example, a > 9 finds 10, 99.99 and 100, and a
  // between -9.5 and 1.5 finds -9, -0.5, 0, 0.5 and both 1.5s. a = p compares columns of different
  // precision and must hold in every row.
  struct Case {
    const char* where;
    const char* count;
  } cases[] = {
      {"a = 1.50", "2"},  {"a = 1.5", "2"},   {"a = '1.5'", "2"},    {"a > 9", "3"},
      {"a < -9", "2"},    {"a >= -9", "10"},  {"a between -9.5 and 1.5", "6"}, {"a in (9, 10.0, -0.5)", "3"},
      {"a = p", "12"},    {"a > p", "0"},     {"a <> 0", "11"},
  };
  for (const Case& x : cases) EXPECT_EQ(scalar(cmd_, std::string("select count(*) from n where ") + x.where), x.count) << x.where;
  EXPECT_EQ(fetched("select min(a) from n"), Column{"-100.01"});
  // The largest text would be 99.99, so this fails if the maximum is taken over strings.
  EXPECT_EQ(fetched("select max(p) from n"), Column{"100.00"});
  EXPECT_EQ(scalar(cmd_, "select count(distinct a) from n"), "11");
  // Just the group of 1.50 has more than one row, and its count is 2.
  EXPECT_EQ(fetched("select count(*) from n group by a having count(*) > 1"), Column{"2"});
  ASSERT_EQ(statement("create index na on n (a)"), std::vector<CS_INT>{});
  // Asked again now that an index on a exists, because a search through it depends on the order of
  // its keys: 10, 99.99 and 100 must still be found.
  EXPECT_EQ(scalar(cmd_, "select count(*) from n where a > 9.5"), "3");
  ASSERT_EQ(statement("create table u (v numeric(10,2) not null primary key)"), std::vector<CS_INT>{});
  ASSERT_EQ(statement("insert u values (1.5)"), std::vector<CS_INT>{});
  // Uniqueness has to be checked on the rounded value; the raw 1.499 differs from 1.50 and would
  // get in.
  EXPECT_EQ(statement("insert u values (1.499)"), std::vector<CS_INT>{2601});  // rounds to 1.50
}

TEST_F(ExactNumericTest, ExpressionsAreRoundedAndCheckedWhenStored) {
  ASSERT_EQ(statement("insert n (k, a, p, m) values (1, 123456789012345678901234567890.25, 10.25, 2.5)"),
            std::vector<CS_INT>{});
  // Results are fitted to the column they go into: 10.25 + 1 is 11.25, and 2.5 / 3 is cut to the
  // four decimals of money, 0.8333.
  ASSERT_EQ(statement("update n set p = p + 1, m = m / 3"), std::vector<CS_INT>{});
  EXPECT_EQ(stored("select p || ' ' || m from n"), Column{"11.25 0.8333"});
  ASSERT_EQ(statement("update n set p = p / 3"), std::vector<CS_INT>{});
  EXPECT_EQ(stored("select p from n"), Column{"3.75"});
  // Copies between columns of different scale: a must arrive with every digit, and 3.75 from p
  // gains zeros to reach the ten decimals of c.
  ASSERT_EQ(statement("insert n (k, a, c) select 2, a, p from n"), std::vector<CS_INT>{});
  ASSERT_EQ(statement("insert n (k) values (3)"), std::vector<CS_INT>{});
  EXPECT_EQ(stored("select a from n order by k"),
            (Column{"123456789012345678901234567890.25", "123456789012345678901234567890.25", std::nullopt}));
  EXPECT_EQ(stored("select c from n where k = 2"), Column{"3.7500000000"});
  // Converting to a smaller scale follows the same rule as storing, so .25 becomes .3 and the
  // digits before the point stay whole.
  EXPECT_EQ(fetched("select convert(numeric(38,1), a) from n where k = 1"), Column{"123456789012345678901234567890.3"});
  // Rows 1 and 2 share the maximum, so the condition on k picks one. The result of max() must
  // equal the stored value exactly, or no row comes back.
  EXPECT_EQ(fetched("select a from n where a = (select max(a) from n) and k = 2"),
            Column{"123456789012345678901234567890.25"});
  // A column added later: its default comes to the rows there are as the column keeps it;
  // a dropped one takes its checks with it, and the others keep theirs.
  ASSERT_EQ(statement("alter table n add e numeric(5,1) default 2.25 not null"), std::vector<CS_INT>{});
  // 2.25 lies halfway at one decimal and goes up to 2.3, in the row of nulls as well.
  EXPECT_EQ(stored("select e from n order by k"), (Column{"2.3", "2.3", "2.3"}));
  ASSERT_EQ(statement("alter table n drop e"), std::vector<CS_INT>{});
  // Six digits are still too many for z, so removing e left this check in place.
  EXPECT_EQ(statement("insert n (k, z) values (4, 123456)"), std::vector<CS_INT>{3606});
}

// What one fetched row left in an element bound with this format.
struct Element {
  // Starts as a failure, so a fetch that was never reached cannot pass for a good one.
  CS_RETCODE rc = CS_FAIL;
  std::vector<char> bytes;
  CS_INT copied = 0;
  CS_SMALLINT indicator = 0;
};

class ExactNumericFetchTest : public ExactNumericTest {
 protected:
  // Runs one query from start to end with a single element bound to column 1. The format is taken
  // by value, so count can be set here while the caller reuses its own copy. Its maxlength must
  // not exceed the 64 bytes of the buffer.
  Element fetchOne(const std::string& sql, CS_DATAFMT format) {
    Element e;
    send(sql);
    EXPECT_EQ(nextType(), CS_ROW_RESULT);
    // Filled with a visible pattern instead of zeros, so a missing terminator or an unwritten
    // value does not look like a proper result.
    e.bytes.assign(64, '\x5a');
    format.count = 1;
    // The library keeps these addresses and writes through them during ct_fetch, so the buffer
    // must not be resized and e must stay alive until then.
    EXPECT_EQ(ct_bind(cmd_, 1, &format, e.bytes.data(), &e.copied, &e.indicator), CS_SUCCEED);
    CS_INT rows = 0;
    e.rc = ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows);
    // Just one row is fetched, so the rest of the results are thrown away; otherwise the command
    // could not send the next query.
    ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
    inbox(conn_).take();
    return e;
  }
  // A fetched CS_NUMERIC, CS_DECIMAL or money as its text, through cs_convert.
  std::string text(const Element& e, CS_INT datatype) {
    // 35 is the size of CS_NUMERIC and CS_DECIMAL: precision, scale and 33 bytes of digits.
    // CS_MONEY takes 8.
    CS_DATAFMT source = makeFormat(datatype, datatype == CS_MONEY_TYPE ? 8 : 35);
    // 80 leaves room for the longest number, 38 digits with sign and point, and the terminator
    // lets the array be returned as a C string.
    CS_DATAFMT target = makeFormat(CS_CHAR_TYPE, 80, 1, CS_FMT_NULLTERM);
    char out[80] = {};
    CS_INT length = 0;
    EXPECT_EQ(cs_convert(context_, &source, const_cast<char*>(e.bytes.data()), &target, out, &length), CS_SUCCEED);
    return out;
  }
};

TEST_F(ExactNumericFetchTest, EveryDatatypeTheLibraryBindsGetsTheExactValue) {
  ASSERT_EQ(statement("insert n (k, a, m, p) values (1, -123456789012345678901234567890.25, -92233720368.5477, 1.5)"),
            std::vector<CS_INT>{});
  ASSERT_EQ(statement("insert n (k) values (2)"), std::vector<CS_INT>{});
  CS_DATAFMT source = makeFormat(CS_DECIMAL_TYPE, 35);
  // CS_SRC_VALUE asks for the precision and scale of the column itself, which is why 38 and 2 are
  // expected below.
  source.precision = CS_SRC_VALUE;
  source.scale = CS_SRC_VALUE;
  Element e = fetchOne("select a from n where k = 1", source);
  ASSERT_EQ(e.rc, CS_SUCCEED);
  CS_NUMERIC numeric;
  // Copied out because a vector of char does not promise the object type that reading the fields
  // needs.
  std::memcpy(&numeric, e.bytes.data(), sizeof numeric);
  EXPECT_EQ(numeric.precision, 38);
  EXPECT_EQ(numeric.scale, 2);
  EXPECT_EQ(text(e, CS_DECIMAL_TYPE), "-123456789012345678901234567890.25");
  // Money as the library reads it: a decimal of scale 4; and as CS_MONEY.
  CS_DATAFMT money = makeFormat(CS_DECIMAL_TYPE, 35);
  // Here the caller fixes precision and scale instead of taking them from the source, and no digit
  // may be lost on the way.
  money.precision = 22;
  money.scale = 4;
  EXPECT_EQ(text(fetchOne("select m from n where k = 1", money), CS_DECIMAL_TYPE), "-92233720368.5477");
  EXPECT_EQ(text(fetchOne("select m from n where k = 1", makeFormat(CS_MONEY_TYPE, 8)), CS_MONEY_TYPE),
            "-92233720368.5477");
  // Text straight from the stored value and through the general conversion alike.
  for (const char* select : {"select a from n where k = 1", "select isnull(a, null) from n where k = 1"}) {
    Element chars = fetchOne(select, makeFormat(CS_CHAR_TYPE, 64, 1, CS_FMT_NULLTERM));
    EXPECT_STREQ(chars.bytes.data(), "-123456789012345678901234567890.25") << select;
    // The length includes the terminator: a sign, 30 digits, a point and 2 decimals make 34, and
    // the zero byte makes 35.
    EXPECT_EQ(chars.copied, 35) << select;
  }
  EXPECT_EQ(fetchOne("select p from n where k = 1", makeFormat(CS_FLOAT_TYPE, 8)).rc, CS_SUCCEED);
  Element null = fetchOne("select a from n where k = 2", source);
  // The null is reported through the indicator; the bytes of the element are not looked at.
  EXPECT_EQ(null.indicator, -1);
}

}  // namespace
}  // namespace ctlibtests
