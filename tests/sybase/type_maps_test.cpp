// The type maps, values read from bind-buffer elements, and the copy into application variables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "JXDBStatus.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibValue.h"

namespace {

using V = JXDBValue;
using SV = JXDBSybCtLibValue;

// Checks the conversions between Sybase's datatypes and the library's value types, without any
// server. Plain tables cover the three maps: Client-Library datatype to value type, value type to
// bind type, and catalog type number to datatype. The fixture tests then lay out bind buffers by
// hand, in the form a fetch would leave them, and read single elements out of them as values. The
// last test covers the final step, copying a value into an application variable. Throughout, a
// type with no counterpart gives NoType, -1 or a null, and a failed conversion gives a null or a
// return of 0.
TEST(SybaseTypeMaps, OpenClientDatatypeToValueType)
{
    const struct { long datatype; V::ValueType type; } cases[] = {
        {CS_CHAR_TYPE, V::String}, {CS_TEXT_TYPE, V::String}, {CS_VARCHAR_TYPE, V::String},
        {CS_BINARY_TYPE, V::Blob}, {CS_IMAGE_TYPE, V::Blob}, {CS_VARBINARY_TYPE, V::Blob},
        {CS_TINYINT_TYPE, V::Short}, {CS_SMALLINT_TYPE, V::Short}, {CS_BIT_TYPE, V::Short},
        {CS_INT_TYPE, V::Long}, {CS_REAL_TYPE, V::Float}, {CS_FLOAT_TYPE, V::Double},
        {CS_DATETIME_TYPE, V::DateTime}, {CS_DATETIME4_TYPE, V::DateTime},
        {CS_MONEY_TYPE, V::Decimal}, {CS_MONEY4_TYPE, V::Decimal}, {CS_NUMERIC_TYPE, V::Decimal},
        {CS_DECIMAL_TYPE, V::Decimal}, {CS_LONGCHAR_TYPE, V::NoType}, {CS_LONGBINARY_TYPE, V::NoType},
        {20, V::NoType}, {-1, V::NoType},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SV::toValueType(c.datatype), c.type) << "datatype " << c.datatype;
}

TEST(SybaseTypeMaps, ValueTypeToBindType)
{
    // Indexed by the numeric value of the value type, so the entries must stay in the order of
    // that enumeration. The -1 marks the one type that has no bind type.
    const int expected[V::NumberOfTypes] = {
        CS_CHAR_TYPE, CS_TINYINT_TYPE, CS_TINYINT_TYPE, CS_SMALLINT_TYPE, CS_SMALLINT_TYPE, CS_SMALLINT_TYPE,
        CS_SMALLINT_TYPE, CS_INT_TYPE, CS_INT_TYPE, CS_INT_TYPE, CS_INT_TYPE, CS_REAL_TYPE, CS_FLOAT_TYPE,
        CS_DECIMAL_TYPE, CS_DATETIME_TYPE, CS_DATETIME_TYPE, -1, CS_CHAR_TYPE, CS_IMAGE_TYPE};
    for (int t = 0; t < V::NumberOfTypes; ++t) {
        V::ValueType type = static_cast<V::ValueType>(t);
        EXPECT_EQ(SV::toSybBindType(type), expected[t]) << V::typeName(type);
    }
    // 19 is one past the nineteen types listed above, 0 to 18, and must give -1 rather than read
    // beyond the map.
    EXPECT_EQ(SV::toSybBindType(static_cast<V::ValueType>(19)), -1);
}

TEST(SybaseTypeMaps, CatalogTypeToDatatype)
{
    // Several catalog numbers may share one datatype: 37 and 45 both give CS_BINARY_TYPE. Numbers
    // that are not in the map, such as 0 and 200, give -1.
    const struct { int catalog; int datatype; } cases[] = {
        {34, CS_IMAGE_TYPE}, {35, CS_TEXT_TYPE}, {37, CS_BINARY_TYPE}, {45, CS_BINARY_TYPE}, {38, CS_INT_TYPE},
        {56, CS_INT_TYPE}, {39, CS_CHAR_TYPE}, {47, CS_CHAR_TYPE}, {48, CS_TINYINT_TYPE}, {50, CS_BIT_TYPE},
        {52, CS_SMALLINT_TYPE}, {55, CS_DECIMAL_TYPE}, {106, CS_DECIMAL_TYPE}, {58, CS_DATETIME4_TYPE},
        {59, CS_REAL_TYPE}, {60, CS_MONEY_TYPE}, {110, CS_MONEY_TYPE}, {61, CS_DATETIME_TYPE},
        {111, CS_DATETIME_TYPE}, {62, CS_FLOAT_TYPE}, {109, CS_FLOAT_TYPE}, {63, CS_NUMERIC_TYPE},
        {108, CS_NUMERIC_TYPE}, {122, CS_MONEY4_TYPE}, {0, -1}, {200, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SV::toCtLibType(c.catalog), c.datatype) << "catalog type " << c.catalog;
}

// A context of its own, with the library's callbacks bound to `status` while `wrapper` stands.
class SybaseValueTest : public ::testing::Test {
protected:
    // Allocated anew for each test; the tests use it for conversions only, so no connection is
    // opened.
    void SetUp() override { ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context), CS_SUCCEED); }
    void TearDown() override { cs_ctx_drop(context); }

    // The element made by CS-Library from text.
    template <class T> T fromText(const char* text, CS_INT datatype, CS_INT precision = 0, CS_INT scale = 0)
    {
        T value{};
        CS_DATAFMT source = {};
        source.datatype = CS_CHAR_TYPE;
        // The length of the characters alone; the terminator is not part of the source value.
        source.maxlength = static_cast<CS_INT>(std::strlen(text));
        CS_DATAFMT destination = {};
        destination.datatype = datatype;
        destination.maxlength = sizeof value;
        // Needed for decimal and numeric targets; the date-time caller leaves both at 0.
        destination.precision = precision;
        destination.scale = scale;
        CS_INT length = 0;
        // This has to be EXPECT, since a fatal assertion cannot be used in a function that returns
        // a value. After a failure the caller gets whatever value then holds.
        EXPECT_EQ(cs_convert(context, &source, const_cast<char*>(text), &destination, &value, &length), CS_SUCCEED)
            << text;
        return value;
    }

    CS_CONTEXT* context = nullptr;
};

TEST_F(SybaseValueTest, ElementsOfEachNativeTypeAtRowTwo)
{
    // Three-row buffers; row 2 is read.
    char chars[3 * 11] = {};
    // Row 2 of elements 11 bytes wide starts at byte 2 x 11 = 22.
    std::memcpy(chars + 22, "hello", 5);
    // After the buffer come the length of the value, the row and the element size: 5 bytes, row 2,
    // 11 bytes per element.
    SV text(context, V::String, CS_VARCHAR_TYPE, chars, 5, 2, 11);
    EXPECT_EQ(text.type(), V::String);
    EXPECT_EQ(text.asString(), "hello");

    // The value holds a zero byte, so the blob must be built from the given length and not stop at
    // the zero.
    unsigned char bytes[3 * 4] = {0, 0, 0, 0, 0, 0, 0, 0, 0xde, 0xad, 0x00, 0xef};
    SV blob(context, V::Blob, CS_IMAGE_TYPE, bytes, 4, 2, 4);
    ASSERT_EQ(blob.type(), V::Blob);
    EXPECT_EQ(blob.asBlob(), JXDBBlob(bytes + 8, 4));

    CS_SMALLINT shorts[3] = {1, 2, -7};
    // The size passed is 1, yet the elements are CS_SMALLINTs. Stepping by that size would land on
    // byte 2 and read the 2 of row 1; the -7 shows that the step is that of the element's own
    // type.
    SV small(context, V::Short, CS_BIT_TYPE, shorts, 2, 2, 1);
    EXPECT_EQ(small.type(), V::Short);
    EXPECT_EQ(small.asShort(), -7);

    CS_INT ints[3] = {0, 0, -2000000000};
    SV number(context, V::Long, CS_INT_TYPE, ints, 4, 2, 4);
    EXPECT_EQ(number.type(), V::Long);
    EXPECT_EQ(number.asLong(), -2000000000);

    CS_REAL reals[3] = {0, 0, 1.5f};
    EXPECT_EQ(SV(context, V::Float, CS_REAL_TYPE, reals, 4, 2, 4).asFloat(), 1.5f);
    CS_FLOAT doubles[3] = {0, 0, -2.25};
    EXPECT_EQ(SV(context, V::Double, CS_FLOAT_TYPE, doubles, 8, 2, 8).asDouble(), -2.25);

    CS_DATETIME dates[3] = {};
    // Made by CS-Library from text, so the test need not know how the date and time are encoded.
    dates[2] = fromText<CS_DATETIME>("2001-01-15 10:20:30.500", CS_DATETIME_TYPE);
    SV when(context, V::DateTime, CS_DATETIME_TYPE, dates, 8, 2, 8);
    ASSERT_EQ(when.type(), V::DateTime);
    EXPECT_EQ(when.asDateTime(), JXDBDateTime(2001, 1, 15, 10, 20, 30, 500));  // January is 1, not 0

    CS_DECIMAL decimals[3] = {};
    decimals[2] = fromText<CS_DECIMAL>("-1234.5600", CS_DECIMAL_TYPE, 22, 4);
    // A money column is read from a CS_DECIMAL element: the native type says money, while the
    // buffer holds decimals. The scale of 4 is kept, down to the trailing zeros.
    SV money(context, V::Decimal, CS_MONEY_TYPE, decimals, 35, 2, 35);
    ASSERT_EQ(money.type(), V::Decimal);
    EXPECT_EQ(money.asDecimal().asString(), "-1234.5600");
}

// The reader fills the row's own slot element by element: a slot of the column's kind keeps its
// text buffer, a null element leaves a null of the column's kind, another kind replaces the value.
TEST_F(SybaseValueTest, AssignFillsATargetInPlace)
{
    // Two rows of 41 bytes: 40 times x in row 0, and 30 times y in row 1.
    char chars[2 * 41] = {};
    std::memset(chars, 'x', 40);
    std::memset(chars + 41, 'y', 30);
    JXDBValue slot;
    SV::assign(slot, context, V::String, CS_VARCHAR_TYPE, chars, 40, 0, 41);
    ASSERT_EQ(slot.type(), V::String);
    // Remembers where the 40-character text lives. The next one has 30 characters and fits, so the
    // slot should reuse the same memory.
    const char* buffer = slot.stringData()->data();
    SV::assign(slot, context, V::String, CS_VARCHAR_TYPE, chars, 30, 1, 41);
    EXPECT_EQ(slot.asString(), std::string(30, 'y').c_str());
    EXPECT_EQ(slot.stringData()->data(), buffer);

    // A length of 0 means null, even though row 1 of the buffer still holds its y characters. The
    // slot stays a String.
    SV::assign(slot, context, V::String, CS_VARCHAR_TYPE, chars, 0, 1, 41);
    EXPECT_TRUE(slot.isNull());
    EXPECT_EQ(slot.type(), V::String);

    CS_INT ints[2] = {5, -9};
    // The slot is a null String at this point, so the assignment has to change its kind and clear
    // the null as well.
    SV::assign(slot, context, V::Long, CS_INT_TYPE, ints, 4, 1, 4);
    EXPECT_EQ(slot.type(), V::Long);
    EXPECT_FALSE(slot.isNull());
    EXPECT_EQ(slot.asLong(), -9);
}

TEST_F(SybaseValueTest, DecimalsOfHighPrecisionKeepEveryDigit)
{
    // 28 digits before the point and 10 after it use the full precision of 38. A detour through a
    // double would lose most of them.
    CS_DECIMAL element = fromText<CS_DECIMAL>("-1234567890123456789012345678.1234567890", CS_NUMERIC_TYPE, 38, 10);
    SV value(context, V::Decimal, CS_NUMERIC_TYPE, &element, 35, 0, 35);
    EXPECT_EQ(value.asDecimal().asString(), "-1234567890123456789012345678.1234567890");
}

TEST_F(SybaseValueTest, ZeroLengthAndUnmappedTypesGiveNulls)
{
    char chars[4] = "abc";
    // The buffer holds abc, but the length of 0 decides: the value is a null that still has its
    // type.
    SV empty(context, V::String, CS_CHAR_TYPE, chars, 0, 0, 4);
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.type(), V::String);
    // The value type asks for a String and the length is 3, yet an unmapped native type gives a
    // null instead of a guess at the bytes.
    for (int native : {CS_LONGCHAR_TYPE, CS_LONGBINARY_TYPE, 25}) {
        SV other(context, V::String, native, chars, 3, 0, 4);
        EXPECT_TRUE(other.isNull()) << native;
    }
}

TEST_F(SybaseValueTest, FailedConversionLeavesANullAndTellsTheBoundStatus)
{
    JXDBStatus status;
    // Has to stand before the conversion, as the message goes to the status bound at that moment.
    JXDBSybCtLibCallWrapper wrapper(context, nullptr, &status);
    char text[] = "abc";
    CS_DECIMAL out = {};
    EXPECT_EQ(SV::jxdbCtConvert(context, text, CS_CHAR_TYPE, 3, CS_DECIMAL_TYPE, &out, 35, 10, 2), 0);
    EXPECT_EQ(status.errorCode(), JXDBStatus::VendorLib);

    CS_DATETIME bad = {3000000, 0};  // far beyond the last day CS-Library knows
    // No return code is at hand when a value is constructed; the null is how the failed date
    // conversion shows.
    SV date(context, V::DateTime, CS_DATETIME_TYPE, &bad, 8, 0, 8);
    EXPECT_TRUE(date.isNull());
}

TEST(SybaseConvertAndCopy, WritesTheTargetOrRefuses)
{
    int32_t asInt = 5;
    // The blanks around the number are accepted: " 42 " gives 42.
    EXPECT_EQ(SV::convertAndCopyValue(V(" 42 "), V::Int, &asInt), 1);
    EXPECT_EQ(asInt, 42);
    // A Long target is a 32-bit integer, the same width as Int, so the caller has to pass an
    // int32_t and not a C++ long.
    int32_t asLong = 0;
    EXPECT_EQ(SV::convertAndCopyValue(V::makeLong(-9), V::Long, &asLong), 1);
    EXPECT_EQ(asLong, -9);
    double asDouble = 0;
    EXPECT_EQ(SV::convertAndCopyValue(V(2.5), V::Double, &asDouble), 1);
    EXPECT_EQ(asDouble, 2.5);
    JXCString asString;
    EXPECT_EQ(SV::convertAndCopyValue(V(7), V::String, &asString), 1);
    EXPECT_EQ(asString, "7");
    JXDBBlob asBlob;
    EXPECT_EQ(SV::convertAndCopyValue(V(JXDBBlob("xy", 2)), V::Blob, &asBlob), 1);
    EXPECT_EQ(asBlob, JXDBBlob("xy", 2));
    JXDBDateTime asDateTime = JXDBDateTime::fromMillis(0);
    JXDBDateTime when(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(SV::convertAndCopyValue(V(when), V::DateTime, &asDateTime), 1);
    EXPECT_EQ(asDateTime, when);
    JXDecimalPortable asDecimal;
    // The text's scale survives the copy: 12.50 does not become 12.5.
    EXPECT_EQ(SV::convertAndCopyValue(V("12.50"), V::Decimal, &asDecimal), 1);
    EXPECT_EQ(asDecimal.asString(), "12.50");

    // Refused: a text that is no number (the destination keeps its bytes), Tiny, past Blob.
    int32_t untouched = 1234;
    EXPECT_EQ(SV::convertAndCopyValue(V("twelve"), V::Int, &untouched), 0);
    EXPECT_EQ(untouched, 1234);
    char tiny = 3;
    // 1 would fit into a char; Tiny is refused as a target whatever the value is.
    EXPECT_EQ(SV::convertAndCopyValue(V(1), V::Tiny, &tiny), 0);
    EXPECT_EQ(tiny, 3);
    EXPECT_EQ(SV::convertAndCopyValue(V(1), static_cast<V::ValueType>(19), &tiny), 0);
    JXDBDuration duration(5);
    // Refused although the source is itself a Duration, and the target keeps its 5 milliseconds.
    EXPECT_EQ(SV::convertAndCopyValue(V(JXDBDuration(9)), V::Duration, &duration), 0);
    EXPECT_EQ(duration.milliseconds(), 5);

    // A null passes the conversion test and writes what its accessor gives.
    int32_t fromNull = 77;
    // A return of 1 therefore does not mean that there was a value: a null String gives 0 in the
    // int, and callers who care must test for null themselves.
    EXPECT_EQ(SV::convertAndCopyValue(V(V::String), V::Int, &fromNull), 1);
    EXPECT_EQ(fromNull, 0);
}

}  // namespace
