// JXDBValue: kinds, conversions, canConvert, storage reuse; JXDBBlob buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "JXDBBlob.h"
#include "JXDBValue.h"
#include "JXSet.h"

namespace {

using V = JXDBValue;

// Lists the kinds in their numeric order, so that each must equal its index. A new kind needs an
// entry here too, since the loop runs up to NumberOfTypes.
TEST(JXDBValueTest, KindsAreNumberedAsTheLibrariesRelyOn) {
    const V::ValueType all[] = {V::NoType, V::Char,  V::UnsignedChar, V::Tiny,    V::UnsignedTiny, V::Short,
                                V::UnsignedShort, V::Int, V::UnsignedInt, V::Long, V::UnsignedLong, V::Float,
                                V::Double, V::Decimal, V::Date, V::DateTime, V::Duration, V::String, V::Blob};
    for (int i = 0; i < V::NumberOfTypes; ++i) EXPECT_EQ(all[i], i) << V::typeName(all[i]);
    EXPECT_STREQ(V::typeName(V::UnsignedLong), "UnsignedLong");
    // Blob is 18, so 19 is the first number past the known kinds; typeName must answer it with a
    // text and not read beyond its names.
    EXPECT_STREQ(V::typeName(static_cast<V::ValueType>(19)), "Unknown");
}

// The constructor chosen by the C++ type decides the kind. Tiny, UnsignedTiny, Long and
// UnsignedLong have makers of their own, because a plain 3 already means Int.
TEST(JXDBValueTest, EachCppTypeGivesItsKind) {
    EXPECT_EQ(V('x').type(), V::Char);
    EXPECT_EQ(V(static_cast<signed char>(-3)).type(), V::Char);
    EXPECT_EQ(V(static_cast<unsigned char>(3)).type(), V::UnsignedChar);
    EXPECT_EQ(V(static_cast<short>(3)).type(), V::Short);
    EXPECT_EQ(V(static_cast<unsigned short>(3)).type(), V::UnsignedShort);
    EXPECT_EQ(V(3).type(), V::Int);
    EXPECT_EQ(V(3u).type(), V::UnsignedInt);
    EXPECT_EQ(V::makeLong(3).type(), V::Long);
    EXPECT_EQ(V::makeUnsignedLong(3).type(), V::UnsignedLong);
    EXPECT_EQ(V::makeTiny(3).type(), V::Tiny);
    EXPECT_EQ(V::makeUnsignedTiny(3).type(), V::UnsignedTiny);
    EXPECT_EQ(V(1.0f).type(), V::Float);
    EXPECT_EQ(V(1.0).type(), V::Double);
    EXPECT_EQ(V(JXDecimalPortable("1")).type(), V::Decimal);
    EXPECT_EQ(V(JXDate(2000, 1, 1)).type(), V::Date);
    EXPECT_EQ(V(JXDBDateTime()).type(), V::DateTime);
    EXPECT_EQ(V(JXDBDuration(1)).type(), V::Duration);
    EXPECT_EQ(V("s").type(), V::String);
    EXPECT_EQ(V(JXCString("s")).type(), V::String);
    EXPECT_EQ(V(JXDBBlob(4)).type(), V::Blob);
    // A kind passed as the argument makes a null of that kind; it is not taken as an integer.
    EXPECT_EQ(V(V::Date).type(), V::Date);
    EXPECT_TRUE(V(V::Date).isNull());
    // A number outside the enumeration falls back to NoType.
    EXPECT_EQ(V(static_cast<V::ValueType>(77)).type(), V::NoType);
}

// Long is 32 bits, as the access libraries copy exactly four bytes into application variables.
TEST(JXDBValueTest, LongIsThirtyTwoBits) {
    // sizeof looks only at the return type, so these lines check the width of the accessors'
    // results and not any stored value.
    EXPECT_EQ(sizeof(V::makeLong(0).asLong()), 4u);
    EXPECT_EQ(sizeof(V::makeLong(0).asUnsignedLong()), 4u);
    // The same 32 bits are read as signed: 4294967295 is 2^32 - 1, with all bits set, which is -1.
    EXPECT_EQ(V::makeUnsignedLong(4294967295u).asLong(), -1);
    EXPECT_EQ(V::makeLong(std::numeric_limits<int32_t>::min()).asString(), "-2147483648");
}

// The answer can depend on the value and not just on its kind: the text "7" converts to Int, but
// "abc" does not.
struct ConversionCase {
    const char* name;
    V value;
    V::ValueType target;
    bool converts;
    V expected;  // convertTo(target); a null of target where it does not convert
};

// Makes a failed row show its name, as the value inside has no printed form that GoogleTest would
// find.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Holds the two methods to one answer. convertTo reports no failure of its own: when canConvert
// says no, the result is a null of the target kind, so a caller who must tell a refusal from a
// null source has to ask canConvert.
TEST_P(Conversion, CanConvertAndConvertToAgree) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(c.value.canConvert(c.target), c.converts);
    V got = c.value.convertTo(c.target);
    // EXPECT_TRUE shows only that the comparison was false, so the kinds and texts are written
    // into the message by hand.
    EXPECT_TRUE(got == c.expected) << "got " << V::typeName(got.type()) << (got.isNull() ? " null" : " ")
                                   << got.asString().str() << ", want " << c.expected.asString().str();
}

const double inf = std::numeric_limits<double>::infinity();
// Three bytes with no terminating zero, so every use has to pass the length.
const unsigned char abc[] = {'a', 'b', 'c'};

// Floating-point sources are cut toward zero and held to the target's range: -12.9 gives -12, 1e20
// gives the largest int and -3e9 stops at -2147483648. Integer sources keep their low bits
// instead: 300 is 256 + 44 and becomes the char 44, and -1 becomes 4294967295. NaN gives 0. Floats
// become the shortest decimal text that reads back the same, so 0.1f gives "0.1" and not the
// longer digits of its double value.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Conversion,
    ::testing::Values(
        ConversionCase{"DoubleToIntWhole", V(12.0), V::Int, true, V(12)},
        ConversionCase{"DoubleToIntCutTowardZero", V(-12.9), V::Int, true, V(-12)},
        ConversionCase{"DoubleToIntHeldToRange", V(1e20), V::Int, true, V(std::numeric_limits<int>::max())},
        ConversionCase{"DoubleToLongHeldToRange", V(-3e9), V::Long, true, V::makeLong(std::numeric_limits<int32_t>::min())},
        ConversionCase{"NaNToIntIsZero", V(std::nan("")), V::Int, true, V(0)},
        ConversionCase{"InfinityToUnsignedShort", V(inf), V::UnsignedShort, true, V(static_cast<unsigned short>(65535))},
        ConversionCase{"IntToCharKeepsLowBits", V(300), V::Char, true, V(static_cast<char>(44))},
        ConversionCase{"MinusOneToUnsignedInt", V(-1), V::UnsignedInt, true, V(4294967295u)},
        ConversionCase{"UnsignedLongToLongWraps", V::makeUnsignedLong(4294967295u), V::Long, true, V::makeLong(-1)},
        ConversionCase{"CharToShort", V('A'), V::Short, true, V(static_cast<short>(65))},
        ConversionCase{"IntToDouble", V(7), V::Double, true, V(7.0)},
        ConversionCase{"IntToFloat", V(7), V::Float, true, V(7.0f)},
        ConversionCase{"IntToTiny", V(-5), V::Tiny, true, V::makeTiny(-5)},
        ConversionCase{"IntToDecimal", V(-42), V::Decimal, true, V(JXDecimalPortable("-42"))},
        ConversionCase{"DoubleToDecimal", V(0.1), V::Decimal, true, V(JXDecimalPortable("0.1"))},
        ConversionCase{"FloatToDecimalShortest", V(0.1f), V::Decimal, true, V(JXDecimalPortable("0.1"))},
        ConversionCase{"DecimalToDouble", V(JXDecimalPortable("-12.5")), V::Double, true, V(-12.5)},
        ConversionCase{"DecimalToLong", V(JXDecimalPortable("99.99")), V::Long, true, V::makeLong(99)},
        ConversionCase{"IntToString", V(-5), V::String, true, V("-5")},
        ConversionCase{"CharToStringIsItsNumber", V('A'), V::String, true, V("65")},
        ConversionCase{"DoubleToStringShortest", V(1.5), V::String, true, V("1.5")},
        ConversionCase{"FloatToStringShortest", V(0.1f), V::String, true, V("0.1")},
        ConversionCase{"DecimalToStringKeepsScale", V(JXDecimalPortable("-0.50")), V::String, true, V("-0.50")},
        ConversionCase{"IntToDateNot", V(5), V::Date, false, V(V::Date)},
        ConversionCase{"IntToBlobNot", V(5), V::Blob, false, V(V::Blob)},
        ConversionCase{"IntToDurationNot", V(5), V::Duration, false, V(V::Duration)}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// The whole text must be a number, though blanks around it are allowed: " 42  " converts, but "",
// "12abc" and "0x10" do not. A number too large even for a double, such as "1e400", is held to the
// int range, while the word "inf" converts to Double only. Dates are read with slashes or in ISO
// form, where the fraction .25 means 250 milliseconds, and an impossible day such as February 30
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Strings, Conversion,
    ::testing::Values(
        ConversionCase{"ToInt", V("7"), V::Int, true, V(7)},
        ConversionCase{"PaddedToLong", V(" 42  "), V::Long, true, V::makeLong(42)},
        ConversionCase{"PlusSign", V("+5"), V::Short, true, V(static_cast<short>(5))},
        ConversionCase{"FractionToIntCut", V("12.5"), V::Int, true, V(12)},
        ConversionCase{"ExponentToDouble", V("1e3"), V::Double, true, V(1000.0)},
        ConversionCase{"HugeToIntHeld", V("1e400"), V::Int, true, V(std::numeric_limits<int>::max())},
        ConversionCase{"TinyToDouble", V("1e-400"), V::Double, true, V(0.0)},
        ConversionCase{"WordToIntNot", V("abc"), V::Int, false, V(V::Int)},
        ConversionCase{"EmptyToIntNot", V(""), V::Int, false, V(V::Int)},
        ConversionCase{"TrailingJunkNot", V("12abc"), V::Int, false, V(V::Int)},
        ConversionCase{"HexNot", V("0x10"), V::Int, false, V(V::Int)},
        ConversionCase{"InfinityToDouble", V("inf"), V::Double, true, V(inf)},
        ConversionCase{"InfinityToIntNot", V("inf"), V::Int, false, V(V::Int)},
        ConversionCase{"ToDecimal", V("12.340"), V::Decimal, true, V(JXDecimalPortable("12.340"))},
        ConversionCase{"WordToDecimalNot", V("twelve"), V::Decimal, false, V(V::Decimal)},
        ConversionCase{"ToDateTime", V("1998/07/04 13:05:09"), V::DateTime, true, V(JXDBDateTime(1998, 7, 4, 13, 5, 9))},
        ConversionCase{"IsoToDateTime", V("1998-07-04T13:05:09.25"), V::DateTime, true,
                       V(JXDBDateTime(1998, 7, 4, 13, 5, 9, 250))},
        ConversionCase{"DateOnlyToDateTime", V("1998-07-04"), V::DateTime, true, V(JXDBDateTime(1998, 7, 4))},
        ConversionCase{"ToDate", V("1998/07/04"), V::Date, true, V(JXDate(1998, 7, 4))},
        ConversionCase{"DateTimeTextToDate", V("1998/07/04 23:59:59"), V::Date, true, V(JXDate(1998, 7, 4))},
        ConversionCase{"BadDateNot", V("1998/02/30"), V::Date, false, V(V::Date)},
        ConversionCase{"ToBlob", V("abc"), V::Blob, true, V(JXDBBlob(abc, 3))},
        ConversionCase{"ToDurationNot", V("5"), V::Duration, false, V(V::Duration)}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// For nulls the kind still counts: a null String converts to a null Int, but a null Blob does not,
// just as a filled Blob would not. Milliseconds are written only when they are not zero, padded to
// three digits, so 7 gives ":007". NoType converts in both directions and gives a null. The target
// 40 is no kind at all, so the result is a null of NoType.
INSTANTIATE_TEST_SUITE_P(
    OtherKinds, Conversion,
    ::testing::Values(
        ConversionCase{"DateToDateTimeMidnight", V(JXDate(1998, 7, 4)), V::DateTime, true, V(JXDBDateTime(1998, 7, 4))},
        ConversionCase{"DateTimeToDate", V(JXDBDateTime(1998, 7, 4, 23, 59)), V::Date, true, V(JXDate(1998, 7, 4))},
        ConversionCase{"DateTimeToString", V(JXDBDateTime(1998, 7, 4, 13, 5, 9)), V::String, true,
                       V("1998/07/04 13:05:09")},
        ConversionCase{"DateTimeWithMillisToString", V(JXDBDateTime(1998, 7, 4, 13, 5, 9, 7)), V::String, true,
                       V("1998/07/04 13:05:09:007")},
        ConversionCase{"DateToString", V(JXDate(1998, 7, 4)), V::String, true, V("1998/07/04")},
        ConversionCase{"DateToIntNot", V(JXDate(1998, 7, 4)), V::Int, false, V(V::Int)},
        ConversionCase{"DurationToItself", V(JXDBDuration(5)), V::Duration, true, V(JXDBDuration(5))},
        ConversionCase{"DurationToStringNot", V(JXDBDuration(5)), V::String, false, V(V::String)},
        ConversionCase{"BlobToString", V(JXDBBlob(abc, 3)), V::String, true, V("abc")},
        ConversionCase{"BlobToIntNot", V(JXDBBlob(abc, 3)), V::Int, false, V(V::Int)},
        ConversionCase{"AnythingToNoType", V(JXDBBlob(abc, 3)), V::NoType, true, V()},
        ConversionCase{"NoTypeToAnything", V(), V::Blob, true, V(V::Blob)},
        ConversionCase{"NullStringToInt", V(V::String), V::Int, true, V(V::Int)},
        ConversionCase{"NullBlobToIntNot", V(V::Blob), V::Int, false, V(V::Int)},
        ConversionCase{"NullIntToString", V(V::Int), V::String, true, V(V::String)},
        ConversionCase{"OutOfRangeTarget", V(1), static_cast<V::ValueType>(40), false, V()}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// Runs every accessor on a null of every kind, including pairs that could not convert. None may
// fail, and each gives the zero or empty value of its own result type.
TEST(JXDBValueTest, NullAccessorsGiveEmptyValues) {
    for (int t = 0; t < V::NumberOfTypes; ++t) {
        V null(static_cast<V::ValueType>(t));
        EXPECT_TRUE(null.isNull());
        EXPECT_EQ(null.asInt(), 0);
        EXPECT_EQ(null.asLong(), 0);
        EXPECT_EQ(null.asDouble(), 0.0);
        EXPECT_TRUE(null.asString().isNull());
        EXPECT_EQ(null.asBlob().length(), 0u);
        EXPECT_EQ(null.asDecimal().asString(), "0");
        EXPECT_EQ(null.asDate().dayNumber(), 0);
        EXPECT_EQ(null.asDateTime().millis(), 0);
        EXPECT_EQ(null.asDuration().milliseconds(), 0);
        // These two hand out a pointer to the stored object, so for a null there is nothing to
        // point at and callers must check before use.
        EXPECT_EQ(null.stringData(), nullptr);
        EXPECT_EQ(null.blobData(), nullptr);
    }
}

// Without an argument the kind stays, so a null can still say what it would hold; with an argument
// the kind changes too. Assigning a value ends the null state.
TEST(JXDBValueTest, SetNullKeepsOrChangesTheKind) {
    V v("text");
    v.setNull();
    EXPECT_EQ(v.type(), V::String);
    EXPECT_TRUE(v.isNull());
    v.setNull(V::Double);
    EXPECT_EQ(v.type(), V::Double);
    EXPECT_TRUE(v.isNull());
    v = 2.5;
    EXPECT_FALSE(v.isNull());
}

TEST(JXDBValueTest, AssignmentChangesKindAndCopiesAreIndependent) {
    // 100 characters are more than the object itself can hold, so the text lies in a separate
    // buffer. If the copy shared that buffer, the assignment of 5 to v would show in the copy.
    V v{JXCString(std::string(100, 's'))};
    V copy = v;
    v = 5;
    EXPECT_EQ(v.type(), V::Int);
    EXPECT_EQ(copy.asString().length(), 100u);
    copy = JXDBBlob(abc, 3);
    EXPECT_EQ(copy.type(), V::Blob);
    copy = JXDecimalPortable("1.25");
    EXPECT_EQ(copy.asString(), "1.25");
    copy = v;
    EXPECT_TRUE(copy == V(5));
    // Goes straight from one kind with a buffer to another, so the old text has to be released
    // before the blob takes its place.
    V fromText("abc");
    fromText = V(JXDBBlob(abc, 3));
    EXPECT_TRUE(fromText == V(JXDBBlob(abc, 3)));
}

// Reading rows assigns a new value into the same object many times: strings and blobs reuse
// the buffer they hold, and moves hand buffers over without copying.
TEST(JXDBValueTest, StringAndBlobBuffersAreReusedAndMoved) {
    // The text must be long: a short one may lie inside the string object, and its address would
    // then say nothing about whether the buffer was reused or moved.
    const std::string longText(200, 'a');
    V v{JXCString(longText)};
    const char* buffer = v.stringData()->data();
    // The new text of 12 characters fits into the buffer made for 200, so the address must not
    // change.
    v.setString("shorter text", 12);
    EXPECT_EQ(v.stringData()->data(), buffer);
    v = JXCString(std::string(150, 'b'));
    v = "plain";
    EXPECT_EQ(v.asString(), "plain");

    V moved(std::move(v));
    EXPECT_TRUE(v.isNull()) << "the source is left null";
    // A moved-from value keeps its kind and becomes null, so it can be assigned or asked again
    // without harm.
    EXPECT_EQ(v.type(), V::String);
    EXPECT_EQ(moved.asString(), "plain");

    V big{JXCString(longText)};
    const char* bigBuffer = big.stringData()->data();
    // std::move selects the form of asString for temporaries, which gives its buffer away; on a
    // named value asString leaves the text in place, as the checks above rely on.
    JXCString out = std::move(big).asString();
    EXPECT_EQ(out.data(), bigBuffer) << "a temporary's text is moved out";
    EXPECT_EQ(out, longText.c_str());

    unsigned char bytes[64] = {1, 2, 3};
    V blob(JXDBBlob(bytes, 64));
    const unsigned char* blobBuffer = blob.blobData()->data();
    // Only the length drops to 10. The capacity of 64 remains, so no new buffer is needed and the
    // address stays.
    blob.setBlob(bytes, 10);
    EXPECT_EQ(blob.blobData()->data(), blobBuffer);
    EXPECT_EQ(blob.blobData()->length(), 10u);
    JXDBBlob taken = std::move(blob).asBlob();
    EXPECT_EQ(taken.data(), blobBuffer);
}

TEST(JXDBValueTest, SmallValuesStayInTheObject) {
    // An upper bound and not an exact size, so the layout may change as long as the object does
    // not pass 48 bytes.
    EXPECT_LE(sizeof(V), 48u);
    V a(JXCString("short"));
    V b(std::move(a));
    EXPECT_EQ(b.asString(), "short");
}

// The set works on pointers to values and compares what they point to, so it depends on the
// equality and hash of JXDBValue.
TEST(JXDBValueTest, ValuesWorkInASet) {
    JXSet set;
    V five(5), longFive = V::makeLong(5), alsoFive(5);
    set.insert(&five);
    set.insert(&longFive);
    // Inserting an equal value returns the element already held, so alsoFive is not added and the
    // count stays at two.
    EXPECT_EQ(set.insert(&alsoFive), &five);
    EXPECT_EQ(set.entries(), 2u) << "an Int and a Long of the same number differ";
    // The null Int is compared with a filled Int, so only its being null decides the order.
    EXPECT_LT(V(V::Int).compareTo(&five), 0) << "nulls sort first";
    EXPECT_GT(V(6).compareTo(&five), 0);
}

struct SavedKind {
    const char* name;
    V value;
};

void PrintTo(const SavedKind& c, std::ostream* os) { *os << c.name; }

class SaveRestore : public ::testing::TestWithParam<SavedKind> {};

// Saves a value and restores it into objects that held something else: first an empty NoType
// value, then the Int 7. Kind, null state and content must therefore all come from the saved
// bytes.
TEST_P(SaveRestore, StreamAndFileGiveTheValueBack) {
    const V& value = GetParam().value;
    std::stringstream stream;
    value.saveGuts(stream);
    // binaryStoreSize has to match the written bytes exactly, nulls included, as it may be used to
    // reserve room in advance.
    EXPECT_EQ(stream.str().size(), value.binaryStoreSize());
    V back;
    back.restoreGuts(stream);
    EXPECT_TRUE(back == value);

    std::FILE* file = std::tmpfile();
    // Stops the test here, since the calls below cannot work with a null file pointer.
    ASSERT_NE(file, nullptr);
    value.saveGuts(file);
    // C requires a positioning call between writing and reading the same stream, and reading has
    // to start at the first byte anyway.
    std::rewind(file);
    V fromFile(7);
    fromFile.restoreGuts(file);
    std::fclose(file);
    EXPECT_TRUE(fromFile == value);
}

// The values sit at places where a format can go wrong: 4000000000 does not fit a signed 32-bit
// number, the time and duration are negative, the decimal "12.3400" has trailing zeros, and the
// three-character string has a zero byte in the middle, so its length must be stored and not found
// from a terminator.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveRestore,
    ::testing::Values(SavedKind{"Char", V('z')}, SavedKind{"UnsignedLong", V::makeUnsignedLong(4000000000u)},
                      SavedKind{"Tiny", V::makeTiny(-7)}, SavedKind{"Float", V(0.1f)}, SavedKind{"Double", V(-2.5)},
                      SavedKind{"Decimal", V(JXDecimalPortable("12.3400"))}, SavedKind{"Date", V(JXDate(1492, 10, 12))},
                      SavedKind{"DateTime", V(JXDBDateTime::fromMillis(-123456789))},
                      SavedKind{"Duration", V(JXDBDuration(-5))}, SavedKind{"String", V(JXCString("a\0b", 3))},
                      SavedKind{"Blob", V(JXDBBlob(abc, 3))}, SavedKind{"NullString", V(V::String)},
                      SavedKind{"NullInt", V(V::Int)}, SavedKind{"NoType", V()}),
    [](const ::testing::TestParamInfo<SavedKind>& info) { return std::string(info.param.name); });

TEST(JXDBValueTest, TruncatedInputLeavesTheValueAlone) {
    std::stringstream stream;
    V("some text").saveGuts(stream);
    // The text alone has 9 characters, so 5 bytes cannot hold the complete value. restoreGuts must
    // read everything before it changes its object, or kept would be left half replaced.
    std::stringstream cut(stream.str().substr(0, 5));
    V kept(3);
    kept.restoreGuts(cut);
    EXPECT_TRUE(kept == V(3));
}

// ---- JXDBBlob ----

struct GrowthCase {
    const char* name;
    unsigned capacity;  // to start with
    unsigned offset;
    unsigned count;
    // The step in which the capacity rises; 0 asks for exactly the size needed.
    unsigned growth;
    unsigned newCapacity;
    unsigned newLength;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class BlobGrowth : public ::testing::TestWithParam<GrowthCase> {};

// The blob starts with a capacity but a length of 0, so the bytes before the offset were never
// written. They become part of the content through the later write and must read as zero.
TEST_P(BlobGrowth, GrowsInWholeStepsOnlyWhenNeeded) {
    const GrowthCase& c = GetParam();
    JXDBBlob blob(c.capacity);
    std::string bytes(c.count, 'x');
    ASSERT_TRUE(blob.putBytes(bytes.data(), c.count, c.offset, c.growth));
    EXPECT_EQ(blob.capacity(), c.newCapacity);
    EXPECT_EQ(blob.length(), c.newLength);
    for (unsigned i = 0; i < c.offset; ++i) EXPECT_EQ(blob.data()[i], 0) << "gap byte " << i;
    EXPECT_EQ(std::memcmp(blob.data() + c.offset, bytes.data(), c.count), 0);
}

// The size needed is offset + count, and nothing grows while that fits. Otherwise the capacity
// rises to whole steps: 300 bytes at step 256 give 512, and 20 + 4 at step 16 give 32. It also at
// least doubles: 513 bytes would fit in 768, but from 512 it goes to 1024. With growth 0 neither
// rule applies, so 10 + 5 gives 15.
INSTANTIATE_TEST_SUITE_P(Table, BlobGrowth,
                         ::testing::Values(GrowthCase{"FitsNoGrowth", 100, 0, 100, 256, 100, 100},
                                           GrowthCase{"EmptyGrowsOneStep", 0, 0, 10, 256, 256, 10},
                                           GrowthCase{"EmptyGrowsTwoSteps", 0, 0, 300, 256, 512, 300},
                                           GrowthCase{"AtLeastDoubles", 512, 512, 1, 256, 1024, 513},
                                           GrowthCase{"GrowthZeroIsExact", 10, 10, 5, 0, 15, 15},
                                           GrowthCase{"OffsetLeavesZeroGap", 0, 20, 4, 16, 32, 24},
                                           GrowthCase{"NothingWritten", 8, 0, 0, 256, 8, 0}),
                         [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

// An access library hands data() to its client library, which keeps the address across calls.
TEST(JXDBBlobTest, WritingWithinCapacityNeverReallocates) {
    JXDBBlob blob(64);
    const unsigned char* address = blob.data();
    const char piece[] = "0123456789";
    // Offsets go 0, 7, up to 49, so the writes overlap and the last one ends at 59, still inside
    // the 64 bytes.
    for (unsigned offset = 0; offset + 10 <= 64; offset += 7) {
        ASSERT_TRUE(blob.putBytes(piece, 10, offset, 256));
        EXPECT_EQ(blob.data(), address);
    }
    EXPECT_EQ(blob.capacity(), 64u);

    JXDBBlob shorter(piece, 10);
    blob = shorter;  // assignment within capacity keeps the buffer too
    EXPECT_EQ(blob.data(), address);
    EXPECT_EQ(blob.length(), 10u);
    // Byte 10 held data from the writes above, so the assignment has to clear what lies behind the
    // shorter content.
    EXPECT_EQ(blob.data()[10], 0) << "bytes past the new length read as zero";

    // 60 + 10 is 70, past the capacity of 64, so this write must grow. The address may change from
    // here on.
    ASSERT_TRUE(blob.putBytes(piece, 10, 60, 256));
    EXPECT_NE(blob.capacity(), 64u);
    EXPECT_EQ(std::memcmp(blob.data(), piece, 10), 0) << "old bytes kept when growing";
}

// Appending piece by piece, as long values are read, stays linear: few reallocations.
TEST(JXDBBlobTest, PiecewiseAppendsGrowGeometrically) {
    // 4096 pieces of 256 bytes make 2^20 bytes. Doubling from 256 up to 2^20 passes through 13
    // capacities, hence the limit of 13 moves; growing by one step each time could move the buffer
    // for every piece.
    JXDBBlob blob;
    const unsigned char* last = blob.data();
    int moves = 0;
    char piece[256] = {};
    for (int i = 0; i < 4096; ++i) {
        blob.putBytes(piece, sizeof piece, blob.length(), 256);
        // Counts changes of address, which is what a caller holding the pointer would notice.
        if (blob.data() != last) ++moves, last = blob.data();
    }
    EXPECT_EQ(blob.length(), 4096u * 256u);
    EXPECT_LE(moves, 13);
}

TEST(JXDBBlobTest, SizesThatDoNotFitAreRefused) {
    JXDBBlob blob(4);
    char byte = 1;
    // The largest unsigned offset plus 1 wraps around to 0, which would seem to fit. The sum has
    // to be checked before it is used, and a refusal leaves capacity and length as they were.
    EXPECT_FALSE(blob.putBytes(&byte, 1, std::numeric_limits<unsigned>::max(), 256));
    EXPECT_EQ(blob.capacity(), 4u);
    EXPECT_EQ(blob.length(), 0u);
    // setLength does not allocate: it stops at the capacity and returns the length it really set.
    EXPECT_EQ(blob.setLength(100), 4u);
}

TEST(JXDBBlobTest, CopiesMovesAndComparisons) {
    JXDBBlob a(abc, 3);
    JXDBBlob b(a);
    EXPECT_TRUE(a == b);
    // A copy has a buffer of its own, so writing to one blob cannot change the other.
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(b.capacity(), 3u);
    JXDBBlob c(std::move(b));
    // A move takes the buffer along, so the source is left as an empty blob with no capacity.
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_TRUE(c.isEqual(&a));
    EXPECT_EQ(c.hash(), a.hash());
    JXDBBlob longer(abc, 3);
    // Appends one byte at the end, with no spare room. The first three bytes are equal, so the
    // shorter blob sorts first.
    longer.putBytes(abc, 1, 3, 0);
    EXPECT_LT(a.compareTo(&longer), 0);
    // copy() returns a new object that the caller has to delete, which the unique_ptr does here.
    std::unique_ptr<JXCollectable> copy(a.copy());
    EXPECT_TRUE(copy->isEqual(&a));
    // Assignment through the base's virtual operator, as the libraries assign application blobs.
    JXDBBlob target;
    JXDBBlob& asBase = target;
    asBase = a;
    EXPECT_TRUE(target == a);
}

}  // namespace
