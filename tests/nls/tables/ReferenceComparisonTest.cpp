// Every code of every table against glibc iconv or ICU, whichever the table's list was not
// made from, with this library's intended differences listed beside each comparison; then the
// round trips through both directions.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/TableFactories.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

// Checks the table converters against outside references and against themselves. Both parts
// describe the codes to try as CodeSpace values, which codesOf expands into byte strings with
// their numeric values, and oursOf reduces each decoding to one unit or kUnmapped.
// ReferenceComparison sets that unit against iconv or ICU and consults the case's list of
// differences. RoundTrip needs no reference: it goes from code to unit to code, then from unit to
// bytes to unit, with its own lists of exceptions. A listed difference that no longer occurs fails
// as surely as an unlisted one, so table and list have to change together.
constexpr long kUnmapped = -1;
// Both markers are negative, so they cannot collide with a UTF-16 unit. This one appears only in
// Difference entries; oursOf does not return it.
constexpr long kNotCompared = -2;

/* Codes of one shape: optional prefix bytes, a first byte, and trail bytes (none: one byte). */
struct CodeSpace {
    // Goes before the first byte of each code, such as 8F for the three-byte codes of EUC-JP.
    std::string prefix;
    int low, high;
    // Inclusive ranges, tried one after another for each first byte.
    std::vector<std::pair<int, int>> trails;
};

/* Codes in [low, high] that read differently here on purpose: as `ours` for `low`, counting
 * up with the code (kUnmapped: not at all; kNotCompared: as the list says, which the
 * reference does not follow). */
struct Difference {
    // Compared with all bytes of a code, prefix included, read as one big-endian number: 8F A2 B7
    // is 0x8FA2B7.
    uint32_t low, high;
    // With low 0x30 and ours 0x0660, the code 0x35 is expected to read as 0x0665.
    long ours;
    const char* why;
};

// One table with the reference it is held against. An encoding may appear in several cases when
// its parts need different references, as EUC-JP does.
struct ReferenceCase {
    const char* name;
    NLS_ConverterFactory decoder;
    // True takes the reference from ICU, false from iconv; charset must be a name that the chosen
    // one knows.
    bool icu;
    const char* charset;
    std::vector<CodeSpace> spaces;
    // The first entry that covers a code decides, so an earlier range hides a later one that
    // overlaps it.
    std::vector<Difference> differences;
};

// 94 trail bytes for each first byte.
const std::vector<std::pair<int, int>> kEucTrail = {{0xA1, 0xFE}};
// Runs up to 0xFF although many of these bytes only begin longer codes in the multi-byte sets.
// Tried alone, such a byte has to come out as unmapped on both sides or be listed.
const CodeSpace kPrintable = {"", 0x20, 0xFF, {}};

const Difference kDeleteUnmapped = {0x7F, 0x7F, kUnmapped, "0x7F is not mapped"};
const Difference kC1Unmapped = {0x80, 0x9F, kUnmapped, "the C1 controls are not mapped"};

/* ISO 8859-2 to 8859-9, in order. */
const char* const kLatinNames[] = {"Latin2", "Latin3", "Latin4", "Latin5",
                                   "Latin6", "Latin7", "Latin8", "Latin9"};
// The names, decoders, encoders and the charset names in cases() are matched by index alone, so
// all four lists must keep the same order.
const NLS_ConverterFactory kLatinDecoders[] = {
    NEWLATIN2TOUNICODEENCODINGCONVERTER, NEWLATIN3TOUNICODEENCODINGCONVERTER,
    NEWLATIN4TOUNICODEENCODINGCONVERTER, NEWLATIN5TOUNICODEENCODINGCONVERTER,
    NEWLATIN6TOUNICODEENCODINGCONVERTER, NEWLATIN7TOUNICODEENCODINGCONVERTER,
    NEWLATIN8TOUNICODEENCODINGCONVERTER, NEWLATIN9TOUNICODEENCODINGCONVERTER};
const NLS_ConverterFactory kLatinEncoders[] = {
    NEWUNICODETOLATIN2ENCODINGCONVERTER, NEWUNICODETOLATIN3ENCODINGCONVERTER,
    NEWUNICODETOLATIN4ENCODINGCONVERTER, NEWUNICODETOLATIN5ENCODINGCONVERTER,
    NEWUNICODETOLATIN6ENCODINGCONVERTER, NEWUNICODETOLATIN7ENCODINGCONVERTER,
    NEWUNICODETOLATIN8ENCODINGCONVERTER, NEWUNICODETOLATIN9ENCODINGCONVERTER};

std::vector<ReferenceCase> cases()
{
    std::vector<ReferenceCase> all;
    // The trail ranges leave out 0x7F, and the first bytes leave out 0xA0 to 0xDF, which are tried
    // as single bytes through kPrintable.
    all.push_back({"ShiftJIS", NEWSJISTOUNICODEENCODINGCONVERTER, false, "SHIFT_JIS",
        {kPrintable, {"", 0x81, 0x9F, {{0x40, 0x7E}, {0x80, 0xFC}}},
         {"", 0xE0, 0xFC, {{0x40, 0x7E}, {0x80, 0xFC}}}},
        {{0x5C, 0x5C, 0x5C, "0x5C is the ASCII backslash, not the yen sign"},
         {0x7E, 0x7E, 0x7E, "0x7E is the ASCII tilde, not the overline"},
         kDeleteUnmapped,
         {0x815F, 0x815F, 0x5C, "JIS 0x2140 reads as the ASCII backslash"}}});
    // EUC-JP is split by reference: one-byte codes, two-byte codes and the kana after 8E go
    // against iconv, the three-byte codes after 8F against ICU.
    all.push_back({"EUCJP_JIS0208", NEWEUCJPTOUNICODEENCODINGCONVERTER, false, "EUC-JP",
        {kPrintable, {"", 0xA1, 0xFE, kEucTrail}, {"\x8E", 0xA1, 0xDF, {}}},
        {kDeleteUnmapped, kC1Unmapped,
         {0xA1C0, 0xA1C0, 0x5C, "JIS 0x2140 reads as the ASCII backslash"}}});
    all.push_back({"EUCJP_JIS0212", NEWEUCJPTOUNICODEENCODINGCONVERTER, true, "EUC-JP",
        {{"\x8F", 0xA1, 0xFE, kEucTrail}},
        {{0x8FA2B7, 0x8FA2B7, 0x7E, "JIS X 0212 0x2237 is the tilde (ICU: fullwidth tilde)"},
         {0x8FF3A1, 0x8FF4FE, kUnmapped, "ICU's IBM extension rows are not JIS X 0212"}}});
    // Ranges are numeric over the whole code: 0xC6A1 to 0xC8FE takes in 0xC740 but not 0xC67E,
    // which is still compared.
    all.push_back({"Big5", NEWBIG5TOUNICODEENCODINGCONVERTER, false, "BIG5",
        {kPrintable, {"", 0xA1, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}}},
        {kDeleteUnmapped, {0x80, 0x80, kUnmapped, "ASCII only up to 0x7E"},
         {0xA145, 0xA145, 0x2022, "the table of the 1990s (glibc: Windows forms)"},
         {0xA14E, 0xA14E, 0xFF64, "the table of the 1990s"},
         {0xA1C2, 0xA1C2, 0x203E, "the table of the 1990s"},
         {0xA1E3, 0xA1E3, 0x223C, "the table of the 1990s"},
         {0xA1F2, 0xA1F2, 0x2641, "the table of the 1990s"},
         {0xA1F3, 0xA1F3, 0x2609, "the table of the 1990s"},
         {0xA241, 0xA241, 0xFF0F, "the table of the 1990s"},
         {0xA242, 0xA242, 0xFF3C, "the table of the 1990s"},
         {0xA244, 0xA244, 0xA5, "the table of the 1990s"},
         {0xA246, 0xA246, 0xA2, "the table of the 1990s"},
         {0xA247, 0xA247, 0xA3, "the table of the 1990s"},
         {0xA3E1, 0xA3E1, kUnmapped, "no euro sign in the table of the 1990s"},
         {0xC6A1, 0xC8FE, kNotCompared, "the 1990s kana and symbols (glibc: private use)"},
         {0xF9D6, 0xF9FE, kUnmapped, "the ETEN extensions are not in the table of the 1990s"}}});
    all.push_back({"GB2312", NEWGB23121TOUNICODEENCODINGCONVERTER, false, "GB2312",
        {kPrintable, {"", 0xA1, 0xFE, kEucTrail}}, {kDeleteUnmapped}});
    // The Hangul rows are left out here because their units differ throughout from the reference;
    // a separate test below computes what they should be.
    all.push_back({"KSC5601", NEWKSC5601TOUNICODEENCODINGCONVERTER, false, "EUC-KR",
        {kPrintable, {"", 0xA1, 0xFE, kEucTrail}},
        {kDeleteUnmapped, kC1Unmapped,
         {0xA2E6, 0xA2E8, kUnmapped, "euro, registered sign and 0x2268 came after 1987"},
         {0xB0A1, 0xC8FE, kNotCompared, "Hangul in the Unicode 1.1 block (checked apart)"}}});
    // The codes after 8E A2 are four bytes long and fill the 32-bit value. No listed range reaches
    // them, so they must agree with ICU without exception.
    all.push_back({"CNS11643", NEWCNS116431TOUNICODEENCODINGCONVERTER, true, "ibm-964",
        {kPrintable, {"", 0xA1, 0xFE, kEucTrail}, {"\x8E\xA2", 0xA1, 0xFE, kEucTrail}},
        {kDeleteUnmapped, kC1Unmapped,
         {0xA1A6, 0xA1A6, 0x30FB, "glibc's plane 1 symbols"},
         {0xA1B9, 0xA1B9, 0x2013, "glibc's plane 1 symbols"},
         {0xA1BA, 0xA1BD, kUnmapped, "glibc's plane 1 symbols"},
         {0xA1EA, 0xA1EA, 0x2032, "glibc's plane 1 symbols"},
         {0xA1EB, 0xA1EB, 0x2035, "glibc's plane 1 symbols"},
         {0xA2A4, 0xA2A4, kUnmapped, "glibc's plane 1 symbols"},
         {0xA2A6, 0xA2A6, kUnmapped, "glibc's plane 1 symbols"},
         {0xA2C2, 0xA2C2, 0xFE66, "glibc's plane 1 symbols"},
         {0xA2C3, 0xA2C3, 0xFE65, "glibc's plane 1 symbols"},
         {0xA2D3, 0xA2D3, 0x2641, "glibc's plane 1 symbols"},
         {0xA2D4, 0xA2D4, 0x2609, "glibc's plane 1 symbols"},
         {0xA2DD, 0xA2DD, 0x2016, "glibc's plane 1 symbols"},
         {0xA4BE, 0xA4BE, kUnmapped, "glibc's plane 1 has no radical duplicates"},
         {0xA4C0, 0xA4C0, kUnmapped, "glibc's plane 1 has no radical duplicates"},
         {0xA7A1, 0xA9FE, kNotCompared, "glibc's plane 1 holds the radical rows in part"}}});
    const char* latin[] = {"ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
                           "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9"};
    for (int i = 0; i < 8; ++i) {
        ReferenceCase c{kLatinNames[i], kLatinDecoders[i], false, latin[i], {kPrintable},
                        {kDeleteUnmapped, kC1Unmapped}};
        // Index 4 is ISO-8859-6. The entry covers ten codes, 0x30 to 0x39, expected as U+0660 to
        // U+0669.
        if (i == 4)
            c.differences.push_back({0x30, 0x39, 0x0660, "Arabic-Indic digits"});
        // Index 5 is ISO-8859-7.
        if (i == 5) {
            c.differences.push_back({0xA1, 0xA1, 0x02BD, "the 1990s edition"});
            c.differences.push_back({0xA2, 0xA2, 0x02BC, "the 1990s edition"});
            c.differences.push_back({0xA4, 0xA5, kUnmapped, "added in 2003"});
            c.differences.push_back({0xAA, 0xAA, kUnmapped, "added in 2003"});
        }
        // Index 6 is ISO-8859-8.
        if (i == 6) {
            c.differences.push_back({0xAF, 0xAF, 0x203E, "the 1990s edition"});
            c.differences.push_back({0xFD, 0xFE, kUnmapped, "added after the 1990s"});
        }
        all.push_back(c);
    }
    all.push_back({"MacRoman", NEWMACROMANTOUNICODEENCODINGCONVERTER, true, "x-macroman",
        {kPrintable}, {kDeleteUnmapped, {0xDB, 0xDB, 0xA4, "before the euro"}}});
    return all;
}

// Expands the spaces in order, first with the value 0 as a placeholder; the values are computed
// from the finished bytes in a second pass.
std::vector<std::pair<uint32_t, std::string>> codesOf(const std::vector<CodeSpace>& spaces)
{
    std::vector<std::pair<uint32_t, std::string>> codes;
    for (const CodeSpace& space : spaces) {
        // The counter is an int because a byte-sized one would wrap after 0xFF and never pass the
        // upper end.
        for (int lead = space.low; lead <= space.high; ++lead) {
            std::string head = space.prefix + static_cast<char>(lead);
            if (space.trails.empty())
                codes.emplace_back(0, head);
            for (const auto& [low, high] : space.trails)
                for (int trail = low; trail <= high; ++trail)
                    codes.emplace_back(0, head + static_cast<char>(trail));
        }
    }
    // Reading the bytes as unsigned char matters: a signed 0x8F would be sign-extended and flood
    // the upper bits. For 8F A2 B7 the value grows from 0x8F to 0x8FA2 to 0x8FA2B7. Four bytes are
    // the most it can hold.
    for (auto& [value, bytes] : codes)
        for (unsigned char b : bytes)
            value = value << 8 | b;
    return codes;
}

/* The unit a code reads as here, or kUnmapped. */
long oursOf(TEncodingConverter& decoder, const std::string& code)
{
    Decoded d = decode(decoder, code);
    // An error status, bytes left over, no unit or several, and U+FFFD all count as unmapped. A
    // code read only in part therefore cannot pass for a mapped one.
    if (d.status != 1 || d.used != code.size() || d.units.size() != 1 || d.units[0] == 0xFFFD)
        return kUnmapped;
    return d.units[0];
}

// GoogleTest finds this by argument type, so it has to stay in the namespace of ReferenceCase.
// Without it, a failure would print the struct as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReferenceComparison : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceComparison, EveryCodeReadsAsTheReferenceSaysExceptTheListedDifferences)
{
    const ReferenceCase& c = GetParam();
    ConverterPtr decoder(c.decoder());
    ASSERT_TRUE(decoder);
    auto reference = c.icu ? icuReference(c.charset) : iconvReference(c.charset);
    size_t mapped = 0;
    // Counts, for each listed entry, the codes where the two sides really differ.
    std::vector<int> differenceSeen(c.differences.size(), 0);
    for (const auto& [value, code] : codesOf(c.spaces)) {
        long ours = oursOf(*decoder, code);
        long theirs = reference->decodeOne(code);
        if (ours != kUnmapped)
            ++mapped;
        const Difference* listed = nullptr;
        for (size_t i = 0; i < c.differences.size() && !listed; ++i)
            if (c.differences[i].low <= value && value <= c.differences[i].high) {
                listed = &c.differences[i];
                // Adds 1 only if the results differ. Entries marked kNotCompared are counted too,
                // so even they must contain at least one real difference.
                differenceSeen[i] += ours != theirs;
            }
        if (!listed) {
            EXPECT_EQ(ours, theirs) << c.name << " code 0x" << std::hex << value;
        } else if (listed->ours == kUnmapped) {
            EXPECT_EQ(ours, kUnmapped) << c.name << " code 0x" << std::hex << value << ": "
                                       << listed->why;
        } else if (listed->ours != kNotCompared) {
            // Checks the exact unit, not merely that it differs from the reference: a listed code
            // may not read as just anything.
            EXPECT_EQ(ours, listed->ours + static_cast<long>(value - listed->low)) << c.name << " code 0x" << std::hex << value << ": "
                                          << listed->why;
        }
    }
    // Without this, a decoder that maps nothing could agree with a reference that maps nothing
    // either.
    EXPECT_GT(mapped, 0u);
    // Keeps the list honest: an entry whose codes all agree with the reference, or which is hidden
    // behind an earlier one, fails here.
    for (size_t i = 0; i < c.differences.size(); ++i)
        EXPECT_GT(differenceSeen[i], 0) << c.name << ": the listed difference at 0x" << std::hex
                                        << c.differences[i].low << " is none ("
                                        << c.differences[i].why << ")";
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, ReferenceComparison, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// KS C 5601 Hangul: the reference's syllables in their code order are the Unicode 1.1 block.
TEST(ReferenceComparison, KscHangulIsTheUnicode11BlockInTheReferencesOrder)
{
    ConverterPtr decoder(NEWKSC5601TOUNICODEENCODINGCONVERTER());
    auto reference = iconvReference("EUC-KR");
    long previous = 0;
    // 25 rows of 94 cells, 2350 syllables in all.
    for (int row = 0xB0; row <= 0xC8; ++row)
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            std::string code{static_cast<char>(row), static_cast<char>(cell)};
            long theirs = reference->decodeOne(code);
            // Strictly rising values show that code order and Unicode order agree, which the
            // computed position below relies on. Starting from 0, this also stops at a code the
            // reference cannot read.
            ASSERT_GT(theirs, previous) << std::hex << row << cell;
            ASSERT_GE(theirs, 0xAC00);
            previous = theirs;
            // The position in the rows is added to the start of the block: B0 A1 gives 0x3400, and
            // the last code, C8 FE, gives 0x3400 + 24 * 94 + 93 = 0x3D2D.
            EXPECT_EQ(oursOf(*decoder, code), 0x3400 + (row - 0xB0) * 94 + (cell - 0xA1));
        }
}

/* Decoders and encoders of one encoding, with the codes that do not come back as themselves. */
struct RoundTripCase {
    const char* name;
    NLS_ConverterFactory decoder, encoder;
    std::vector<CodeSpace> spaces;
    /* code -> bytes the unit it reads as is written as */
    std::vector<std::pair<std::string, std::string>> oneWay;
    /* units written as bytes that read as another unit */
    std::vector<std::pair<char16_t, std::string>> extraUnits;
};

// The exceptions come from two codes that read as one unit, or from units that borrow another
// unit's code. In Big5, A1 FE and A2 41 both read as U+FF0F, and the encoder writes A2 41, so A1
// FE is one-way.
std::vector<RoundTripCase> roundTripCases()
{
    // Wider than in cases(), as 0x7F is included; codes that do not read as a unit are skipped by
    // the test, so extra ones do no harm.
    const CodeSpace sjisLeads1 = {"", 0x81, 0x9F, {{0x40, 0xFC}}};
    const CodeSpace sjisLeads2 = {"", 0xE0, 0xFC, {{0x40, 0xFC}}};
    // In Shift_JIS, 81 5F reads as the ASCII backslash and is written back as the single byte 5C.
    // U+FF3C is still written as 81 5F, so it does not read back as itself and is listed as an
    // extra unit.
    std::vector<RoundTripCase> all = {
        {"ShiftJIS", NEWSJISTOUNICODEENCODINGCONVERTER, NEWUNICODETOSJISENCODINGCONVERTER,
         {kPrintable, sjisLeads1, sjisLeads2}, {{"\x81\x5F", "\\"}},
         {{u'\u00A5', "\\"}, {u'\u203E', "~"}, {u'\uFF3C', "\x81\x5F"}}},
        {"EUCJP", NEWEUCJPTOUNICODEENCODINGCONVERTER, NEWUNICODETOEUCJPENCODINGCONVERTER,
         {kPrintable, {"", 0xA1, 0xFE, kEucTrail}, {"\x8E", 0xA1, 0xDF, {}},
          {"\x8F", 0xA1, 0xFE, kEucTrail}},
         {{"\xA1\xC0", "\\"}, {"\x8F\xA2\xB7", "~"}},
         {{u'\u00A5', "\\"}, {u'\u203E', "~"}, {u'\uFF3C', "\xA1\xC0"}}},
        {"Big5", NEWBIG5TOUNICODEENCODINGCONVERTER, NEWUNICODETOBIG5ENCODINGCONVERTER,
         {kPrintable, {"", 0xA1, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}}},
         {{"\xA1\xFE", "\xA2\x41"}, {"\xA2\x40", "\xA2\x42"}, {"\xA2\xCC", "\xA4\x51"},
          {"\xA2\xCE", "\xA4\xCA"}},
         {}},
        {"GB2312", NEWGB23121TOUNICODEENCODINGCONVERTER, NEWUNICODETOGB23121ENCODINGCONVERTER,
         {kPrintable, {"", 0xA1, 0xFE, kEucTrail}}, {}, {}},
        {"KSC5601", NEWKSC5601TOUNICODEENCODINGCONVERTER, NEWUNICODETOKSC5601ENCODINGCONVERTER,
         {kPrintable, {"", 0xA1, 0xFE, kEucTrail}}, {}, {}},
        {"CNS11643", NEWCNS116431TOUNICODEENCODINGCONVERTER,
         NEWUNICODETOCNS116431ENCODINGCONVERTER,
         {kPrintable, {"", 0xA1, 0xFE, kEucTrail}, {"\x8E\xA2", 0xA1, 0xFE, kEucTrail}}, {}, {}},
        {"MacRoman", NEWMACROMANTOUNICODEENCODINGCONVERTER, NEWUNICODETOMACROMANENCODINGCONVERTER,
         {kPrintable}, {}, {}},
        {"Symbol", NEWSYMBOLTOUNICODEENCODINGCONVERTER, NEWUNICODETOSYMBOLENCODINGCONVERTER,
         {kPrintable}, {}, {}},
        {"Dingbats", NEWDINGBATTOUNICODEENCODINGCONVERTER, NEWUNICODETODINGBATENCODINGCONVERTER,
         {kPrintable}, {}, {}},
    };
    // No exceptions are listed, which binds Latin6 too: its digit bytes read as Arabic-Indic
    // digits, so the ASCII digits must not be written as those bytes.
    for (int i = 0; i < 8; ++i)
        all.push_back({kLatinNames[i], kLatinDecoders[i], kLatinEncoders[i], {kPrintable}, {}, {}});
    return all;
}

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Every mapped code reads as a unit that is written as the same code, except the listed ones.
TEST_P(RoundTrip, EveryMappedCodeComesBack)
{
    const RoundTripCase& c = GetParam();
    ConverterPtr decoder(c.decoder());
    ConverterPtr encoder(c.encoder());
    for (const auto& [value, code] : codesOf(c.spaces)) {
        long unit = oursOf(*decoder, code);
        // Only codes that read as a unit have to come back; which codes those should be is left to
        // the reference comparison.
        if (unit == kUnmapped)
            continue;
        Encoded e = encode(*encoder, std::u16string(1, static_cast<char16_t>(unit)));
        ASSERT_EQ(e.status, 1);
        std::string expected = code;
        // A listed code must come back as its listed bytes, not merely as something else.
        for (const auto& [from, to] : c.oneWay) {
            if (from == code)
                expected = to;
        }
        EXPECT_EQ(e.bytes, expected) << c.name << " code 0x" << std::hex << value;
    }
}

// Every unit the encoder writes reads back as itself, except the listed extra units.
TEST_P(RoundTrip, EveryWrittenUnitReadsBack)
{
    const RoundTripCase& c = GetParam();
    ConverterPtr decoder(c.decoder());
    ConverterPtr encoder(c.encoder());
    size_t written = 0;
    // The counter is wider than a unit, since a char16_t would wrap after 0xFFFF and the loop
    // would not end. Lone surrogates are among the values tried.
    for (uint32_t u = 0x21; u <= 0xFFFF; ++u) {
        // '?' is also what the encoder writes for a unit it does not hold, so its own result could
        // not be told from a replacement.
        if (u == '?')
            continue;
        char16_t unit = static_cast<char16_t>(u);
        Encoded e = encode(*encoder, std::u16string(1, unit));
        // A unit without a code is replaced and still ends with status 1; only the bytes tell the
        // two apart.
        ASSERT_EQ(e.status, 1);
        if (e.bytes == "?")
            continue;
        ++written;
        Decoded d = decode(*decoder, e.bytes);
        bool extra = false;
        for (const auto& [listed, bytes] : c.extraUnits) {
            if (listed == unit) {
                // For these units the bytes are checked and the reading back is not, since it
                // gives another unit by design.
                extra = true;
                EXPECT_EQ(e.bytes, bytes) << c.name;
            }
        }
        if (!extra) {
            EXPECT_EQ(d.units, std::u16string(1, unit)) << c.name << " U+" << std::hex << u;
        }
    }
    EXPECT_GT(written, 0u);
    // Repeated outside the loop because a listed unit that came out as '?' would have been skipped
    // there unnoticed.
    for (const auto& [unit, bytes] : c.extraUnits)
        EXPECT_EQ(encode(*encoder, std::u16string(1, unit)).bytes, bytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, RoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
