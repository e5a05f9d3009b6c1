// cs_convert and cs_dt_crack: decimals, money and date-times both ways, and failures reported
// to the context's CS-Library callback.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Needs only the context from `CtlibTest`: no connection is opened, and failures are looked up in
// `contextInbox_`.
class ConvertTest : public CtlibTest {
 protected:
  // Text formats ask for a terminator, which suits a destination. Where text is the source,
  // `roundTrip` takes the terminator flag off again.
  static CS_DATAFMT format(CS_INT datatype, CS_INT maxlength, CS_INT precision = 0, CS_INT scale = 0) {
    CS_DATAFMT f = makeFormat(datatype, maxlength, 1, datatype == CS_CHAR_TYPE ? CS_FMT_NULLTERM : CS_FMT_UNUSED);
    f.precision = precision;
    f.scale = scale;
    return f;
  }
  // text -> datatype(precision, scale) -> text.
  std::string roundTrip(const std::string& text, CS_INT datatype, CS_INT precision, CS_INT scale) {
    CS_DATAFMT src = format(CS_CHAR_TYPE, static_cast<CS_INT>(text.size()));
    // The source's length is given by `maxlength` alone, since the count excludes the string's
    // terminator.
    src.format = CS_FMT_UNUSED;
    CS_DATAFMT mid = format(datatype, 64, precision, scale);
    unsigned char value[64];
    CS_INT length = CS_UNUSED;
    if (cs_convert(context_, &src, const_cast<char*>(text.data()), &mid, value, &length) != CS_SUCCEED) return "<fail>";
    char out[100];
    CS_DATAFMT dst = format(CS_CHAR_TYPE, sizeof out);
    // As a source, the value must state its real size, not the 64 bytes of its buffer, so the
    // length reported by the first conversion is passed on.
    mid.maxlength = length;
    length = CS_UNUSED;
    if (cs_convert(context_, &mid, value, &dst, out, &length) != CS_SUCCEED) return "<fail back>";
    // The reported length includes the terminator: "-1234.5600" has 10 characters and gives 11.
    EXPECT_EQ(length, static_cast<CS_INT>(std::strlen(out) + 1));
    return out;
  }
};

// CS_SRC_VALUE takes precision and scale from the source, so "-1234.5600" keeps its trailing
// zeros. At scale 2 a half rounds away from zero: 12.345 gives 12.35 and -0.005 gives -0.01. The
// long numeric fills all 38 digits, 28 before the point and 10 after. Money prints four decimals,
// and its negative case is the lowest value that 64 bits of ten-thousandths can hold.
TEST_F(ConvertTest, DecimalsAndMoneyBothWays) {
  struct Case {
    const char* in;
    CS_INT type, precision, scale;
    const char* out;
  } cases[] = {
      {"-1234.5600", CS_DECIMAL_TYPE, CS_SRC_VALUE, CS_SRC_VALUE, "-1234.5600"},
      {"12.345", CS_NUMERIC_TYPE, 10, 2, "12.35"},
      {"-0.005", CS_DECIMAL_TYPE, 5, 2, "-0.01"},
      {"0", CS_DECIMAL_TYPE, 1, 0, "0"},
      {"1234567890123456789012345678.0123456789", CS_NUMERIC_TYPE, 38, 10, "1234567890123456789012345678.0123456789"},
      {"12.5", CS_MONEY_TYPE, 0, 0, "12.5000"},
      {"-922337203685477.5808", CS_MONEY_TYPE, 0, 0, "-922337203685477.5808"},
      {"-3.25", CS_MONEY4_TYPE, 0, 0, "-3.2500"},
      {"  42  ", CS_INT_TYPE, 0, 0, "42"},
      {"2.5", CS_FLOAT_TYPE, 0, 0, "2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundTrip(c.in, c.type, c.precision, c.scale), c.out) << c.in;
}

// A date alone means midnight, and text output has one fixed form whatever form was read.
// CS_DATETIME4_TYPE keeps whole minutes, so 23:59:29 comes back as 23:59:00.
TEST_F(ConvertTest, DateTimesBothWaysAndCracked) {
  EXPECT_EQ(roundTrip("2001/01/15 10:20:30:500", CS_DATETIME_TYPE, 0, 0), "2001/01/15 10:20:30:500");
  EXPECT_EQ(roundTrip("1753-01-01", CS_DATETIME_TYPE, 0, 0), "1753/01/01 00:00:00:000");
  EXPECT_EQ(roundTrip("2000-02-29 23:59:59.123", CS_DATETIME_TYPE, 0, 0), "2000/02/29 23:59:59:123");
  EXPECT_EQ(roundTrip("2079-06-06 23:59:29", CS_DATETIME4_TYPE, 0, 0), "2079/06/06 23:59:00:000");
  // Three-hundredths of a second: 999 ms rounds into the next second.
  EXPECT_EQ(roundTrip("1999/12/31 23:59:59:999", CS_DATETIME_TYPE, 0, 0), "2000/01/01 00:00:00:000");
  // Day 0 is 1 January 1900. Months count from 0, days of the month and year from 1, and weekdays
  // from Sunday as 0.
  CS_DATETIME value{0, 0};
  CS_DATEREC rec;
  ASSERT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &value, &rec), CS_SUCCEED);
  EXPECT_EQ(rec.dateyear, 1900);
  EXPECT_EQ(rec.datemonth, 0);
  EXPECT_EQ(rec.datedmonth, 1);
  EXPECT_EQ(rec.datedyear, 1);
  EXPECT_EQ(rec.datedweek, 1);  // a Monday
  value = {36904, 37};          // 2001-01-15, 37/300 s
  ASSERT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &value, &rec), CS_SUCCEED);
  EXPECT_EQ(rec.dateyear, 2001);
  EXPECT_EQ(rec.datedmonth, 15);
  // 37 ticks of 1/300 second are 123.33 ms, reported as 123.
  EXPECT_EQ(rec.datemsecond, 123);
  EXPECT_EQ(rec.datedyear, 15);
}

// The form the server stores date-times in has a quick reader of its own: it must take and refuse
// exactly what the general one does.
TEST_F(ConvertTest, StoredDateTimeFormReadsLikeTheOtherForms) {
  // The first three cases differ only in blanks or the T and must give the same value. In the year
  // 9999 case, 996 ms is 298.8 ticks, rounded to 299, which prints as 997 without spilling into
  // the next day. The refused cases cover the lower limit, impossible dates and times, and wrong
  // characters; '/' is the ASCII neighbour just below '0', so it catches a digit check with a
  // loose lower bound.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"2001-01-15 10:20:30.500", "2001/01/15 10:20:30:500"},
      {"  2001-01-15 10:20:30.500\t", "2001/01/15 10:20:30:500"},
      {"2001-01-15T10:20:30.500", "2001/01/15 10:20:30:500"},
      {"1753-01-01 00:00:00.000", "1753/01/01 00:00:00:000"},
      {"9999-12-31 23:59:59.996", "9999/12/31 23:59:59:997"},
      {"1752-12-31 00:00:00.000", "<fail>"},
      {"2001-02-29 00:00:00.000", "<fail>"},
      {"2001-13-01 00:00:00.000", "<fail>"},
      {"2001-01-15 24:00:00.000", "<fail>"},
      {"2001-01-15 10:60:00.000", "<fail>"},
      {"2001-01-15 10:20:3a.500", "<fail>"},
      {"2001-01-15 10:20:30.5/0", "<fail>"},
      {"2001-01-15 10:20:30,500", "<fail>"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundTrip(c.in, CS_DATETIME_TYPE, 0, 0), c.out) << c.in;
}

// The inputs fail for different reasons: no number at all, six integer digits where numeric(5,2)
// has room for three, 300 above the tinyint limit of 255, a day that does not exist, and an
// exponent without digits.
TEST_F(ConvertTest, FailuresReachTheCsLibraryCallbackAndLeaveTheLengthAlone) {
  struct Case {
    const char* in;
    CS_INT type, precision, scale;
  } cases[] = {{"abc", CS_DECIMAL_TYPE, 10, 2},
               {"123456", CS_NUMERIC_TYPE, 5, 2},
               {"300", CS_TINYINT_TYPE, 0, 0},
               {"2001/02/30", CS_DATETIME_TYPE, 0, 0},
               {"1e", CS_FLOAT_TYPE, 0, 0}};
  for (const Case& c : cases) {
    // Empties the inbox, so the single message expected below belongs to this case.
    contextInbox_.take();
    CS_DATAFMT src = format(CS_CHAR_TYPE, static_cast<CS_INT>(std::strlen(c.in)));
    CS_DATAFMT dst = format(c.type, 35, c.precision, c.scale);
    unsigned char out[64];
    CS_INT length = CS_UNUSED;
    EXPECT_EQ(cs_convert(context_, &src, const_cast<char*>(c.in), &dst, out, &length), CS_FAIL) << c.in;
    // CS_UNUSED was put in beforehand as a marker; finding it unchanged shows that the failed call
    // did not write the length.
    EXPECT_EQ(length, CS_UNUSED) << c.in;
    std::vector<Message> m = contextInbox_.take();
    // Fatal on purpose, because the next line reads the first message.
    ASSERT_EQ(m.size(), 1u) << c.in;
    EXPECT_NE(m[0].severity, 0);
  }
  // A decimal that does not fit its character area fails instead of being cut.
  CS_DATAFMT src = format(CS_CHAR_TYPE, 20);
  // Numeric(38,0) holds the 20 digits easily, so only the way back to text can fail: it needs 20
  // characters and a terminator, and the area has 10.
  CS_DATAFMT mid = format(CS_NUMERIC_TYPE, 35, 38, 0);
  CS_NUMERIC n;
  char digits[] = "12345678901234567890";
  ASSERT_EQ(cs_convert(context_, &src, digits, &mid, &n, nullptr), CS_SUCCEED);
  char small[10];
  CS_DATAFMT dst = format(CS_CHAR_TYPE, sizeof small);
  CS_INT length = CS_UNUSED;
  EXPECT_EQ(cs_convert(context_, &mid, &n, &dst, small, &length), CS_FAIL);
  EXPECT_EQ(length, CS_UNUSED);
}

}  // namespace
}  // namespace ctlibtests
