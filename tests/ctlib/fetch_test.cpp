// Describing and array-fetching rows into native buffers: every datatype, nulls, copied lengths,
// indicators, partial last arrays and results across batch borders.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

class FetchTest : public ConnectedTest {
 protected:
  // The default suits fixed types and binary data; text that is read back as a C string has to ask
  // for CS_FMT_NULLTERM.
  static CS_DATAFMT format(CS_INT datatype, CS_INT maxlength, CS_INT count, CS_INT fmt = CS_FMT_UNUSED) {
    return makeFormat(datatype, maxlength, count, fmt);
  }
};

TEST_F(FetchTest, ArraysOfTenOverTwentyFiveRowsThenAnotherResult) {
  std::string batch = "create table n (i int not null, s varchar(8) null)";
  run(cmd_, batch);
  std::string inserts = "begin tran";
  for (int i = 1; i <= 25; ++i) {
    // Each fifth row gets a null: 7 yields 'v7' and 10 yields null, which the fetch loop repeats
    // as its expectation.
    inserts += "; insert into n values (" + std::to_string(i) + (i % 5 == 0 ? ", null)" : ", 'v" + std::to_string(i) + "')");
  }
  ASSERT_EQ(run(cmd_, inserts + "; commit tran").lastRc, CS_END_RESULTS);
  // Both selects go out in one send, so the second result has to be reached through ct_results on
  // the same command after the first is finished.
  send("select i, s from n order by i; select count(*) from n");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  CS_INT ints[10];
  // Nine bytes hold the longest varchar(8) and its NUL. The width must equal the maxlength bound
  // below, since array elements lie that far apart.
  char texts[10][9];
  CS_INT intLengths[10], textLengths[10];
  CS_SMALLINT intNulls[10], textNulls[10];
  CS_DATAFMT fi = format(CS_INT_TYPE, 1, 10);  // maxlength of a fixed type does not matter
  CS_DATAFMT fs = format(CS_CHAR_TYPE, 9, 10, CS_FMT_NULLTERM);
  ASSERT_EQ(ct_bind(cmd_, 1, &fi, ints, intLengths, intNulls), CS_SUCCEED);
  ASSERT_EQ(ct_bind(cmd_, 2, &fs, texts, textLengths, textNulls), CS_SUCCEED);
  std::vector<CS_INT> batches;
  int expected = 1;
  CS_INT read = 0;
  CS_RETCODE rc;
  // Each successful fetch fills the arrays from element 0 again and reports in read how many
  // elements are valid; expected runs on across the fetches, so the second one starts at 11.
  while ((rc = ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read)) == CS_SUCCEED) {
    batches.push_back(read);
    for (CS_INT r = 0; r < read; ++r, ++expected) {
      EXPECT_EQ(ints[r], expected);
      EXPECT_EQ(intLengths[r], 4);
      if (expected % 5 == 0) {
        EXPECT_EQ(textNulls[r], -1);
        EXPECT_EQ(textLengths[r], 0);
      } else {
        std::string want = "v" + std::to_string(expected);
        EXPECT_EQ(textNulls[r], 0);
        EXPECT_STREQ(texts[r], want.c_str());
        EXPECT_EQ(textLengths[r], static_cast<CS_INT>(want.size() + 1));  // counts the NUL
      }
    }
  }
  EXPECT_EQ(rc, CS_END_DATA);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(batches, (std::vector<CS_INT>{10, 10, 5}));
  // The row result is followed by its own CS_CMD_DONE, where the row count covers all three
  // fetches (10 + 10 + 5) and not just the last one.
  ASSERT_EQ(nextType(), CS_CMD_DONE);
  CS_INT count = 0;
  ct_res_info(cmd_, CS_ROW_COUNT, &count, sizeof count, nullptr);
  EXPECT_EQ(count, 25);
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  CS_INT total = 0;
  CS_DATAFMT ft = format(CS_INT_TYPE, 4, 10);
  ASSERT_EQ(ct_bind(cmd_, 1, &ft, &total, nullptr, nullptr), CS_SUCCEED);
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_SUCCEED);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(total, 25);
  // A result counts as finished once a fetch has returned CS_END_DATA, even if its single row was
  // already read.
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_END_DATA);
  ASSERT_EQ(nextType(), CS_CMD_DONE);
  CS_INT type;
  EXPECT_EQ(ct_results(cmd_, &type), CS_END_RESULTS);
}

// One table with a column of every server type, described and fetched natively.
class TypesTest : public FetchTest {
 protected:
  // The base SetUp runs first because it provides the command used here. It leaves two rows: one
  // with bt 1 and a value in each column, one with bt 0 and nulls elsewhere; the tests pick or
  // order them by bt.
  void SetUp() override {
    FetchTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table every (c char(5) null, vc varchar(10) null, tx text null, bi binary(4) null, "
                  "vb varbinary(10) null, im image null, ti tinyint null, si smallint null, bt bit not null, "
                  "i int null, r real null, f float null, dt datetime null, sdt smalldatetime null, m money null, "
                  "sm smallmoney null, nu numeric(12,3) null, de decimal(10,2) null)")
                  .lastRc,
              CS_END_RESULTS);
    // bt is the sole column declared not null, so the second insert has to name it and may leave
    // out the rest.
    BatchResult r = run(cmd_,
                        "insert into every values ('ab', '00123', 'long text', 0x01020304, 0x0a0b, 0xcafe, 200, -7, 1, "
                        "-2147483648, 1.5, 2.25, '2001/01/15 10:20:30:500', '2001/01/15 10:21:00:000', 12.5, -3.25, "
                        "-1234.567, 99.99);"
                        "insert into every (bt) values (0)");
    ASSERT_EQ(r.sequence(), "SUCCEED(1) DONE(1) SUCCEED(1) DONE(1) END");
  }
};

TEST_F(TypesTest, DescribeReportsDeclaredTypes) {
  send("select * from every");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  CS_INT columns = 0;
  ASSERT_EQ(ct_res_info(cmd_, CS_NUMDATA, &columns, sizeof columns, nullptr), CS_SUCCEED);
  // Asserted, not just expected, because the loop below indexes the 18 entries of want by column
  // number.
  ASSERT_EQ(columns, 18);
  // The entries follow the order of the create table. Fixed and varying char or binary share one
  // client type, and numeric and decimal report the 35 bytes of the whole client structure
  // whatever their precision.
  struct Want {
    const char* name;
    CS_INT datatype, maxlength, precision, scale;
    bool nullable;
  } want[] = {{"c", CS_CHAR_TYPE, 5, 0, 0, true},          {"vc", CS_CHAR_TYPE, 10, 0, 0, true},
              {"tx", CS_TEXT_TYPE, 0x7fffffff, 0, 0, true}, {"bi", CS_BINARY_TYPE, 4, 0, 0, true},
              {"vb", CS_BINARY_TYPE, 10, 0, 0, true},      {"im", CS_IMAGE_TYPE, 0x7fffffff, 0, 0, true},
              {"ti", CS_TINYINT_TYPE, 1, 0, 0, true},      {"si", CS_SMALLINT_TYPE, 2, 0, 0, true},
              {"bt", CS_BIT_TYPE, 1, 0, 0, false},         {"i", CS_INT_TYPE, 4, 0, 0, true},
              {"r", CS_REAL_TYPE, 4, 0, 0, true},          {"f", CS_FLOAT_TYPE, 8, 0, 0, true},
              {"dt", CS_DATETIME_TYPE, 8, 0, 0, true},     {"sdt", CS_DATETIME4_TYPE, 4, 0, 0, true},
              {"m", CS_MONEY_TYPE, 8, 19, 4, true},        {"sm", CS_MONEY4_TYPE, 4, 10, 4, true},
              {"nu", CS_NUMERIC_TYPE, 35, 12, 3, true},    {"de", CS_DECIMAL_TYPE, 35, 10, 2, true}};
  for (CS_INT i = 0; i < columns; ++i) {
    CS_DATAFMT f;
    ASSERT_EQ(ct_describe(cmd_, i + 1, &f), CS_SUCCEED);
    const Want& w = want[i];
    EXPECT_STREQ(f.name, w.name);
    EXPECT_EQ(f.namelen, static_cast<CS_INT>(std::strlen(w.name)));
    EXPECT_EQ(f.datatype, w.datatype) << w.name;
    EXPECT_EQ(f.maxlength, w.maxlength) << w.name;
    EXPECT_EQ(f.precision, w.precision) << w.name;
    EXPECT_EQ(f.scale, w.scale) << w.name;
    // The status is a set of bits, so the nullable flag is masked out instead of comparing the
    // whole value.
    EXPECT_EQ((f.status & CS_CANBENULL) != 0, w.nullable) << w.name;
  }
  CS_DATAFMT f;
  // Items count from 1, so 19 is the first one past the 18 columns.
  EXPECT_EQ(ct_describe(cmd_, 19, &f), CS_FAIL);
  // No row was fetched; the cancel discards the pending result so that the command isn't left in
  // the middle of it.
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

TEST_F(TypesTest, EveryTypeFetchesIntoItsNativeBuffer) {
  // Descending bt puts the filled row at element 0 and the null row at element 1. The select list,
  // the formats and the buffers share one order: index k is item k + 1.
  send("select c, vc, bi, im, ti, si, bt, i, r, f, dt, sdt, m, sm, nu, de from every order by bt desc");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  const CS_INT n = 2;
  char c[n][6], vc[n][11];
  CS_BYTE bi[n][4], im[n][16];
  // The tinyint and bit columns land in smallint elements, so these binds also test a widening
  // conversion: 200 must arrive as 200, not as a negative number.
  CS_SMALLINT ti[n], si[n], bt[n];
  CS_INT i[n];
  CS_REAL r[n];
  CS_FLOAT f[n];
  // The smalldatetime is bound as a full CS_DATETIME as well, which lets the same cs_dt_crack call
  // read both.
  CS_DATETIME dt[n], sdt[n];
  CS_DECIMAL m[n], sm[n], nu[n], de[n];
  CS_INT len[16][n];
  CS_SMALLINT ind[16][n];
  CS_DATAFMT formats[16] = {format(CS_CHAR_TYPE, 6, n, CS_FMT_NULLTERM), format(CS_CHAR_TYPE, 11, n, CS_FMT_NULLTERM),
                            format(CS_IMAGE_TYPE, 4, n),      format(CS_IMAGE_TYPE, 16, n),
                            format(CS_SMALLINT_TYPE, 1, n),   format(CS_SMALLINT_TYPE, 2, n),
                            format(CS_SMALLINT_TYPE, 1, n),   format(CS_INT_TYPE, 4, n),
                            format(CS_REAL_TYPE, 4, n),       format(CS_FLOAT_TYPE, 8, n),
                            format(CS_DATETIME_TYPE, 8, n),   format(CS_DATETIME_TYPE, 4, n),
                            format(CS_DECIMAL_TYPE, 35, n),   format(CS_DECIMAL_TYPE, 35, n),
                            format(CS_DECIMAL_TYPE, 35, n),   format(CS_DECIMAL_TYPE, 35, n)};
  // Money as decimal(22,4); numeric and decimal with the server's precision and scale.
  formats[12].precision = formats[13].precision = 22;
  formats[12].scale = formats[13].scale = 4;
  // CS_SRC_VALUE takes precision and scale from the column, so nu arrives as 12,3 and de as 10,2,
  // whereas the money columns get the explicit 22,4.
  formats[14].precision = formats[15].precision = CS_SRC_VALUE;
  formats[14].scale = formats[15].scale = CS_SRC_VALUE;
  void* buffers[16] = {c, vc, bi, im, ti, si, bt, i, r, f, dt, sdt, m, sm, nu, de};
  for (int k = 0; k < 16; ++k) {
    ASSERT_EQ(ct_bind(cmd_, k + 1, &formats[k], buffers[k], len[k], ind[k]), CS_SUCCEED) << k;
  }
  CS_INT read = 0;
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_SUCCEED);
  ASSERT_EQ(read, 2);
  EXPECT_STREQ(c[0], "ab");
  EXPECT_STREQ(vc[0], "00123");  // a varchar keeps its leading zeros
  EXPECT_EQ(len[2][0], 4);
  EXPECT_EQ(std::memcmp(bi[0], "\x01\x02\x03\x04", 4), 0);
  // The image element has room for 16 bytes, but the copied length tells that just two of them are
  // data.
  EXPECT_EQ(len[3][0], 2);
  EXPECT_EQ(std::memcmp(im[0], "\xca\xfe", 2), 0);
  EXPECT_EQ(ti[0], 200);
  EXPECT_EQ(si[0], -7);
  EXPECT_EQ(bt[0], 1);
  EXPECT_EQ(bt[1], 0);
  EXPECT_EQ(i[0], INT32_MIN);
  EXPECT_FLOAT_EQ(r[0], 1.5f);
  EXPECT_DOUBLE_EQ(f[0], 2.25);
  CS_DATEREC rec;
  ASSERT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &dt[0], &rec), CS_SUCCEED);
  EXPECT_EQ(rec.dateyear, 2001);
  EXPECT_EQ(rec.datemonth, 0);
  EXPECT_EQ(rec.datedmonth, 15);
  EXPECT_EQ(rec.datehour, 10);
  EXPECT_EQ(rec.dateminute, 20);
  EXPECT_EQ(rec.datesecond, 30);
  EXPECT_EQ(rec.datemsecond, 500);
  ASSERT_EQ(cs_dt_crack(context_, CS_DATETIME_TYPE, &sdt[0], &rec), CS_SUCCEED);
  EXPECT_EQ(rec.dateminute, 21);
  // Decimals are checked as text, since their digits are packed in the structure. The trailing
  // zeros matter: a scale of 4 turns 12.5 into "12.5000".
  auto text = [&](CS_DECIMAL& value) {
    char out[80] = {};
    CS_DATAFMT src = format(CS_DECIMAL_TYPE, 35, 1);
    CS_DATAFMT dst = format(CS_CHAR_TYPE, sizeof out, 1, CS_FMT_NULLTERM);
    CS_INT length = CS_UNUSED;
    EXPECT_EQ(cs_convert(context_, &src, &value, &dst, out, &length), CS_SUCCEED);
    return std::string(out);
  };
  EXPECT_EQ(m[0].precision, 22);
  EXPECT_EQ(m[0].scale, 4);
  EXPECT_EQ(text(m[0]), "12.5000");
  EXPECT_EQ(text(sm[0]), "-3.2500");
  EXPECT_EQ(nu[0].precision, 12);
  EXPECT_EQ(nu[0].scale, 3);
  EXPECT_EQ(text(nu[0]), "-1234.567");
  EXPECT_EQ(text(de[0]), "99.99");
  // The second row: every nullable column null, with zeroed elements.
  for (int k = 0; k < 16; ++k) {
    // Index 6 is bt, which is not nullable and holds 0 in this row, so it has neither a null
    // indicator nor a zero length.
    if (k == 6) continue;
    EXPECT_EQ(ind[k][1], -1) << k;
    EXPECT_EQ(len[k][1], 0) << k;
  }
  EXPECT_EQ(i[1], 0);
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_END_DATA);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

TEST_F(TypesTest, EveryTypeReadsAsText) {
  BatchResult r = run(cmd_, "select c, vc, tx, bi, ti, bt, i, f, dt, m, nu, de from every where bt = 1");
  ASSERT_EQ(r.rows().size(), 1u);
  const Row& row = r.rows()[0];
  // Binary reads as hex digits without a 0x prefix, dates put a colon before the milliseconds, and
  // money shows four decimals.
  std::vector<std::string> want = {"ab", "00123", "long text", "01020304", "200", "1", "-2147483648", "2.25",
                                   "2001/01/15 10:20:30:500", "12.5000", "-1234.567", "99.99"};
  ASSERT_EQ(row.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(row[k], want[k]) << k;
}

TEST_F(TypesTest, ACutValueFailsItsRowAndCarriesItsFullLengthInTheIndicator) {
  send("select c, vc from every order by bt desc");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  // The four bytes of small take three characters and a NUL, too few for '00123', while c has room
  // for its value, so one column of the row is cut and the other is not.
  char small[2][4], c[2][6];
  CS_INT length[2] = {}, cLength[2] = {};
  CS_SMALLINT indicator[2] = {}, cIndicator[2] = {};
  // The arrays have two elements although the first row fails, so a read of 1 shows that the fetch
  // stops there instead of filling the second.
  CS_DATAFMT f = format(CS_CHAR_TYPE, 4, 2, CS_FMT_NULLTERM);
  CS_DATAFMT fc = format(CS_CHAR_TYPE, 6, 2, CS_FMT_NULLTERM);
  ASSERT_EQ(ct_bind(cmd_, 1, &fc, c, cLength, cIndicator), CS_SUCCEED);
  ASSERT_EQ(ct_bind(cmd_, 2, &f, small, length, indicator), CS_SUCCEED);
  CS_INT read = 0;
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_ROW_FAIL);
  EXPECT_EQ(read, 1);  // the failed row is the last one read
  EXPECT_STREQ(small[0], "001");
  // The copied length counts the NUL ("001" plus one is 4), but the indicator gives the uncut
  // length without it, 5.
  EXPECT_EQ(length[0], 4);
  EXPECT_EQ(indicator[0], 5);
  EXPECT_EQ(cIndicator[0], 0);
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  // The cut happens in the client library, so the message is a client one; its text names the item
  // that did not fit, counted from 1.
  EXPECT_FALSE(m[0].server);
  EXPECT_NE(m[0].severity, 0);
  EXPECT_NE(m[0].text.find("item 2"), std::string::npos) << m[0].text;
  // The rows go on after the failed one: the second row (all nulls) fits.
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_SUCCEED);
  EXPECT_EQ(read, 1);
  // The next fetch writes to element 0 again, so the -1 replaces the 5 of the failed row.
  EXPECT_EQ(indicator[0], -1);
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_END_DATA);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

TEST_F(TypesTest, AValueThatDoesNotConvertFailsItsRow) {
  send("select vc, c from every where bt = 1");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  CS_INT number = 0;
  CS_DATAFMT f = format(CS_INT_TYPE, 4, 1);
  // Item 1 stays unbound, so its text takes no part in the failure, and '00123' would have
  // converted anyway.
  ASSERT_EQ(ct_bind(cmd_, 2, &f, &number, nullptr, nullptr), CS_SUCCEED);  // 'ab' is no int
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_ROW_FAIL);
  std::vector<Message> m = inbox(conn_).take();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].server);
  EXPECT_NE(m[0].severity, 0);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

// Literals are typed as the server types them (2.5 is numeric(2,1)); what nothing types is
// described from its values.
TEST_F(FetchTest, ExpressionsAreDescribedFromTheirValues) {
  send("select 1, 'abc', 2.5, x = 0x0102, null, 3000000000, getdate(), convert(numeric(8,2), '12.345')");
  ASSERT_EQ(nextType(), CS_ROW_RESULT);
  // A column without an alias has an empty name. 3000000000 is above the int limit of 2147483647
  // and becomes numeric, while a bare null is described as a char of length 1.
  struct Want {
    const char* name;
    CS_INT datatype, maxlength;
  } want[] = {{"", CS_INT_TYPE, 4},   {"", CS_CHAR_TYPE, 3},       {"", CS_NUMERIC_TYPE, 35},
              {"x", CS_BINARY_TYPE, 2}, {"", CS_CHAR_TYPE, 1},     {"", CS_NUMERIC_TYPE, 35},
              {"", CS_DATETIME_TYPE, 8}, {"", CS_NUMERIC_TYPE, 35}};
  for (CS_INT k = 0; k < 8; ++k) {
    CS_DATAFMT f;
    ASSERT_EQ(ct_describe(cmd_, k + 1, &f), CS_SUCCEED);
    EXPECT_STREQ(f.name, want[k].name) << k;
    EXPECT_EQ(f.datatype, want[k].datatype) << k;
    EXPECT_EQ(f.maxlength, want[k].maxlength) << k;
  }
  CS_DECIMAL value;
  CS_DATAFMT f = format(CS_DECIMAL_TYPE, 35, 1);
  f.precision = CS_SRC_VALUE;
  f.scale = CS_SRC_VALUE;
  // Binding item 8 alone is enough to fetch the row. The value then carries the 8,2 of the
  // convert, not the three decimals of its source text '12.345'.
  ASSERT_EQ(ct_bind(cmd_, 8, &f, &value, nullptr, nullptr), CS_SUCCEED);
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  EXPECT_EQ(value.precision, 8);
  EXPECT_EQ(value.scale, 2);
  ct_cancel(nullptr, cmd_, CS_CANCEL_ALL);
}

}  // namespace
}  // namespace ctlibtests
