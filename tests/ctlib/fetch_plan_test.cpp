// ct_fetch reads integers, text and stored date-times straight from the server's values; rows
// read whole first (expressions) take the general conversion. Both must give the same bytes,
// copied lengths, indicators and row failures, and cs_dt_crack the calendar fields.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// What one single-row ct_fetch left in the bound element.
struct Fetched {
  // The -7 defaults can't be mistaken for a copied length, for the 0 of a good value or for the -1
  // of a null, so a call that leaves them alone shows up in the comparison.
  CS_RETCODE rc = CS_FAIL;
  std::string bytes;
  CS_INT copied = -7;
  CS_SMALLINT indicator = -7;
  // Compares the whole element, also the bytes past the copied length, so two paths that pad or
  // clear the tail differently count as different.
  bool operator==(const Fetched& o) const {
    return rc == o.rc && bytes == o.bytes && copied == o.copied && indicator == o.indicator;
  }
};

// Bytes print as numbers so that NULs, blanks and the 0x5a filler (90) can be told apart in a
// failure message.
std::ostream& operator<<(std::ostream& out, const Fetched& f) {
  out << "rc " << f.rc << " copied " << f.copied << " indicator " << f.indicator << " bytes";
  for (unsigned char c : f.bytes) out << ' ' << static_cast<int>(c);
  return out;
}

class FetchPlanTest : public ConnectedTest {
 protected:
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_, "create table vals (id int, i int null, t varchar(12) null, d datetime null)").lastRc,
              CS_END_RESULTS);
  }

  // The values are spliced in as SQL literals: text and dates must bring their own quotes, and a
  // null is the bare word null.
  void insert(int id, const std::string& i, const std::string& t, const std::string& d) {
    ASSERT_EQ(run(cmd_, "insert vals values (" + std::to_string(id) + ", " + i + ", " + t + ", " + d + ")").lastRc,
              CS_END_RESULTS)
        << i << " " << t << " " << d;
  }

  // Every row of the one-column query, each fetched alone into an element of `format`, and the
  // datatype the column was described with.
  std::vector<Fetched> fetchAll(const std::string& sql, CS_DATAFMT format, CS_INT* described = nullptr) {
    std::vector<Fetched> out;
    send(sql);
    EXPECT_EQ(nextType(), CS_ROW_RESULT);
    CS_DATAFMT d;
    EXPECT_EQ(ct_describe(cmd_, 1, &d), CS_SUCCEED);
    if (described != nullptr) *described = d.datatype;
    std::vector<char> buffer(static_cast<size_t>(format.maxlength > 0 ? format.maxlength : 64));
    CS_INT copied = 0;
    CS_SMALLINT indicator = 0;
    // One element per fetch gives each row its own return code; the format was passed by value, so
    // the caller's copy keeps its count.
    format.count = 1;
    EXPECT_EQ(ct_bind(cmd_, 1, &format, buffer.data(), &copied, &indicator), CS_SUCCEED);
    for (;;) {
      // Refilled before each fetch, so bytes the library did not write read as 0x5a and nothing
      // left from the previous row can pass for a result.
      std::fill(buffer.begin(), buffer.end(), '\x5a');
      copied = -7;
      indicator = -7;
      CS_INT rows = 0;
      CS_RETCODE rc = ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows);
      // CS_ROW_FAIL does not end the loop: a failed row is recorded like the others and the fetch
      // goes on with the next one.
      if (rc == CS_END_DATA || rc == CS_FAIL) break;
      out.push_back(Fetched{rc, std::string(buffer.data(), buffer.size()), copied, indicator});
    }
    // The remaining results are read to the end so that the command can send the next query. The
    // result type overwrites d.datatype, which is why the described type was copied out earlier.
    while (ct_results(cmd_, &d.datatype) == CS_SUCCEED) {
    }
    // Rows that fail leave client messages; they are dropped here so they don't pile up over the
    // many fetches of a test.
    inbox(conn_).take();
    return out;
  }

  // The column read in place and through an expression (read whole, general conversion).
  void expectSamePaths(const std::string& column, const CS_DATAFMT& format) {
    SCOPED_TRACE(column + " as " + std::to_string(format.datatype) + "/" + std::to_string(format.maxlength) + "/" +
                 std::to_string(format.format));
    std::vector<Fetched> direct = fetchAll("select " + column + " from vals order by id", format);
    // isnull with a null replacement leaves the value as it was but turns the column into an
    // expression. Both queries order by id, so equal indexes mean the same row.
    std::vector<Fetched> general = fetchAll("select isnull(" + column + ", null) from vals order by id", format);
    // Equal sizes are required before indexing both vectors, and an empty result would otherwise
    // pass without comparing anything.
    ASSERT_EQ(direct.size(), general.size());
    ASSERT_FALSE(direct.empty());
    for (size_t k = 0; k < direct.size(); ++k) EXPECT_EQ(direct[k], general[k]) << "row " << k;
  }
};

TEST_F(FetchPlanTest, IntegersMatchTheGeneralConversionAtEveryLimit) {
  // The null must stay at index 12, where the checks on the tinyint rows below look for it.
  const char* values[] = {"0",     "1",      "-1",    "127",        "255",         "256",  "-32768",
                          "32767", "-32769", "32768", "2147483647", "-2147483648", "null", "-5"};
  int id = 0;
  for (const char* v : values) insert(++id, v, "null", "null");
  for (CS_INT type : {CS_INT_TYPE, CS_SMALLINT_TYPE, CS_TINYINT_TYPE, CS_BIT_TYPE}) {
    expectSamePaths("i", makeFormat(type, 4));
  }
  // Overflows fail their rows on both paths; the counts show that some did.
  std::vector<Fetched> tiny = fetchAll("select i from vals order by id", makeFormat(CS_TINYINT_TYPE, 1));
  // Of the 14 values 0, 1, 127 and 255 fit a tinyint and the null does not fail, which leaves
  // nine: the four negatives down to -32769, -2147483648, 256, 32767, 32768 and 2147483647, with
  // -5 counted among the negatives.
  size_t failed = 0;
  for (const Fetched& f : tiny) failed += f.rc == CS_ROW_FAIL;
  EXPECT_EQ(failed, 9u);
  EXPECT_EQ(tiny[12].indicator, -1);
  EXPECT_EQ(tiny[12].copied, 0);
}

TEST_F(FetchPlanTest, TextMatchesTheGeneralConversionInEveryFormat) {
  const char* values[] = {"''", "'a'", "'abcde'", "'abcdef'", "'abcdefghijkl'", "null", "' x  '", "'-12.5'"};
  int id = 0;
  for (const char* v : values) insert(++id, "1", v, "null");
  for (CS_INT fmt : {CS_FMT_NULLTERM, CS_FMT_PADBLANK, CS_FMT_PADNULL, CS_FMT_UNUSED}) {
    // The lengths sit around the values: in 6 bytes 'abcde' still has room for a NUL while
    // 'abcdef' fills the element, 1 byte cuts nearly everything, and 20 holds even the 12
    // characters.
    for (CS_INT length : {1, 6, 20}) expectSamePaths("t", makeFormat(CS_CHAR_TYPE, length, 1, fmt));
  }
  expectSamePaths("t", makeFormat(CS_VARCHAR_TYPE, 4, 1, CS_FMT_NULLTERM));
  // A number in text still converts by the general path into a number.
  expectSamePaths("t", makeFormat(CS_FLOAT_TYPE, 8));
}

TEST_F(FetchPlanTest, DateTimesMatchTheGeneralConversionAroundEveryBoundary) {
  // The dates lie on both sides of day zero (1900-01-01), of the ends of February in 1900, 2000
  // and 2100, and of the last midnight. At 300 ticks a second .998 is 299.4 ticks and .999 is
  // 299.7, so the tick nearest to the latter is already the next day's midnight.
  const char* values[] = {
      "'1753-01-01 00:00:00.000'", "'1753/01/01'",             "'1899-12-31 23:59:59.999'",
      "'1900-01-01 00:00:00.000'", "'1900-01-01 00:00:00.001'", "'1900-02-28 12:00:00.002'",
      "'1900-03-01 00:00:00.003'", "'2000-02-29 23:59:59.998'", "'2000-03-01 00:00:00.005'",
      "'2100-02-28 08:30:15.500'", "'2100-03-01 00:00:00.000'", "'2024-12-31 23:59:59.997'",
      "'9999-12-31 23:59:59.998'", "'9999-12-31 23:59:59.999'", "null",
      "'1999-12-31'",              "'2000/02/29 13:14:15:167'",
  };
  int id = 0;
  for (const char* v : values) insert(++id, "1", "null", v);
  CS_INT general = 0;
  // The rows themselves are ignored; the described type shows that an expression over d really
  // leaves the direct path, which the comparisons below rely on.
  fetchAll("select substring(d, 1, 40) from vals", makeFormat(CS_CHAR_TYPE, 40), &general);
  EXPECT_EQ(general, CS_CHAR_TYPE);  // read whole and described from its text values
  expectSamePaths("d", makeFormat(CS_DATETIME_TYPE, 8));
  // A smalldatetime covers far fewer years than these rows do, so this also compares how both
  // paths treat dates it can't hold.
  expectSamePaths("d", makeFormat(CS_DATETIME4_TYPE, 4));
}

// Days since 1900-01-01 counted the long way.
int daysSince1900(int year, int month, int day) {
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  static const int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = 0;
  // At most one of the two year loops runs. Earlier years are subtracted whole, then months and
  // days are added forward: 1899-12-31 gives -365 + 334 + 31 - 1 = -1.
  for (int y = 1900; y < year; ++y) days += leap(y) ? 366 : 365;
  for (int y = year; y < 1900; ++y) days -= leap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += length[m - 1] + (m == 2 && leap(year) ? 1 : 0);
  return days + day - 1;
}

TEST_F(FetchPlanTest, CrackGivesTheCalendarFieldsOfEveryDay) {
  struct Case {
    int year, month, day;
  };
  std::vector<Case> cases;
  for (int year : {1753, 1754, 1799, 1800, 1899, 1900, 1901, 1904, 1999, 2000, 2001, 2024, 2100, 2400, 9998, 9999}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, 15, 28, 29, 30, 31}) {
        // A day is kept if it falls before the first of the next month: 29 February 2001 lands
        // exactly on 1 March and is dropped, while in 2000 it stays.
        int next = month == 12 ? daysSince1900(year + 1, 1, 1) : daysSince1900(year, month + 1, 1);
        if (daysSince1900(year, month, 1) + day - 1 < next) cases.push_back({year, month, day});
      }
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    const int days = daysSince1900(c.year, c.month, c.day);
    // 25919999 is the last tick of a day, 86400 * 300 - 1, so a rounding error would spill into
    // the next second or date.
    CS_DATETIME value{days, 25919999};  // 23:59:59.997 (rounded from 996.67)
    CS_DATEREC r;
    ASSERT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &value, &r), CS_SUCCEED);
    EXPECT_EQ(r.dateyear, c.year);
    // Months count from 0, while the day of the month and the day of the year count from 1.
    EXPECT_EQ(r.datemonth, c.month - 1);
    EXPECT_EQ(r.datedmonth, c.day);
    EXPECT_EQ(r.datedyear, days - daysSince1900(c.year, 1, 1) + 1);
    // C++ keeps the sign in a remainder, so 7 is added for dates before 1900: day -1 gives (-1 + 7
    // + 1) % 7 = 0, a Sunday.
    EXPECT_EQ(r.datedweek, ((days % 7) + 7 + 1) % 7);  // 1900-01-01 was a Monday (1)
    EXPECT_EQ(r.datehour, 23);
    EXPECT_EQ(r.dateminute, 59);
    EXPECT_EQ(r.datesecond, 59);
    EXPECT_EQ(r.datemsecond, 997);
  }
  // Outside 1753 to 9999 the date does not crack.
  for (int days : {daysSince1900(1753, 1, 1) - 1, daysSince1900(10000, 1, 1)}) {
    CS_DATETIME value{days, 0};
    CS_DATEREC r;
    EXPECT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &value, &r), CS_FAIL) << days;
  }
}

}  // namespace
}  // namespace ctlibtests
