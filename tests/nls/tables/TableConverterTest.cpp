// The table converters' behaviour: the documented cases, bad input, output room and the
// argument checks, through the factories.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/TableFactories.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

// One row of the decoding table, filled by position, so the field order must match the rows. The
// name also becomes the test's suffix, so it must be unique within the table and use only letters,
// digits or underscores, as GoogleTest requires.
struct DecodeCase {
    const char* name;
    // Kept as a function pointer and called inside the test body, so each row runs on a converter
    // of its own and no state passes from one row to the next.
    NLS_ConverterFactory factory;
    // A std::string so that a row can hold a 0 byte, given with an explicit length. The plain
    // literal "a\0b" would be cut to "a", and the stop at the 0 byte would go untested.
    std::string input;
    std::u16string units;
    // Bytes consumed, not units made. A character cut by the end of the input is not counted:
    // "a\x82" gives 1, so the caller can offer 0x82 again with the bytes that follow.
    size_t used;
    // 1 when the whole input was taken, -1304 when it ends inside a character, 2 when conversion
    // stopped early, here at a 0 byte.
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Without it a failing row is shown as a dump of the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheUnitsAndConsumesTheBytes)
{
    const DecodeCase& c = GetParam();
    ConverterPtr converter(c.factory());
    // ASSERT rather than EXPECT: the test must end here when the factory gives null, because the
    // next line dereferences the pointer.
    ASSERT_TRUE(converter);
    Decoded d = decode(*converter, c.input);
    EXPECT_EQ(d.units, c.units);
    // Checked apart from the units because the same output can come from different consumption.
    // For "\xB1\x22" the two units are right only if both bytes were taken, the second as a
    // quotation mark of its own.
    EXPECT_EQ(d.used, c.used);
    EXPECT_EQ(d.status, c.status);
}

// Bad bytes are replaced one at a time and reading resumes at the next byte: "\x8F\xA2\x41" gives
// U+FFFD for 0x8F, U+FFFD for 0xA2, then A, with 3 bytes used. Where a letter that is also a hex
// digit follows an escape, the literal is split, as in "\x8E\xA3" "a"; joined, the escape would
// take in the a. The array must be defined before the instantiation below, which reads it during
// static initialisation.
const DecodeCase kDecodeCases[] = {
    {"SjisHiragana", NEWSJISTOUNICODEENCODINGCONVERTER, "\x82\xA0", u"\u3042", 2, 1},
    {"SjisBackslash", NEWSJISTOUNICODEENCODINGCONVERTER, "\x5C\x7E", u"\\~", 2, 1},
    {"SjisKana", NEWSJISTOUNICODEENCODINGCONVERTER, "\xB1", u"\uFF71", 1, 1},
    // A character cut by the end of the input is left for the next buffer.
    {"SjisCutLead", NEWSJISTOUNICODEENCODINGCONVERTER, "a\x82", u"a", 1, -1304},
    // A lead byte that no cell takes is not waited for.
    {"SjisLoneNonLead", NEWSJISTOUNICODEENCODINGCONVERTER, "a\x80", u"a\uFFFD", 2, 1},
    {"SjisJis2140", NEWSJISTOUNICODEENCODINGCONVERTER, "\x81\x5F", u"\\", 2, 1},
    {"SjisNoVendorRow", NEWSJISTOUNICODEENCODINGCONVERTER, "\x87\x40", u"\uFFFD@", 2, 1},
    {"SjisUnmappedPair", NEWSJISTOUNICODEENCODINGCONVERTER, "\x85\x40", u"\uFFFD@", 2, 1},
    {"SjisBadTrail", NEWSJISTOUNICODEENCODINGCONVERTER, "\x82\x20", u"\uFFFD ", 2, 1},
    {"EucKana", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x8E\xB1", u"\uFF71", 2, 1},
    {"EucJis0212Tilde", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x8F\xA2\xB7", u"~", 3, 1},
    {"EucDelete", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x7F", u"\uFFFD", 1, 1},
    {"EucTab", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x09", u"\t", 1, 1},
    {"EucKanji", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\xB0\xA1", u"\u4E9C", 2, 1},
    // An invalid trail byte is not swallowed: it is read again on its own.
    {"EucBadTrailKept", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\xB1\x22", u"\uFFFD\"", 2, 1},
    {"EucKanaShiftBadTrail", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x8E\x41", u"\uFFFDA", 2, 1},
    {"EucG3BadTrail", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x8F\xA2\x41", u"\uFFFD\uFFFDA", 3,
     1},
    {"EucCutPair", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\xB0", u"", 0, -1304},
    {"EucCutKana", NEWEUCJPTOUNICODEENCODINGCONVERTER, "a\x8E", u"a", 1, -1304},
    {"EucCutG3", NEWEUCJPTOUNICODEENCODINGCONVERTER, "a\x8F\xA2", u"a", 1, -1304},
    // Bytes present that no character can start with are not waited for.
    {"EucG3BadSecondCut", NEWEUCJPTOUNICODEENCODINGCONVERTER, "\x8F\x41", u"\uFFFDA", 2, 1},
    {"KscHangul", NEWKSC5601TOUNICODEENCODINGCONVERTER, "\xB0\xA1\xB0\xA2", u"\u3400\u3401", 4,
     1},
    {"KscAscii", NEWKSC5601TOUNICODEENCODINGCONVERTER, "Az", u"Az", 2, 1},
    {"Big5Bullet", NEWBIG5TOUNICODEENCODINGCONVERTER, "\xA1\x45", u"\u2022", 2, 1},
    {"Big5LeadOutsideShift", NEWBIG5TOUNICODEENCODINGCONVERTER, "\x81\x40", u"\uFFFD@", 2, 1},
    {"Big5NoHighLatin1", NEWBIG5TOUNICODEENCODINGCONVERTER, "\xE9 ", u"\uFFFD ", 2, 1},
    {"Big5CutLead", NEWBIG5TOUNICODEENCODINGCONVERTER, "\xA4", u"", 0, -1304},
    {"Big5LoneLeadOutsideShift", NEWBIG5TOUNICODEENCODINGCONVERTER, "\x81", u"\uFFFD", 1, 1},
    {"GbIdeograph", NEWGB23121TOUNICODEENCODINGCONVERTER, "\xB0\xA1", u"\u554A", 2, 1},
    {"GbDoubleBar", NEWGB23121TOUNICODEENCODINGCONVERTER, "\xA1\xAC", u"\u2016", 2, 1},
    {"CnsPlane1", NEWCNS116431TOUNICODEENCODINGCONVERTER, "\xC4\xA1", u"\u4E00", 2, 1},
    {"CnsPlane2", NEWCNS116431TOUNICODEENCODINGCONVERTER, "\x8E\xA2\xA1\xA1", u"\u4E42", 4, 1},
    {"CnsPlane2Cut", NEWCNS116431TOUNICODEENCODINGCONVERTER, "\x8E\xA2\xA1", u"", 0, -1304},
    {"CnsPlane2BadSecond", NEWCNS116431TOUNICODEENCODINGCONVERTER, "\x8E\xA3" "a",
     u"\uFFFD\uFFFDa", 3, 1},
    {"Latin2C1", NEWLATIN2TOUNICODEENCODINGCONVERTER, "\x85", u"\uFFFD", 1, 1},
    {"Latin2Ogonek", NEWLATIN2TOUNICODEENCODINGCONVERTER, "\xA1", u"\u0104", 1, 1},
    {"Latin3Unassigned", NEWLATIN3TOUNICODEENCODINGCONVERTER, "\xA5", u"\uFFFD", 1, 1},
    {"Latin6Digit", NEWLATIN6TOUNICODEENCODINGCONVERTER, "\x31", u"\u0661", 1, 1},
    {"Latin7Quote", NEWLATIN7TOUNICODEENCODINGCONVERTER, "\xA1", u"\u02BD", 1, 1},
    {"MacRomanCurrency", NEWMACROMANTOUNICODEENCODINGCONVERTER, "\xDB\xF0", u"\u00A4\uF8FF", 2,
     1},
    {"MacRomanDelete", NEWMACROMANTOUNICODEENCODINGCONVERTER, "\x7F", u"\uFFFD", 1, 1},
    {"SymbolApple", NEWSYMBOLTOUNICODEENCODINGCONVERTER, "\xF0", u"\uF8FF", 1, 1},
    {"DingbatsFirst", NEWDINGBATTOUNICODEENCODINGCONVERTER, "\x21", u"\u2701", 1, 1},
    // A 0 byte ends the conversion unconsumed.
    {"NulStops", NEWSJISTOUNICODEENCODINGCONVERTER, std::string("a\0b", 3), u"a", 1, 2},
};

// The generator replaces GoogleTest's numeric suffixes with the row names, so one row can be
// picked with a filter and keeps its name when rows are added above it.
INSTANTIATE_TEST_SUITE_P(Tables, Decoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the encoding table. It has no fields for consumption or status, because the test
// expects the same of every row: all units consumed and status 1. Input that should stop early
// therefore needs a test of its own.
struct EncodeCase {
    const char* name;
    NLS_ConverterFactory factory;
    std::u16string units;
    // A std::string for the same reason as the decoding input: the NulUnit row expects a single 0
    // byte, which a plain literal would turn into an empty string.
    std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Encoding : public ::testing::TestWithParam<EncodeCase> {};

// A unit without a mapping still counts as converted: it is written as "?" and consumed, and the
// status stays 1. U+20AC U+00A4 into x-mac-roman gives "?\xDB" with 4 bytes used.
TEST_P(Encoding, WritesTheBytesAndConsumesEveryUnit)
{
    const EncodeCase& c = GetParam();
    ConverterPtr converter(c.factory());
    ASSERT_TRUE(converter);
    Encoded e = encode(*converter, c.units);
    EXPECT_EQ(e.bytes, c.bytes);
    // Consumption is counted in bytes of input and each UTF-16 unit is two bytes, so two units
    // must report 4.
    EXPECT_EQ(e.used, c.units.size() * 2);
    EXPECT_EQ(e.status, 1);
}

// Several rows pin mappings that do not survive a round trip: U+00A5 becomes a plain backslash,
// while U+FF3C takes the double-byte 0xA1 0xC0. The NulUnit row shows a difference from decoding:
// a 0 unit is written as a 0 byte and does not end the conversion.
const EncodeCase kEncodeCases[] = {
    {"EucYen", NEWUNICODETOEUCJPENCODINGCONVERTER, u"\u00A5", "\\"},
    {"EucFullwidthBackslash", NEWUNICODETOEUCJPENCODINGCONVERTER, u"\uFF3C", "\xA1\xC0"},
    {"EucBrokenBar", NEWUNICODETOEUCJPENCODINGCONVERTER, u"\u00A6", "\x8F\xA2\xC3"},
    {"EucKana", NEWUNICODETOEUCJPENCODINGCONVERTER, u"\uFF71", "\x8E\xB1"},
    {"EucTilde", NEWUNICODETOEUCJPENCODINGCONVERTER, u"~", "~"},
    {"SjisHiragana", NEWUNICODETOSJISENCODINGCONVERTER, u"\u3042A", "\x82\xA0" "A"},
    {"SjisOverline", NEWUNICODETOSJISENCODINGCONVERTER, u"\u203E", "~"},
    {"Latin2Ideograph", NEWUNICODETOLATIN2ENCODINGCONVERTER, u"\u4E00", "?"},
    {"Latin2LineFeed", NEWUNICODETOLATIN2ENCODINGCONVERTER, u"\n", "\n"},
    {"Latin2Control", NEWUNICODETOLATIN2ENCODINGCONVERTER, u"\u0001\u0085", "\x01?"},
    {"Latin6AsciiDigit", NEWUNICODETOLATIN6ENCODINGCONVERTER, u"1\u0661", "?1"},
    {"Latin7Euro", NEWUNICODETOLATIN7ENCODINGCONVERTER, u"\u20AC", "?"},
    {"MacRomanEuro", NEWUNICODETOMACROMANENCODINGCONVERTER, u"\u20AC\u00A4", "?\xDB"},
    // Latin-1 letters are not written raw into the double-byte encodings, whose lead bytes
    // they would be.
    {"Big5Latin1", NEWUNICODETOBIG5ENCODINGCONVERTER, u"\u00C0a", "?a"},
    {"GbLatin1", NEWUNICODETOGB23121ENCODINGCONVERTER, u"\u00C0a", "?a"},
    {"KscLatin1", NEWUNICODETOKSC5601ENCODINGCONVERTER, u"\u00C0a", "?a"},
    {"CnsLatin1", NEWUNICODETOCNS116431ENCODINGCONVERTER, u"\u00C0a", "?a"},
    {"KscHangul", NEWUNICODETOKSC5601ENCODINGCONVERTER, u"\u3400", "\xB0\xA1"},
    {"KscModernHangul", NEWUNICODETOKSC5601ENCODINGCONVERTER, u"\uAC00", "?"},
    {"CnsPlane2", NEWUNICODETOCNS116431ENCODINGCONVERTER, u"\u4E42", "\x8E\xA2\xA1\xA1"},
    {"Big5Duplicate", NEWUNICODETOBIG5ENCODINGCONVERTER, u"\uFF0F", "\xA2\x41"},
    {"NulUnit", NEWUNICODETOLATIN2ENCODINGCONVERTER, std::u16string(1, u'\0'),
     std::string(1, '\0')},
};

// Some row names also occur in the decoding table. They do not clash, because the full test name
// includes the fixture, Encoding or Decoding.
INSTANTIATE_TEST_SUITE_P(Tables, Encoding, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Output room while decoding: one unit needs 4 bytes (the unit and the 0 unit behind it); the
// 0 unit is written only where it fits, and nothing past the given size is touched.
TEST(TableConverterRoom, DecodingStopsWhereTheNextUnitAndTerminatorDoNotFit)
{
    ConverterPtr converter(NEWSJISTOUNICODEENCODINGCONVERTER());
    // Two one-byte characters and one two-byte character, so that bytes consumed and units written
    // differ once the last one is converted.
    const std::string input = "ab\x82\xA0";
    for (size_t size = 1; size <= 12; ++size) {
        Decoded d = decode(*converter, input, size);
        // Two bytes are set aside for the 0 unit and the rest is halved: size 5 gives (5 - 2) / 2
        // = 1, size 6 gives 2, and from 8 on the result is capped at the 3 units there are. The
        // test for size >= 4 also keeps size - 2 from wrapping round at size 1.
        size_t units = size >= 4 ? std::min<size_t>((size - 2) / 2, 3) : 0;
        EXPECT_EQ(d.units, std::u16string(u"ab\u3042").substr(0, units)) << size;
        // One byte per unit for a and b, but the third unit takes two, so the full input is 4
        // bytes.
        EXPECT_EQ(d.used, units == 3 ? 4 : units) << size;
        // Running out of room gives 2, the status also used for a stop at a 0 byte. Size 8 is an
        // exact fit, 6 bytes of units and 2 of terminator, and already gives 1.
        EXPECT_EQ(d.status, units == 3 ? 1 : 2) << size;
    }
}

TEST(TableConverterRoom, DecodingWritesTheTerminatorWhenItFits)
{
    ConverterPtr converter(NEWLATIN2TOUNICODEENCODINGCONVERTER());
    unsigned char out[6];
    // A nonzero fill, so that the zeros found later must have been written by the converter and an
    // untouched byte can be recognised.
    std::memset(out, 0xEE, sizeof out);
    size_t written = 0, used = 0;
    const unsigned char in[] = {'A'};
    ASSERT_EQ(converter->Convert(out, &written, sizeof out, in, 1, &used), 1);
    // The count covers the unit alone. The terminator lies behind it in bytes 2 and 3 and is not
    // reported.
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    // The first byte after the terminator keeps its fill: the converter ends its output with one 0
    // unit and does not clear the remaining room.
    EXPECT_EQ(out[4], 0xEE);
}

// Output room while encoding: a character is written only when it fits before the byte kept
// for the NUL; otherwise it stays unconsumed for the next call, and nothing is replaced.
TEST(TableConverterRoom, EncodingLeavesACharacterThatDoesNotFitUnconsumed)
{
    ConverterPtr converter(NEWUNICODETOEUCJPENCODINGCONVERTER());
    const std::u16string input = u"a\u3042\u00A6";  // 1, 2 and 3 bytes
    const std::string full = "a\xA4\xA2\x8F\xA2\xC3";
    // Indexed by size - 1. One byte is kept for the NUL, so size 3 has room for 2 and the two-byte
    // character does not fit after a; size 4 takes it. The three-byte character then needs 3 + 3 +
    // 1 = 7.
    const size_t stops[] = {0, 1, 1, 3, 3, 3, 6};  // bytes written for sizes 1 to 7
    for (size_t size = 1; size <= 7; ++size) {
        Encoded e = encode(*converter, input, size);
        EXPECT_EQ(e.bytes, full.substr(0, stops[size - 1])) << size;
        // Turns the byte count back into whole characters: 0, 1, 3 and 6 bytes are 0, 1, 2 and 3
        // units. No other count can occur unless a character was split.
        size_t units = stops[size - 1] == 0 ? 0 : stops[size - 1] == 1 ? 1 : stops[size - 1] == 3 ? 2 : 3;
        EXPECT_EQ(e.used, 2 * units) << size;
        EXPECT_EQ(e.status, units == 3 ? 1 : 2) << size;
    }
}

// For an encoder a size of 0 is a full buffer, not a bad argument: it gives 2, whereas the decoder
// answers -1009 to the same size.
TEST(TableConverterRoom, EncodingIntoNoRoomWritesNothing)
{
    ConverterPtr converter(NEWUNICODETOSJISENCODINGCONVERTER());
    unsigned char out[1] = {0xEE};
    // Nonzero starting values show that both counts are really set to 0 on this path, unlike the
    // argument errors, which leave them alone.
    size_t written = 9, used = 9;
    const char16_t in[] = u"A";
    EXPECT_EQ(converter->Convert(out, &written, 0, reinterpret_cast<const unsigned char*>(in), 2,
                                 &used),
              2);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(out[0], 0xEE);
}

// Half a unit waits for the rest of it, and says so.
TEST(TableConverterRoom, EncodingNeverConsumesAnOddLastByte)
{
    ConverterPtr converter(NEWUNICODETOLATIN2ENCODINGCONVERTER());
    const char16_t units[] = u"AB";
    unsigned char out[8];
    size_t written = 0, used = 0;
    // Three bytes are the whole unit A and the first half of B. A is converted, giving 2 bytes
    // used and 1 written, and the half unit gives -1304, the status a decoder uses for a cut
    // character.
    EXPECT_EQ(converter->Convert(out, &written, sizeof out,
                                 reinterpret_cast<const unsigned char*>(units), 3, &used),
              -1304);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(written, 1u);
}

// Each call spoils exactly one argument and leaves the others valid, so every -1009 can be traced
// to that argument.
TEST(TableConverterArguments, NullArgumentsGiveMinus1009AndChangeNothing)
{
    ConverterPtr decoder(NEWSJISTOUNICODEENCODINGCONVERTER());
    ConverterPtr encoder(NEWUNICODETOSJISENCODINGCONVERTER());
    unsigned char out[8];
    const unsigned char in[2] = {'a', 0};
    // Both counts start at 7 and are compared once after all the calls, so a write by any rejected
    // call shows up at the end.
    size_t written = 7, used = 7;
    EXPECT_EQ(decoder->Convert(nullptr, &written, 8, in, 2, &used), -1009);
    EXPECT_EQ(decoder->Convert(out, nullptr, 8, in, 2, &used), -1009);
    EXPECT_EQ(decoder->Convert(out, &written, 8, nullptr, 2, &used), -1009);
    // The decoder also rejects a size of 0 and, in the next call, an input length of 0, although
    // no pointer is null there.
    EXPECT_EQ(decoder->Convert(out, &written, 0, in, 2, &used), -1009);
    EXPECT_EQ(decoder->Convert(out, &written, 8, in, 0, &used), -1009);
    EXPECT_EQ(encoder->Convert(nullptr, &written, 8, in, 2, &used), -1009);
    EXPECT_EQ(encoder->Convert(out, &written, 8, nullptr, 2, &used), -1009);
    EXPECT_EQ(encoder->Convert(out, &written, 8, in, 2, nullptr), -1009);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(used, 7u);
}

TEST(TableConverterSize, TargetBufferSizeIsLengthTimesCharacterSizePlusTwo)
{
    size_t size = 0;
    // The source pointer is null, so the size has to come from the length alone. Here it is 10 * 2
    // + 2 = 22.
    ConverterPtr(NEWSJISTOUNICODEENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 22u);
    ConverterPtr(NEWUNICODETOSJISENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 22u);
    // The character size is that of the target: a single-byte encoding needs 10 * 1 + 2 = 12,
    // while the double-byte Shift_JIS above needs 22 for the same length.
    ConverterPtr(NEWUNICODETOLATIN2ENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 12u);
    ConverterPtr(NEWUNICODETOMACROMANENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 12u);
}

// One expected factory result. The charset id belongs to the encoding that is not Unicode, so both
// directions of a pair carry the same id.
struct FactoryCase {
    NLS_ConverterFactory factory;
    const char* from;
    const char* to;
    uint16_t charsetId;
};

// Every factory makes a ready converter of its pair.
TEST(TableFactories, EveryFactoryMakesAReadyConverterOfItsPair)
{
    const char* ucs2 = "ISO-10646-UCS-2";
    // Rows come in pairs, decoder first, with the two names swapped in the second row. A new
    // encoding needs both rows, or one direction goes unchecked.
    const FactoryCase cases[] = {
        {NEWMACROMANTOUNICODEENCODINGCONVERTER, "x-mac-roman", ucs2, 6},
        {NEWUNICODETOMACROMANENCODINGCONVERTER, ucs2, "x-mac-roman", 6},
        {NEWSJISTOUNICODEENCODINGCONVERTER, "Shift_JIS", ucs2, 260},
        {NEWUNICODETOSJISENCODINGCONVERTER, ucs2, "Shift_JIS", 260},
        {NEWEUCJPTOUNICODEENCODINGCONVERTER, "Extended_UNIX_Code_Packed_Format_for_Japanese", ucs2,
         261},
        {NEWUNICODETOEUCJPENCODINGCONVERTER, ucs2, "Extended_UNIX_Code_Packed_Format_for_Japanese",
         261},
        {NEWISO2022JPTOUNICODEENCODINGCONVERTER, "ISO-2022-JP", ucs2, 515},
        {NEWUNICODETOISO2022JPENCODINGCONVERTER, ucs2, "ISO-2022-JP", 515},
        {NEWBIG5TOUNICODEENCODINGCONVERTER, "Big5", ucs2, 263},
        {NEWUNICODETOBIG5ENCODINGCONVERTER, ucs2, "Big5", 263},
        {NEWGB23121TOUNICODEENCODINGCONVERTER, "GB2312", ucs2, 264},
        {NEWUNICODETOGB23121ENCODINGCONVERTER, ucs2, "GB2312", 264},
        {NEWCNS116431TOUNICODEENCODINGCONVERTER, "cns11643_1", ucs2, 265},
        {NEWUNICODETOCNS116431ENCODINGCONVERTER, ucs2, "cns11643_1", 265},
        {NEWKSC5601TOUNICODEENCODINGCONVERTER, "KS_C_5601-1987", ucs2, 284},
        {NEWUNICODETOKSC5601ENCODINGCONVERTER, ucs2, "KS_C_5601-1987", 284},
        {NEWLATIN2TOUNICODEENCODINGCONVERTER, "ISO_8859-2:1987", ucs2, 10},
        {NEWUNICODETOLATIN2ENCODINGCONVERTER, ucs2, "ISO_8859-2:1987", 10},
        {NEWLATIN3TOUNICODEENCODINGCONVERTER, "ISO_8859-3:1988", ucs2, 14},
        {NEWUNICODETOLATIN3ENCODINGCONVERTER, ucs2, "ISO_8859-3:1988", 14},
        {NEWLATIN4TOUNICODEENCODINGCONVERTER, "ISO_8859-4:1988", ucs2, 15},
        {NEWUNICODETOLATIN4ENCODINGCONVERTER, ucs2, "ISO_8859-4:1988", 15},
        {NEWLATIN5TOUNICODEENCODINGCONVERTER, "ISO_8859-5:1988", ucs2, 16},
        {NEWUNICODETOLATIN5ENCODINGCONVERTER, ucs2, "ISO_8859-5:1988", 16},
        {NEWLATIN6TOUNICODEENCODINGCONVERTER, "ISO_8859-6:1987", ucs2, 17},
        {NEWUNICODETOLATIN6ENCODINGCONVERTER, ucs2, "ISO_8859-6:1987", 17},
        {NEWLATIN7TOUNICODEENCODINGCONVERTER, "ISO_8859-7:1987", ucs2, 18},
        {NEWUNICODETOLATIN7ENCODINGCONVERTER, ucs2, "ISO_8859-7:1987", 18},
        {NEWLATIN8TOUNICODEENCODINGCONVERTER, "ISO_8859-8:1988", ucs2, 19},
        {NEWUNICODETOLATIN8ENCODINGCONVERTER, ucs2, "ISO_8859-8:1988", 19},
        {NEWLATIN9TOUNICODEENCODINGCONVERTER, "ISO_8859-9:1989", ucs2, 20},
        {NEWUNICODETOLATIN9ENCODINGCONVERTER, ucs2, "ISO_8859-9:1989", 20},
        {NEWSYMBOLTOUNICODEENCODINGCONVERTER, "x-mac-symbol", ucs2, 21},
        {NEWUNICODETOSYMBOLENCODINGCONVERTER, ucs2, "x-mac-symbol", 21},
        {NEWDINGBATTOUNICODEENCODINGCONVERTER, "x-mac-dingbats", ucs2, 22},
        {NEWUNICODETODINGBATENCODINGCONVERTER, ucs2, "x-mac-dingbats", 22},
    };
    for (const FactoryCase& c : cases) {
        ConverterPtr converter(c.factory());
        // A null converter ends the whole test here, before it is dereferenced, so later rows are
        // not tried. The names are printed because all rows share this one test.
        ASSERT_TRUE(converter) << c.from << " " << c.to;
        // A converter can be built and still not be usable; only status 1 means ready, so a
        // non-null pointer alone is not enough.
        EXPECT_EQ(converter->GetStatus(), 1) << c.from << " " << c.to;
        // Compares the text and not the pointers, since the converter's names need not share
        // storage with the literals in the table.
        EXPECT_STREQ(converter->FromName(), c.from);
        EXPECT_STREQ(converter->ToName(), c.to);
        EXPECT_EQ(converter->CharsetId(), c.charsetId) << c.from << " " << c.to;
    }
}

}  // namespace
