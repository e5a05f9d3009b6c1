// The buffers of cursor columns and procedure parameters: value in, value out, literal out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "JXDBOracleData.h"
#include "JXDBOraclePhraseBook.h"
#include "JXDBOracleValue.h"
#include "JXDBStatus.h"

namespace {

// Four bytes, the size of the int32_t values that the tests copy in and out with memcpy.
JXDBOracleData numberBuffer()
{
    return JXDBOracleData(4, JXDBOracleType::Number, JXDBValue::Long, JXDBOciExternalType::Integer);
}

TEST(OracleDataToBuffer, NullSetsOnlyIndicatorAndLength)
{
    JXDBOracleData d = numberBuffer();
    // A marker byte and a length of 4 are put in first, so that what the null changes can be told
    // from what it leaves: the indicator becomes -1, the length 0, and the byte stays.
    d.data()[0] = 0x5A;
    d.returnLength = 4;
    JXDBStatus status;
    d.convertToData(JXDBValue(JXDBValue::Long), status);
    EXPECT_TRUE(status.isValid());
    EXPECT_EQ(d.indicator, -1);
    EXPECT_EQ(d.returnLength, 0);
    EXPECT_EQ(d.data()[0], 0x5A);
}

TEST(OracleDataToBuffer, DateTimeBecomesTheSevenLocalBytes)
{
    JXDBOracleData d(7, JXDBOracleType::Date, JXDBValue::DateTime, JXDBOciExternalType::Date);
    JXDBStatus status;
    d.convertToData(JXDBValue(JXDBDateTime(1998, 7, 4, 13, 5, 9)), status);
    // Century and year are each stored plus 100, and hour, minute and second plus 1: 1998 gives 19
    // + 100 = 119 and 98 + 100 = 198, and 13:05:09 gives 14, 6, 10. Month and day are stored as
    // they are.
    const unsigned char expected[7] = {119, 198, 7, 4, 14, 6, 10};
    EXPECT_EQ(0, std::memcmp(d.data(), expected, 7));
    EXPECT_EQ(d.returnLength, 7);
    EXPECT_EQ(d.indicator, 0);
    // Half past midnight local time stays on its own day.
    d.convertToData(JXDBValue(JXDBDateTime(2024, 3, 31, 0, 30, 0)), status);
    // The hour byte is 0 + 1 = 1. A time zone shift on the way could move the value to the day
    // before, so the day byte is checked as well.
    EXPECT_EQ(d.data()[3], 31);
    EXPECT_EQ(d.data()[4], 1);
}

TEST(OracleDataToBuffer, NumbersAsTheirBytes)
{
    JXDBOracleData d = numberBuffer();
    JXDBStatus status;
    d.convertToData(JXDBValue::makeLong(-5), status);
    int32_t v;
    // The buffer is plain bytes; memcpy reads the number without relying on alignment or on a
    // pointer cast.
    std::memcpy(&v, d.data(), 4);
    EXPECT_EQ(v, -5);
    EXPECT_EQ(d.returnLength, 4);

    JXDBOracleData f(8, JXDBOracleType::Number, JXDBValue::Double, JXDBOciExternalType::Float);
    f.convertToData(JXDBValue(2.25), status);
    double dv;
    std::memcpy(&dv, f.data(), 8);
    EXPECT_EQ(dv, 2.25);
    EXPECT_TRUE(status.isValid());
}

TEST(OracleDataToBuffer, DecimalGoesInAsItsText)
{
    JXDBOracleData d(40, JXDBOracleType::Number, JXDBValue::Decimal, JXDBOciExternalType::String);
    JXDBStatus status;
    d.convertToData(JXDBValue(JXDecimalPortable("12.34")), status);
    EXPECT_TRUE(status.isValid());
    // The comparison reads up to a terminator, so the text in the buffer must end with a NUL,
    // while returnLength counts only the 5 characters.
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data()), "12.34");
    EXPECT_EQ(d.returnLength, 5);
}

TEST(OracleDataToBuffer, UnconvertibleValueIsRefusedAndBufferKept)
{
    JXDBOracleData d = numberBuffer();
    JXDBStatus status;
    // A blob has no conversion to the integer this buffer holds. The refusal is reported through
    // status, and the length of 0 keeps old bytes from passing as a value.
    d.convertToData(JXDBValue(JXDBBlob("\x01\x02", 2)), status);
    EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported);
    EXPECT_NE(status.message().index("Type conversion"), JXCString::npos);
    EXPECT_NE(status.message().index("Oracle"), JXCString::npos);
    EXPECT_EQ(d.returnLength, 0);
}

TEST(OracleDataToBuffer, LongerStringGrowsTheBufferInsteadOfBeingCut)
{
    JXDBOracleData d(2000, JXDBOracleType::VarChar2, JXDBValue::String, JXDBOciExternalType::VarChar2);
    JXDBStatus status;
    JXCString text(3000, 'x');
    // A different last character shows that the tail arrived. The buffer starts at 2000 bytes and
    // has to grow to at least 3000.
    text[2999] = 'z';
    d.convertToData(JXDBValue(text), status);
    EXPECT_TRUE(status.isValid());
    EXPECT_EQ(d.returnLength, 3000);
    ASSERT_GE(d.capacity(), 3000u);
    EXPECT_EQ(d.data()[2999], 'z');

    // Past what a bound variable can hold it is refused, never cut.
    JXDBOracleData small(10, JXDBOracleType::VarChar2, JXDBValue::String, JXDBOciExternalType::VarChar2);
    small.convertToData(JXDBValue(JXCString(40000, 'y')), status);
    EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported);
    // The refusal comes before any growth: the capacity is still 10 and no length is set for the
    // 40000 characters.
    EXPECT_EQ(small.capacity(), 10u);
    EXPECT_EQ(small.returnLength, 0);
}

TEST(OracleDataToBuffer, TinyChangesOnlyTheIndicator)
{
    JXDBOracleData d = numberBuffer();
    d.returnLength = 3;
    d.indicator = -1;
    // For a Tiny the indicator goes from null to not null, but the earlier length of 3 stays,
    // unlike the other types, which set it.
    d.valueType = JXDBValue::Tiny;
    JXDBStatus status;
    d.convertToData(JXDBValue::makeTiny(7), status);
    EXPECT_EQ(d.indicator, 0);
    EXPECT_EQ(d.returnLength, 3);
}

TEST(OracleDataToApp, StraightCopyOrConversion)
{
    JXDBOracleData d = numberBuffer();
    int32_t stored = 42;
    std::memcpy(d.data(), &stored, 4);
    d.returnLength = 4;
    JXDBStatus status;

    int32_t asLong = 0;
    // appAddress carries no type of its own, so appType must name the type of the variable it
    // points to. Both are changed together before each conversion.
    d.appType = JXDBValue::Long;
    d.appAddress = &asLong;
    d.convertToApp(status);
    EXPECT_EQ(asLong, 42);

    int asInt = 0;
    d.appType = JXDBValue::Int;
    d.appAddress = &asInt;
    d.convertToApp(status);
    EXPECT_EQ(asInt, 42);

    JXCString asText;
    d.appType = JXDBValue::String;
    d.appAddress = &asText;
    d.convertToApp(status);
    EXPECT_EQ(asText, "42");
    EXPECT_TRUE(status.isValid());

    // A null goes through the conversion whatever the types.
    d.indicator = -1;
    // The 9 shows that the variable is really written: the null sets it to 0, although the buffer
    // still holds 42.
    asLong = 9;
    d.appType = JXDBValue::Long;
    d.appAddress = &asLong;
    d.convertToApp(status);
    EXPECT_EQ(asLong, 0);
}

TEST(OracleDataToApp, UnconvertibleValueLeavesTheVariable)
{
    JXDBOracleData d(7, JXDBOracleType::Date, JXDBValue::DateTime, JXDBOciExternalType::Date);
    JXDBStatus status;
    d.convertToData(JXDBValue(JXDBDateTime(1998, 7, 4, 13, 5, 9)), status);
    // One byte is put in beforehand, so that an unchanged length shows the failed conversion did
    // not touch the variable. In this direction the error is TypeConversion, not the NotSupported
    // of convertToData.
    JXDBBlob target("\x07", 1);
    d.appType = JXDBValue::Blob;
    d.appAddress = &target;
    d.convertToApp(status);
    EXPECT_EQ(status.errorCode(), JXDBStatus::TypeConversion);
    EXPECT_EQ(target.length(), 1u);

    // Nothing bound: nothing happens.
    JXDBStatus untouched;
    JXDBOracleData unbound = numberBuffer();
    unbound.convertToApp(untouched);
    EXPECT_TRUE(untouched.isValid());

    // A Tiny variable is never written.
    JXDBOracleData n = numberBuffer();
    int8_t tiny = 3;
    n.appType = JXDBValue::Tiny;
    n.appAddress = &tiny;
    n.convertToApp(untouched);
    EXPECT_EQ(tiny, 3);
}

TEST(OracleDataToLiteral, VariablesAsOracleLiterals)
{
    // The literals are made from the application's variable, not from the buffer, which is never
    // filled in this test.
    JXDBStatus status;
    JXDBOracleData s(20, JXDBOracleType::VarChar2, JXDBValue::String, JXDBOciExternalType::VarChar2);
    JXCString name("O'Brien");
    s.appType = JXDBValue::String;
    s.appAddress = &name;
    // The quote inside the name is doubled; single, it would end the literal after the O.
    EXPECT_EQ(s.convertToString(&JXDBOraclePhraseBook, status), "'O''Brien'");

    JXDBOracleData d(7, JXDBOracleType::Date, JXDBValue::DateTime, JXDBOciExternalType::Date);
    JXDBDateTime when(1998, 7, 4, 13, 5, 9);
    d.appType = JXDBValue::DateTime;
    d.appAddress = &when;
    // The format is spelled out in the literal, so the result does not depend on the date format
    // of the session.
    EXPECT_EQ(d.convertToString(&JXDBOraclePhraseBook, status),
              "TO_DATE('1998/07/04 13:05:09','YYYY/MM/DD HH24:MI:SS')");

    JXDBOracleData b(4, JXDBOracleType::Raw, JXDBValue::Blob, JXDBOciExternalType::LongRaw);
    JXDBBlob bytes("\x0A\x1B", 2);
    b.appType = JXDBValue::Blob;
    b.appAddress = &bytes;
    EXPECT_EQ(b.convertToString(&JXDBOraclePhraseBook, status), "HEXTORAW('0A1B')");

    JXDBOracleData n = numberBuffer();
    int32_t seven = 7;
    n.appType = JXDBValue::Long;
    n.appAddress = &seven;
    EXPECT_EQ(n.convertToString(&JXDBOraclePhraseBook, status), "7");
    EXPECT_TRUE(status.isValid());

    // A duration has no literal of its own here, so NULL is written in its place.
    JXDBOracleData dur(8, 0, JXDBValue::Duration, 0);
    JXDBDuration hour(3600000);
    dur.appType = JXDBValue::Duration;
    dur.appAddress = &hour;
    EXPECT_EQ(dur.convertToString(&JXDBOraclePhraseBook, status), "NULL");

    // A string variable for a number column that holds no number: refused, the null literal.
    JXCString word("abc");
    n.appType = JXDBValue::String;
    n.appAddress = &word;
    // The text NULL would be accepted in a statement, so the caller has to check status to tell
    // this refusal from a real null.
    EXPECT_EQ(n.convertToString(&JXDBOraclePhraseBook, status), "NULL");
    EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported);
}

}  // namespace
