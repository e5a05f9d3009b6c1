// ISO-2022-JP in both directions: the documented cases, byte for byte against glibc iconv
// and ICU for ASCII and JIS X 0208 text, state across calls, JIS X 0212, bad escapes, and
// exact reporting of what was consumed when the output fills up.

#include <string>

#include <gtest/gtest.h>

#include "tables/TableFactories.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

const std::string kAiueoA = "\x1B$B$\"\x1B(BA";  // あ then A

TEST(ISO2022JPDecoding, DecodesJis0208AndAscii)
{
    ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
    ASSERT_EQ(decoder->GetStatus(), 1);
    Decoded d = decode(*decoder, kAiueoA);
    EXPECT_EQ(d.units, u"\u3042A");
    EXPECT_EQ(d.used, kAiueoA.size());
    EXPECT_EQ(d.status, 1);
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::u16string units;
    int status;
    size_t used;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ISO2022JPDecodingCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ISO2022JPDecodingCases, GiveTheUnits)
{
    const DecodeCase& c = GetParam();
    ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
    Decoded d = decode(*decoder, c.input);
    EXPECT_EQ(d.units, c.units);
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.used, c.used);
}

const DecodeCase kDecodeCases[] = {
    {"OldJis", "\x1B$@$\"", u"\u3042", 1, 5},
    {"RomanIsAscii", "\x1B(J\\~", u"\\~", 1, 5},
    {"Kana", "\x1B(I\x31\x1B(B", u"\uFF71", 1, 7},
    // A byte outside the kana range does not take the next character with it.
    {"BadKanaByte", "\x1B(I`\x1B(BA", u"\uFFFDA", 1, 8},
    {"KanaThenControl", "\x1B(I1\r\n", u"\uFF71\r\n", 1, 6},
    // JIS X 0212 pairs read through the JIS X 0212 table.
    {"Jis0212", "\x1B$(D\x22\x37\x22\x43", u"~\u00A6", 1, 8},
    {"Jis0212Unassigned", "\x1B$(D\x21\x21", u"\uFFFD", 1, 6},
    {"LineFeedReturnsToAscii", "\x1B$B$\"\n$\"", u"\u3042\n$\"", 1, 8},
    {"DollarWithoutEscape", "\x1B$x", u"$x", 1, 3},
    // Unknown escapes stop with -1302 after the text before them; the escape is consumed.
    {"UnknownEscape", "A\x1B(Z", u"A", -1302, 4},
    {"EscapeThenOther", "A\x1BQ", u"A", -1302, 2},
    // An escape or pair cut by the end of the input waits, unconsumed, for more input.
    {"CutEscape", "A\x1B$", u"A", -1302, 1},
    {"CutPair", "\x1B$B$\"$", u"\u3042", -1302, 5},
    {"NulStops", std::string("A\0B", 3), u"A", 2, 1},
    // Bytes copied in ASCII state are read as Shift_JIS: a lead byte waits for its trail
    // byte at the end of the input, and where the translated text ends before more comes
    // (JIS X 0212 next) reads as unmapped.
    {"ShiftJisInAscii", "a\x83\xBF", u"a\u03B1", 1, 3},
    {"ShiftJisLeadCut", "a\x1B(B\x83", u"a", -1304, 1},
    {"ShiftJisLeadBeforeJis0212", "a\x83\x1B$(D\x22\x37", u"a\uFFFD~", 1, 8},
};

INSTANTIATE_TEST_SUITE_P(Cases, ISO2022JPDecodingCases, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long text is translated piece by piece; a character across two pieces reads whole.
TEST(ISO2022JPDecoding, ShiftJisPairsAcrossTranslatedPiecesReadWhole)
{
    std::string input;
    std::u16string expected;
    for (int i = 0; i < 600; ++i) {
        input += "\x83\xBF";
        expected += u'\u03B1';
    }
    ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
    Decoded d = decode(*decoder, input);
    EXPECT_EQ(d.units, expected);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.used, input.size());
}

TEST(ISO2022JPDecoding, StateLivesFromCallToCall)
{
    ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
    EXPECT_EQ(decode(*decoder, "\x1B$B").units, u"");
    EXPECT_EQ(decode(*decoder, "$\"").units, u"\u3042");
    EXPECT_EQ(decode(*decoder, "\x1B(BA").units, u"A");
}

// With a small output, `used` covers exactly what was written and the state matches it, so
// passing the rest again gives the rest of the text.
TEST(ISO2022JPDecoding, FullOutputReportsExactlyWhatWasConsumed)
{
    const std::string input = "a\x1B$B$\"$$\x1B(Bb\x1B$(D\x22\x37\x1B(B" "c";
    const std::u16string expected = u"a\u3042\u3044b~c";
    for (size_t size = 4; size <= 16; ++size) {
        ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
        std::u16string text;
        std::string rest = input;
        for (int round = 0; round < 20 && !rest.empty(); ++round) {
            Decoded d = decode(*decoder, rest, size);
            ASSERT_TRUE(d.status == 1 || d.status == 2) << size;
            text += d.units;
            rest.erase(0, d.used);
        }
        EXPECT_EQ(text, expected) << size;
        EXPECT_TRUE(rest.empty()) << size;
    }
}

TEST(ISO2022JPEncoding, EncodesHiraganaAndAscii)
{
    ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
    ASSERT_EQ(encoder->GetStatus(), 1);
    Encoded e = encode(*encoder, u"\u3042A");
    EXPECT_EQ(e.bytes, kAiueoA);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.used, 4u);
}

TEST(ISO2022JPEncoding, HalfwidthKanaUsesTheKanaSet)
{
    ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
    EXPECT_EQ(encode(*encoder, u"\uFF71").bytes, "\x1B(I1\x1B(B");
}

TEST(ISO2022JPEncoding, YenSignIsWrittenAsAsciiBackslash)
{
    ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
    EXPECT_EQ(encode(*encoder, u"\u00A5\u00A6").bytes, "\\?");
}

// A full output stops before the character that does not fit, with room kept for the
// closing escape; the next call goes on in the state the last one left. (A JIS pair after
// ASCII needs 8 bytes: its escape, the pair and the closing escape.)
TEST(ISO2022JPEncoding, FullOutputLeavesTheRestForTheNextCall)
{
    const std::u16string input = u"a\u3042\u3044b\uFF71c";
    ConverterPtr reference(NEWUNICODETOISO2022JPENCODINGCONVERTER());
    const std::string whole = encode(*reference, input).bytes;
    for (size_t size = 8; size <= 16; ++size) {
        ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
        std::string bytes;
        std::u16string rest = input;
        for (int round = 0; round < 30 && !rest.empty(); ++round) {
            Encoded e = encode(*encoder, rest, size);
            bytes += e.bytes;
            rest.erase(0, e.used / 2);
        }
        EXPECT_TRUE(rest.empty()) << size;
        EXPECT_EQ(bytes, whole) << size;
    }
}

TEST(ISO2022JPEncoding, TargetBufferSizes)
{
    size_t size = 0;
    ConverterPtr(NEWUNICODETOISO2022JPENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 4 * 22u + 6);
    ConverterPtr(NEWISO2022JPTOUNICODEENCODINGCONVERTER())->TargetBufferSize(nullptr, 10, &size);
    EXPECT_EQ(size, 22u);
}

// ASCII and JIS X 0208 text, byte for byte as both references write it and read it.
TEST(ISO2022JPReferences, AsciiAndJis0208TextMatchesIconvAndIcu)
{
    const std::u16string texts[] = {
        u"\u3042A",
        u"Hello, \u4E16\u754C! \u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002",
        u"\u3000\u3001\u3002abc\uFF01\uFF1F\u25CB\u2460x",
        u"plain ASCII only",
        u"\u6F22\u5B57\u3072\u3089\u304C\u306A\u30AB\u30BF\u30AB\u30CA",
    };
    auto iconv = iconvReference("ISO-2022-JP");
    auto icu = icuReference("ISO-2022-JP");
    for (const std::u16string& text : texts) {
        std::u16string ours16;
        for (char16_t unit : text) {
            // The references refuse what the Shift_JIS tables do not hold; keep to those units.
            ConverterPtr probe(NEWUNICODETOSJISENCODINGCONVERTER());
            if (encode(*probe, std::u16string(1, unit)).bytes != "?")
                ours16 += unit;
        }
        ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
        ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
        Encoded ours = encode(*encoder, ours16);
        std::string viaIconv, viaIcu;
        ASSERT_TRUE(iconv->encode(ours16, &viaIconv));
        ASSERT_TRUE(icu->encode(ours16, &viaIcu));
        EXPECT_EQ(ours.bytes, viaIconv);
        EXPECT_EQ(ours.bytes, viaIcu);
        EXPECT_EQ(decode(*decoder, viaIconv).units, ours16);
        std::u16string back;
        ASSERT_TRUE(iconv->decode(ours.bytes, &back));
        EXPECT_EQ(back, ours16);
    }
}

// Where this encoder writes on purpose what the references do not: half-width kana in the
// JIS X 0201 kana set (both references refuse them), and the yen sign as the ASCII backslash
// (glibc and ICU write it in JIS X 0201 Roman, ESC ( J 5C).
TEST(ISO2022JPReferences, IntendedDifferencesFromIconvAndIcu)
{
    auto iconv = iconvReference("ISO-2022-JP");
    auto icu = icuReference("ISO-2022-JP");
    ConverterPtr encoder(NEWUNICODETOISO2022JPENCODINGCONVERTER());
    std::string bytes;
    EXPECT_EQ(encode(*encoder, u"\uFF71").bytes, "\x1B(I1\x1B(B");
    EXPECT_FALSE(iconv->encode(u"\uFF71", &bytes));
    EXPECT_FALSE(icu->encode(u"\uFF71", &bytes));
    EXPECT_EQ(encode(*encoder, u"\u00A5").bytes, "\\");
    ASSERT_TRUE(iconv->encode(u"\u00A5", &bytes));
    EXPECT_EQ(bytes, "\x1B(J\\\x1B(B");
    // Read back, ESC ( J is ASCII here and JIS X 0201 Roman there.
    ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
    EXPECT_EQ(decode(*decoder, bytes).units, u"\\");
    std::u16string text;
    ASSERT_TRUE(iconv->decode(bytes, &text));
    EXPECT_EQ(text, u"\u00A5");
}

}  // namespace
