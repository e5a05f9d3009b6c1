// SQL literals of values, written with two small phrase books of the tests' own: one in the style of
// an Oracle server (TO_DATE, HEXTORAW), one in the style of a Sybase server ('...:000', 0x..).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

namespace {

using Key = JXDBPhraseBook;

// Renders values of the supported types as SQL literals and compares the text byte for byte. The
// phrase books supply the patterns: this function fills in what both share, and the two after it
// add their server's own forms. Most tests are tables that run each value through both books. The
// rest cover values and patterns that must be refused, a round trip through an in-memory SQLite
// database, and the numbering of the phrase keys.
JXDBPhraseBook commonBook() {
    JXDBPhraseBook b{};
    // The braces above leave null pointers, and this gives every phrase a text before the used
    // ones are set.
    for (auto& p : b.phrases) p = "";
    // The length in the pattern need not be that of the value: Short has "%ld" here, while "%05d"
    // serves for an Int further down. The code that fills the pattern has to pass an argument of
    // the right size.
    b.phrases[Key::ShortLiteral] = "%ld";
    b.phrases[Key::UnsignedShortLiteral] = "%lu";
    b.phrases[Key::IntLiteral] = "%ld";
    b.phrases[Key::UnsignedIntLiteral] = "%lu";
    b.phrases[Key::LongLiteral] = "%ld";
    b.phrases[Key::UnsignedLongLiteral] = "%lu";
    b.phrases[Key::FloatLiteral] = "%.38e";
    b.phrases[Key::DoubleLiteral] = "%.38e";
    b.phrases[Key::DecimalLiteral] = "%s";
    b.phrases[Key::StringLiteral] = "'%s'";
    b.phrases[Key::SingleQuote] = "'";
    b.phrases[Key::NullWord] = "NULL";
    b.phrases[Key::DateFormat] = "Y/m/d";
    return b;
}

const JXDBPhraseBook& oracleLike() {
    // Built once, on first use, and then shared. The reference stays valid for the whole run, so
    // tests may keep pointers to the book, and tests that change a phrase work on a copy.
    static const JXDBPhraseBook book = [] {
        JXDBPhraseBook b = commonBook();
        b.phrases[Key::CharLiteral] = "%d";
        b.phrases[Key::UnsignedCharLiteral] = "%d";
        b.phrases[Key::DateLiteral] = "TO_DATE('%s','YYYY/MM/DD')";
        b.phrases[Key::DateTimeLiteral] = "TO_DATE('%s','YYYY/MM/DD HH24:MI:SS')";
        b.phrases[Key::BlobLiteral] = "HEXTORAW('%s')";
        // This format has no place for milliseconds, so 13:05:09 and 7 ms is written as 13:05:09.
        b.phrases[Key::DateTimeFormat] = "Y/m/d H:M:S";
        return b;
    }();
    return book;
}

const JXDBPhraseBook& sybaseLike() {
    static const JXDBPhraseBook book = [] {
        JXDBPhraseBook b = commonBook();
        // The value must be cut to one byte first: -1 is expected as 0xff, not as 0xffffffff.
        b.phrases[Key::CharLiteral] = "0x%02x";
        b.phrases[Key::UnsignedCharLiteral] = "0x%02x";
        b.phrases[Key::DateLiteral] = "'%s'";
        b.phrases[Key::DateTimeLiteral] = "'%s'";
        b.phrases[Key::BlobLiteral] = "0x%s";
        // The u stands for milliseconds in three digits, so 7 becomes 007.
        b.phrases[Key::DateTimeFormat] = "Y/m/d H:M:S:u";
        return b;
    }();
    return book;
}

// One value with its expected text in each style. The name becomes part of the test's name, so it
// may hold only letters and digits and must be unique within its table.
struct LiteralCase {
    const char* name;
    JXDBValue value;
    const char* oracle;
    const char* sybase;
};

// Without this, GoogleTest would print the bytes of the structure, which say nothing about the
// case.
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.name; }

class Literal : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literal, WrittenWithEachBook) {
    const LiteralCase& c = GetParam();
    // One status serves both books. It is still valid at the end only if neither call refused the
    // value.
    JXDBStatus status;
    EXPECT_EQ(c.value.asString(oracleLike(), status).str(), c.oracle);
    EXPECT_EQ(c.value.asString(sybaseLike(), status).str(), c.sybase);
    EXPECT_TRUE(status.isValid()) << status.message().data();
    EXPECT_EQ(c.value.asString(oracleLike()).str(), c.oracle) << "the form without a status agrees";
}

std::string nameOf(const ::testing::TestParamInfo<LiteralCase>& info) { return info.param.name; }

// The limits show a conversion through the wrong type at once: 65535 read as a signed short, or
// 4294967295 as a signed 32-bit integer, would come out as -1.
INSTANTIATE_TEST_SUITE_P(
    Integers, Literal,
    ::testing::Values(LiteralCase{"CharA", JXDBValue('A'), "65", "0x41"},
                      LiteralCase{"CharMinusOne", JXDBValue(static_cast<char>(-1)), "-1", "0xff"},
                      LiteralCase{"UnsignedChar", JXDBValue(static_cast<unsigned char>(200)), "200", "0xc8"},
                      LiteralCase{"Tiny", JXDBValue::makeTiny(-5), "-5", "-5"},
                      LiteralCase{"UnsignedTiny", JXDBValue::makeUnsignedTiny(250), "250", "250"},
                      LiteralCase{"ShortMin", JXDBValue(static_cast<short>(-32768)), "-32768", "-32768"},
                      LiteralCase{"UnsignedShortMax", JXDBValue(static_cast<unsigned short>(65535)), "65535", "65535"},
                      LiteralCase{"IntMin", JXDBValue(std::numeric_limits<int>::min()), "-2147483648", "-2147483648"},
                      LiteralCase{"UnsignedIntMax", JXDBValue(4294967295u), "4294967295", "4294967295"},
                      LiteralCase{"LongNegative", JXDBValue::makeLong(-5), "-5", "-5"},
                      LiteralCase{"UnsignedLongMax", JXDBValue::makeUnsignedLong(4294967295u), "4294967295",
                                  "4294967295"}),
    nameOf);

// These numbers are exact in binary, so all further digits are zeros on any correct library. A
// value such as 0.1 would show the digits of its nearest binary neighbour instead.
INSTANTIATE_TEST_SUITE_P(
    Floating, Literal,
    ::testing::Values(LiteralCase{"FloatOneAndAHalf", JXDBValue(1.5f), "1.50000000000000000000000000000000000000e+00",
                                  "1.50000000000000000000000000000000000000e+00"},
                      LiteralCase{"DoubleNegative", JXDBValue(-0.25), "-2.50000000000000000000000000000000000000e-01",
                                  "-2.50000000000000000000000000000000000000e-01"},
                      LiteralCase{"DoubleZero", JXDBValue(0.0), "0.00000000000000000000000000000000000000e+00",
                                  "0.00000000000000000000000000000000000000e+00"}),
    nameOf);

INSTANTIATE_TEST_SUITE_P(Decimals, Literal,
                         ::testing::Values(LiteralCase{"Scaled", JXDBValue(JXDecimalPortable("-12.50")), "-12.50", "-12.50"},
                                           LiteralCase{"FromExponent", JXDBValue(JXDecimalPortable("1.5E+3")), "1500",
                                                       "1500"},
                                           LiteralCase{"LeadingPoint", JXDBValue(JXDecimalPortable(".5")), "0.5", "0.5"}),
                         nameOf);

// Months, days and hours are padded to two digits. A date-time given without a time is midnight
// and is written in full, not shortened to a date.
INSTANTIATE_TEST_SUITE_P(
    Dates, Literal,
    ::testing::Values(LiteralCase{"Date", JXDBValue(JXDate(1998, 7, 4)), "TO_DATE('1998/07/04','YYYY/MM/DD')",
                                  "'1998/07/04'"},
                      LiteralCase{"DateTime", JXDBValue(JXDBDateTime(1998, 7, 4, 13, 5, 9, 7)),
                                  "TO_DATE('1998/07/04 13:05:09','YYYY/MM/DD HH24:MI:SS')", "'1998/07/04 13:05:09:007'"},
                      LiteralCase{"DateTimeMidnight", JXDBValue(JXDBDateTime(2000, 1, 1)),
                                  "TO_DATE('2000/01/01 00:00:00','YYYY/MM/DD HH24:MI:SS')", "'2000/01/01 00:00:00:000'"}),
    nameOf);

// Each quote in the text is doubled and one pair goes around it: two quotes become four, and with
// the outer pair six. Percent signs in the text stay because the text is the argument of the
// pattern and never the pattern itself.
INSTANTIATE_TEST_SUITE_P(
    Strings, Literal,
    ::testing::Values(LiteralCase{"Plain", JXDBValue("abc"), "'abc'", "'abc'"},
                      LiteralCase{"Empty", JXDBValue(""), "''", "''"},
                      LiteralCase{"QuoteDoubled", JXDBValue("it's"), "'it''s'", "'it''s'"},
                      LiteralCase{"OnlyQuotes", JXDBValue("''"), "''''''", "''''''"},
                      LiteralCase{"Injection", JXDBValue("x'; DROP TABLE t; --"), "'x''; DROP TABLE t; --'",
                                  "'x''; DROP TABLE t; --'"},
                      LiteralCase{"FormatCharactersStayText", JXDBValue("%s%d%n%%"), "'%s%d%n%%'", "'%s%d%n%%'"},
                      LiteralCase{"HighBytesKept", JXDBValue("caf\xe9"), "'caf\xe9'", "'caf\xe9'"}),
    nameOf);

const unsigned char someBytes[] = {0x01, 0xAB, 0x00, 0xFF};

// The length is given apart from the bytes, so the 0x00 in the middle is written like the others.
// An empty blob still gets its wrapper and is not the same as a null one.
INSTANTIATE_TEST_SUITE_P(Blobs, Literal,
                         ::testing::Values(LiteralCase{"Bytes", JXDBValue(JXDBBlob(someBytes, 4)), "HEXTORAW('01AB00FF')",
                                                       "0x01AB00FF"},
                                           LiteralCase{"Empty", JXDBValue(JXDBBlob()), "HEXTORAW('')", "0x"}),
                         nameOf);

// A null is written as NULL whatever its type. A duration has no literal form and gives NULL even
// with a value in it, and a decimal that could not be parsed counts as null. None of these is an
// error: the test also expects a valid status.
INSTANTIATE_TEST_SUITE_P(
    Nulls, Literal,
    ::testing::Values(LiteralCase{"NoType", JXDBValue(), "NULL", "NULL"},
                      LiteralCase{"NullInt", JXDBValue(JXDBValue::Int), "NULL", "NULL"},
                      LiteralCase{"NullString", JXDBValue(JXDBValue::String), "NULL", "NULL"},
                      LiteralCase{"NullDateTime", JXDBValue(JXDBValue::DateTime), "NULL", "NULL"},
                      LiteralCase{"NullBlob", JXDBValue(JXDBValue::Blob), "NULL", "NULL"},
                      LiteralCase{"Duration", JXDBValue(JXDBDuration(5000)), "NULL", "NULL"},
                      LiteralCase{"InvalidDecimalIsNull", JXDBValue(JXDecimalPortable("1,5")), "NULL", "NULL"}),
    nameOf);

struct RefusalCase {
    const char* name;
    JXDBValue value;
    const char* reason;  // part of the message
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, GivesTypeConversionAndNoText) {
    const RefusalCase& c = GetParam();
    for (const JXDBPhraseBook* book : {&oracleLike(), &sybaseLike()}) {
        JXDBStatus status;
        // The text before the literal makes a partial write visible, since the refused value has
        // to leave the string exactly as it was.
        JXCString sql("SELECT ");
        EXPECT_FALSE(c.value.appendLiteral(sql, *book, status));
        EXPECT_EQ(sql, "SELECT ") << "nothing of the refused literal is written";
        EXPECT_EQ(status.errorCode(), JXDBStatus::TypeConversion);
        // Only a part of the message is compared, so its wording can change around that part.
        EXPECT_TRUE(status.message().contains(c.reason)) << status.message().data();
        // The form without a status has no way to report the reason; an empty text is the only
        // sign, as a written literal is not empty.
        EXPECT_TRUE(c.value.asString(*book).isNull());
    }
}

// The length of 6 is needed to get past the NUL byte; without it the constructor would stop after
// "a" and the value would be an ordinary string.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(RefusalCase{"NulInString", JXDBValue(JXCString("a\0'; x", 6)), "NUL byte"},
                      RefusalCase{"DoubleInfinity", JXDBValue(std::numeric_limits<double>::infinity()), "non-finite"},
                      RefusalCase{"DoubleNaN", JXDBValue(std::nan("")), "non-finite"},
                      RefusalCase{"FloatInfinity", JXDBValue(-std::numeric_limits<float>::infinity()), "non-finite"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A book whose format does not fit is refused instead of reading a wrong argument.
TEST(LiteralFormatTest, FormatsThatAreNotOneFittingConversionAreRefused) {
    // Given to printf, each of these would go wrong in its own way: "%s" takes the number for a
    // pointer, "%d%d" and "%*d" read an argument that is not there, "%n" writes to memory, and
    // "%999999d" asks for almost a million characters.
    const char* badIntFormats[] = {"%s", "%d%d", "%n", "%*d", "%f", "no conversion", "%", "%999999d", "%ls"};
    for (const char* f : badIntFormats) {
        JXDBPhraseBook b = oracleLike();
        b.phrases[Key::IntLiteral] = f;
        JXDBStatus status;
        EXPECT_TRUE(JXDBValue(7).asString(b, status).isNull()) << f;
        EXPECT_EQ(status.errorCode(), JXDBStatus::TypeConversion) << f;
    }
    JXDBPhraseBook b = oracleLike();
    b.phrases[Key::StringLiteral] = "'%.2s'";  // a precision could cut a doubled quote in half
    JXDBStatus status;
    // Doubling turns a'b into a''b. Cut to two characters that is a', and together with the
    // closing quote it would read as an escaped quote in a string that does not end.
    EXPECT_TRUE(JXDBValue("a'b").asString(b, status).isNull());
    EXPECT_FALSE(status.isValid());
}

// A single conversion may have a width and other text around it: "%05d" pads 42 to 00042, and "%%"
// comes out as one percent sign.
TEST(LiteralFormatTest, PercentSignsAndWidthsOfTheBookAreKept) {
    JXDBPhraseBook b = oracleLike();
    b.phrases[Key::IntLiteral] = "(%05d%%)";
    b.phrases[Key::StringLiteral] = "N'%s' /*100%%*/";
    EXPECT_EQ(JXDBValue(42).asString(b), "(00042%)");
    EXPECT_EQ(JXDBValue("o'k").asString(b), "N'o''k' /*100%*/");
}

// A statement is built from many literals and its status is often read once at the end, so the
// message must still name the first cause.
TEST(LiteralFormatTest, FirstRefusalIsKeptInTheStatus) {
    JXDBStatus status;
    JXCString sql;
    JXDBValue(std::nan("")).appendLiteral(sql, oracleLike(), status);
    JXDBValue(JXCString("\0", 1)).appendLiteral(sql, oracleLike(), status);
    EXPECT_TRUE(status.message().contains("non-finite"));
    // The return value speaks for this literal alone; the status goes on holding the earlier
    // error.
    EXPECT_TRUE(JXDBValue(3).appendLiteral(sql, oracleLike(), status)) << "a later good literal is still written";
    // The two refused values left nothing behind, so the string holds only the 3.
    EXPECT_EQ(sql, "3");
}

// The strongest check of quoting: the server reads the literal back as the original text.
TEST(LiteralRoundTripTest, StringLiteralsReadBackUnchanged) {
    // The database lives in memory and needs no file or server. It is used only as an independent
    // reader of the literal syntax.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The texts include what other SQL dialects or printf would treat specially. SQLite gives a
    // backslash no meaning inside a string, and the bytes that are not valid UTF-8 must come back
    // unchanged.
    const char* texts[] = {"it's", "''", "'; DROP TABLE t; --", "a\"b", "back\\slash", "%s%d", "line\nbreak",
                           "\xe9t\xe9", ""};
    for (const char* text : texts) {
        JXCString sql("SELECT ");
        JXDBStatus status;
        ASSERT_TRUE(JXDBValue(text).appendLiteral(sql, sybaseLike(), status));
        sqlite3_stmt* stmt = nullptr;
        // With -1, SQLite reads up to the terminating NUL. That covers the whole statement,
        // because literals with a NUL byte are refused.
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.data(), -1, &stmt, nullptr), SQLITE_OK) << sql.data();
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // The text belongs to the statement and is valid only until the next step or the finalize,
        // so it is copied here. The size is asked for after the text, as it then fits the form
        // just returned.
        std::string back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        EXPECT_EQ(back, text);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << "one statement, one row";
        // Has to come before the close below, since sqlite3_close fails while a statement is still
        // open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

}  // namespace

namespace {

// The key numbers are the contract between the core and both books.
TEST(JXDBPhraseBookTest, KeysAreNumberedAndNamed) {
    // Books are arrays filled by position. A key added or removed in the middle would shift all
    // later ones and make a book answer with the wrong phrase, without any error from the
    // compiler.
    EXPECT_EQ(JXDBPhraseBook::NumberOfPhrases, 223);
    // The book holds nothing but its pointers, one for each key.
    EXPECT_EQ(sizeof(JXDBPhraseBook), 223 * sizeof(const char*));
    EXPECT_EQ(Key::NoOp, 1);
    // Most of these numbers stand at the edge of a run of named keys. Here 32 ends one run and
    // Insert at 40 starts the next, with 33 to 39 unnamed between them.
    EXPECT_EQ(Key::OperandOnlyB, 32);
    EXPECT_EQ(Key::Insert, 40);
    EXPECT_EQ(Key::Descending, 69);
    EXPECT_EQ(Key::SelectAllFrom, 82);
    EXPECT_EQ(Key::AlterTableAdd, 95);
    EXPECT_EQ(Key::Avg, 104);
    EXPECT_EQ(Key::Upper, 126);
    EXPECT_EQ(Key::CharLiteral, 139);
    EXPECT_EQ(Key::Wildcard, 154);
    EXPECT_EQ(Key::BitTypeName, 162);
    EXPECT_EQ(Key::ImageTypeName, 183);
    EXPECT_EQ(Key::Space, 191);
    EXPECT_EQ(Key::GroupClose, 210);
    // Exactly the unnamed keys are placeholders.
    auto unnamed = [](int k) {
        // Key 0, five runs of seven and three runs of twelve: 1 + 35 + 36 = 72, the total checked
        // after the loop.
        return k == 0 || (k >= 33 && k <= 39) || (k >= 70 && k <= 81) || (k >= 88 && k <= 94) ||
               (k >= 97 && k <= 103) || (k >= 127 && k <= 138) || (k >= 155 && k <= 161) ||
               (k >= 184 && k <= 190) || (k >= 211 && k <= 222);
    };
    int placeholders = 0;
    for (int k = 0; k < JXDBPhraseBook::NumberOfPhrases; ++k) {
        std::string name = JXDBPhraseBook::keyName(static_cast<JXDBPhraseBook::JXDBPhraseKey>(k));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with "Reserved". Comparing with unnamed(k) checks both directions: no
        // named key is a placeholder and no unnamed one has a real name.
        EXPECT_EQ(name.rfind("Reserved", 0) == 0, unnamed(k)) << k << " " << name;
        placeholders += unnamed(k);
    }
    EXPECT_EQ(placeholders, 72);
    EXPECT_STREQ(JXDBPhraseBook::keyName(Key::DateTimeFormat), "DateTimeFormat");
    // 223 is one past the last key. Such a number gives an empty name and not a null pointer, so
    // the result can be printed without a check.
    EXPECT_STREQ(JXDBPhraseBook::keyName(static_cast<JXDBPhraseBook::JXDBPhraseKey>(223)), "");
}

// The index operator turns a null entry, and also a key outside the array such as -1, into an
// empty text. Code that reads phrases needs no null check as long as it goes through the operator
// and not through the array.
TEST(JXDBPhraseBookTest, MissingTextsReadAsEmpty) {
    JXDBPhraseBook book{};  // every entry null
    EXPECT_STREQ(book[Key::Select], "");
    EXPECT_STREQ(book[static_cast<JXDBPhraseBook::JXDBPhraseKey>(-1)], "");
    EXPECT_STREQ(oracleLike()[Key::StringLiteral], "'%s'");
    // A book without a NullWord still writes a null.
    EXPECT_EQ(JXDBValue(JXDBValue::Int).asString(book), "NULL");
}

}  // namespace
