// The type tables and the values built from buffer elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "JXDBOracleValue.h"
#include "JXZone.h"

namespace {

// A row holds the arguments for the three mapping functions and the result expected from each. All
// three take type, precision and scale, but only toOciBindLength also takes storageLength.
struct TypeCase {
    short oracleType, precision, scale, storageLength;
    JXDBValue::ValueType valueType;
    int externalType;
    // The buffer size for one element. Decimal sizes come from the widest text: NUMBER(10,2) needs
    // 10 digits plus 3, giving 13. NUMBER(5,5) adds a leading zero, giving 9, and NUMBER(5,-2)
    // adds two trailing zeros, giving 10. A negative storage length gives 0.
    int bytes;
};

// Precision is tested before scale, so NUMBER(0,0) is a floating number.
const TypeCase typeCases[] = {
    {1, 0, 0, 30, JXDBValue::String, 1, 30},
    {2, 0, 0, 22, JXDBValue::Double, 4, 8},
    {2, 38, 0, 22, JXDBValue::Long, 3, 4},
    {2, 10, 0, 22, JXDBValue::Long, 3, 4},
    // Decimal text: sign, digits, point and terminator.
    {2, 10, 2, 22, JXDBValue::Decimal, 5, 13},
    {2, 38, 2, 22, JXDBValue::Decimal, 5, 41},
    {2, 5, 5, 22, JXDBValue::Decimal, 5, 9},
    {2, 5, -2, 22, JXDBValue::Decimal, 5, 10},
    {2, 126, -127, 22, JXDBValue::Double, 4, 8},
    {2, 0, -127, 22, JXDBValue::Double, 4, 8},
    {8, 0, 0, 0, JXDBValue::String, 8, 4},
    {11, 0, 0, 16, JXDBValue::String, 8, 18},
    {12, 0, 0, 7, JXDBValue::DateTime, 12, 7},
    {23, 0, 0, 16, JXDBValue::Blob, 24, 16},
    {24, 0, 0, 0, JXDBValue::Blob, 24, 4},
    {96, 0, 0, 3, JXDBValue::String, 8, 3},
    {102, 0, 0, 0, JXDBValue::NoType, 102, 64},
    {106, 0, 0, 0, JXDBValue::String, 8, 20},
    {999, 0, 0, 10, JXDBValue::NoType, 0, 0},
    {1, 0, 0, -5, JXDBValue::String, 1, 0},
};

TEST(OracleTypeTables, MapEachInternalType)
{
    for (const TypeCase& c : typeCases) {
        // EXPECT failures don't end the loop, so the trace names the failing row. Both type 1 rows
        // print the same trace, because storageLength isn't part of it.
        SCOPED_TRACE(testing::Message() << "type " << c.oracleType << " (" << c.precision << "," << c.scale << ")");
        EXPECT_EQ(JXDBOracleValue::toValueType(c.oracleType, c.precision, c.scale), c.valueType);
        EXPECT_EQ(JXDBOracleValue::toOciEtype(c.oracleType, c.precision, c.scale), c.externalType);
        EXPECT_EQ(JXDBOracleValue::toOciBindLength(c.oracleType, c.precision, c.scale, c.storageLength), c.bytes);
    }
}

TEST(OracleTypeTables, CatalogTypeNamesCompareExactly)
{
    // The match is on the whole name and is case-sensitive: LONG and LONG RAW differ, and lower
    // case varchar2 gives 0, as unknown and empty names do. FLOAT shares type 2 with NUMBER.
    const struct {
        const char* name;
        int type;
    } cases[] = {{"VARCHAR2", 1}, {"NUMBER", 2}, {"DATE", 12}, {"RAW", 23}, {"LONG RAW", 24}, {"ROWID", 11},
                 {"CHAR", 96},    {"FLOAT", 2},  {"LONG", 8},  {"varchar2", 0}, {"XMLTYPE", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(JXDBOracleValue::toOciItype(c.name), c.type) << c.name;
}

class OracleValueFromBuffer : public testing::Test {
protected:
    // The date tests build and read times in JXZone::local(). A fatal failure here makes gtest
    // skip the test body.
    void SetUp() override { ASSERT_TRUE(JXZone::local().isLocal()); }
};

TEST_F(OracleValueFromBuffer, DateBytesDecodeInTheLocalZone)
{
    // Century and year are stored plus 100, and hour, minute and second plus 1. So 119, 120 is
    // 1920 and 11, 31, 1 is 10:30:00, while month and day are stored as they are.
    unsigned char date[7] = {119, 120, 1, 15, 11, 31, 1};
    // The last two arguments are the element's returned length and its null indicator, where 0
    // means a value is present.
    JXDBOracleValue v(JXDBValue::DateTime, date, 7, 0);
    ASSERT_EQ(v.type(), JXDBValue::DateTime);
    ASSERT_FALSE(v.isNull());
    JXCivilTime t = v.asDateTime().civil(JXZone::local());
    EXPECT_EQ(t.year, 1920);
    EXPECT_EQ(t.month, 1u);
    EXPECT_EQ(t.day, 15u);
    EXPECT_EQ(t.hour, 10u);
    EXPECT_EQ(t.minute, 30u);
    EXPECT_EQ(t.second, 0u);
}

TEST_F(OracleValueFromBuffer, DatesRoundTripThroughTheSevenBytes)
{
    // The set covers midnight, the last second of a year, and years whose last two digits are 00.
    // The two 2024 dates are days on which Central European clocks change, at times outside the
    // skipped and repeated hours.
    const JXCivilTime times[] = {{1998, 7, 4, 13, 5, 9, 0},  {2000, 1, 1, 0, 0, 0, 0},  {1999, 12, 31, 23, 59, 59, 0},
                                 {1900, 3, 1, 0, 30, 0, 0},   {2024, 3, 31, 0, 30, 0, 0}, {2024, 10, 27, 23, 30, 0, 0}};
    for (const JXCivilTime& t : times) {
        unsigned char bytes[7];
        JXDBOracleValue::encodeDate(JXDBDateTime(t, JXZone::local()), bytes);
        // For 1998 this is 19 + 100 = 119, and the next byte is 98 + 100 = 198.
        EXPECT_EQ(bytes[0], t.year / 100 + 100);
        EXPECT_EQ(bytes[1], t.year % 100 + 100);
        EXPECT_EQ(bytes[3], t.day);
        EXPECT_EQ(bytes[4], t.hour + 1);
        JXCivilTime back = JXDBOracleValue::decodeDate(bytes).civil(JXZone::local());
        EXPECT_EQ(back.year, t.year);
        EXPECT_EQ(back.month, t.month);
        EXPECT_EQ(back.day, t.day);
        EXPECT_EQ(back.hour, t.hour);
        EXPECT_EQ(back.minute, t.minute);
        EXPECT_EQ(back.second, t.second);
    }
    // A round trip would still pass if encoder and decoder shared the same mistake, so one date is
    // also compared with fixed bytes. 13:05:09 becomes 14, 6, 10.
    unsigned char july[7];
    JXDBOracleValue::encodeDate(JXDBDateTime(1998, 7, 4, 13, 5, 9), july);
    const unsigned char expected[7] = {119, 198, 7, 4, 14, 6, 10};
    EXPECT_EQ(0, std::memcmp(july, expected, 7));
}

TEST_F(OracleValueFromBuffer, NumbersTextAndBytes)
{
    // Four bytes match the bind length that the table expects for whole numbers.
    int32_t minusTwo = -2;
    JXDBOracleValue l(JXDBValue::Long, reinterpret_cast<unsigned char*>(&minusTwo), 4, 0);
    EXPECT_EQ(l.type(), JXDBValue::Long);
    EXPECT_EQ(l.asLong(), -2);

    double d = 2.5;
    JXDBOracleValue dv(JXDBValue::Double, reinterpret_cast<unsigned char*>(&d), 8, 0);
    EXPECT_EQ(dv.asDouble(), 2.5);

    unsigned char decimal[40] = "123.45";
    // The text fills indexes 0 to 5 and its NUL is at 6, so the junk starts just past the
    // terminator. None of it may reach the decimal.
    std::memcpy(decimal + 7, "junk", 4);
    JXDBOracleValue dec(JXDBValue::Decimal, decimal, 6, 0);
    EXPECT_EQ(dec.asDecimal().asString(), "123.45");

    // The text has no digit before the point and must still parse. 0.5 is exact in binary, so
    // plain equality works.
    unsigned char half[40] = ".5";
    EXPECT_EQ(JXDBOracleValue(JXDBValue::Decimal, half, 2, 0).asDecimal().asDouble(), 0.5);

    // An element without its NUL is read no further than its returned length.
    unsigned char full[4] = {'1', '2', '3', '4'};
    EXPECT_EQ(JXDBOracleValue(JXDBValue::Decimal, full, 4, 0).asDecimal().asString(), "1234");

    // The returned length decides where a string ends, not the first NUL, so all five bytes must
    // survive.
    unsigned char text[5] = {'a', 0, 'b', 'c', 'd'};
    JXDBOracleValue s(JXDBValue::String, text, 5, 0);
    EXPECT_EQ(s.asString().length(), 5u);
    // The explicit 5 is needed because the literal holds a NUL after its first character.
    EXPECT_EQ(s.asString(), JXCString("a\0bcd", 5));

    unsigned char bytes[3] = {1, 0xAB, 0};
    JXDBOracleValue b(JXDBValue::Blob, bytes, 3, 0);
    EXPECT_EQ(b.asBlob().length(), 3u);
    EXPECT_EQ(b.asBlob().data()[1], 0xAB);
}

TEST_F(OracleValueFromBuffer, NullIndicatorAndUnmappedKindsGiveNull)
{
    // The bytes are non-zero, so a null result can't come from an empty buffer.
    unsigned char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (JXDBValue::ValueType t : {JXDBValue::Char, JXDBValue::Long, JXDBValue::Double, JXDBValue::Decimal,
                                   JXDBValue::DateTime, JXDBValue::String, JXDBValue::Blob}) {
        // Indicator -1 makes the value null whatever the buffer holds, yet the value keeps the
        // type it was asked for.
        JXDBOracleValue v(t, junk, 8, -1);
        EXPECT_TRUE(v.isNull()) << JXDBValue::typeName(t);
        EXPECT_EQ(v.type(), t);
    }
    // Here the indicator says a value is present, but these kinds aren't built from a buffer, so
    // the result is null all the same.
    for (JXDBValue::ValueType t : {JXDBValue::Short, JXDBValue::Float, JXDBValue::Int, JXDBValue::Duration})
        EXPECT_TRUE(JXDBOracleValue(t, junk, 8, 0).isNull()) << JXDBValue::typeName(t);
    EXPECT_TRUE(JXDBOracleValue(JXDBValue::NoType, junk, 8, 0).isNull());
}

}  // namespace
