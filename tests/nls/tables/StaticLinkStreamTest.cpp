// Through the library's interface: every record of the three built-in tables creates a working
// converter, and text fed through the stream interface split at every point converts as the
// table converters and ISO-2022-JP say.

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "NlsTestSupport.h"
#include "TableTestSupport.h"
#include "nlsenc.h"
#include "tables/TableFactories.h"

using namespace tabletest;

namespace {

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nls-tables-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDirectory = pattern;
        std::filesystem::create_directory(fDirectory + "/conv30");
        NLS_EncInitialize(nullptr, fDirectory.c_str());
        ASSERT_EQ(NLS_RegisterStaticLibrary(_STATICLINK_VTJPN_), 1);
        ASSERT_EQ(NLS_RegisterStaticLibrary(_STATICLINK_VTCCK_), 1);
        ASSERT_EQ(NLS_RegisterStaticLibrary(_STATICLINK_VTSB_), 1);
    }
    void TearDown() override
    {
        NLS_EncTerminate();
        std::filesystem::remove_all(fDirectory);
    }

    /* The whole text in one call, which must convert it all. */
    static std::string convertOnce(const char* from, const char* to, const std::string& input)
    {
        nlstest::Converted converted = nlstest::convertBuffer(from, to, input);
        EXPECT_EQ(converted.status, 1) << from << " " << to;
        return converted.bytes;
    }

    /* The text in two stream buffers split at `split`. */
    static std::string convertSplit(const char* from, const char* to, const std::string& input,
                                    size_t split)
    {
        nlstest::Converted converted = nlstest::convertStream(
            from, to, input, {split}, static_cast<int>(input.size() * 8 + 16));
        EXPECT_FALSE(converted.stalled) << from << " " << to << " " << split;
        return converted.bytes;
    }

    std::string fDirectory;
};

TEST_F(LibraryFixture, EveryBuiltInRecordCreatesAWorkingConverter)
{
    size_t records = 0;
    for (const NLS_StaticConverterEntry* table :
         {_STATICLINK_VTJPN_, _STATICLINK_VTCCK_, _STATICLINK_VTSB_}) {
        for (; table->symbol; ++table, ++records) {
            ConverterPtr converter(table->function());
            ASSERT_TRUE(converter) << table->symbol;
            EXPECT_EQ(converter->GetStatus(), 1) << table->symbol;
            EXPECT_STREQ(converter->FromName(), table->fromName) << table->symbol;
            EXPECT_STREQ(converter->ToName(), table->toName) << table->symbol;
            EXPECT_EQ(NLS_EncodingConverterExists(table->fromName, table->toName), 1)
                << table->symbol;
            // A space converts to and from every one of them.
            bool toUnicode = std::strcmp(table->toName, "ISO-10646-UCS-2") == 0;
            std::string input = toUnicode ? std::string(" ") : unitBytes(u" ");
            std::string output = convertOnce(table->fromName, table->toName, input);
            EXPECT_EQ(output, toUnicode ? unitBytes(u" ") : std::string(" ")) << table->symbol;
        }
    }
    EXPECT_EQ(records, 6u + 8u + 20u);
}

TEST_F(LibraryFixture, MacRomanOfTheRegistrysOwnTableConverts)
{
    EXPECT_EQ(convertOnce("x-mac-roman", "ISO-10646-UCS-2", "\xDB" "a"), unitBytes(u"\u00A4a"));
    EXPECT_EQ(convertOnce("ISO-10646-UCS-2", "x-mac-roman", unitBytes(u"\u00A4a")), "\xDB" "a");
}

TEST_F(LibraryFixture, TwoStageConversionRunsThroughTheTables)
{
    EXPECT_EQ(convertOnce("Shift_JIS", "Extended_UNIX_Code_Packed_Format_for_Japanese",
                          "\x82\xA0" "A\xB1"),
              "\xA4\xA2" "A\x8E\xB1");
}

// ISO-2022-JP keeps its state and its cut escapes across stream buffers: every split gives
// the one-call result.
TEST_F(LibraryFixture, Iso2022JpStreamGivesTheSameTextAtEverySplit)
{
    const std::string input = "a\x1B$B$\"$$\x1B(Bb\x1B(I1\x1B$(D\x22\x37\x1B(Bc";
    const std::string whole = convertOnce("ISO-2022-JP", "ISO-10646-UCS-2", input);
    EXPECT_EQ(whole, unitBytes(u"a\u3042\u3044b\uFF71~c"));
    ::testing::internal::CaptureStderr();  // cut escapes are reported
    for (size_t split = 0; split <= input.size(); ++split)
        EXPECT_EQ(convertSplit("ISO-2022-JP", "ISO-10646-UCS-2", input, split), whole) << split;
    ::testing::internal::GetCapturedStderr();
}

TEST_F(LibraryFixture, Iso2022JpEncodingStreamGivesTheSameTextAtEverySplit)
{
    const std::string input = unitBytes(u"a\u3042\u3044b\uFF71c");
    const std::string whole = convertOnce("ISO-10646-UCS-2", "ISO-2022-JP", input);
    // Inside units too: half a unit waits for the rest.
    for (size_t split = 0; split <= input.size(); ++split) {
        std::string bytes = convertSplit("ISO-10646-UCS-2", "ISO-2022-JP", input, split);
        // Each buffer ends in ASCII, so a split may add a return to ASCII and a new escape.
        ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
        EXPECT_EQ(decode(*decoder, bytes).units, u"a\u3042\u3044b\uFF71c") << split;
    }
    EXPECT_EQ(convertSplit("ISO-10646-UCS-2", "ISO-2022-JP", input, 0), whole);
}

/* One table encoding, with a text that reads alike here and in glibc's iconv. */
struct SplitSample {
    const char* name;
    const char* iconvName;  /* null: glibc has no such encoding */
    std::u16string text;
    /* Appended to the encoded text for decoding only: bytes that read as U+FFFD here, lead
     * bytes without their trail bytes among them. */
    std::string badBytes;
};

/* Appended to the text for encoding only: a surrogate pair and a unit no table has. */
const std::u16string kUnmappable = u"\U0001F600\uFFFF";

const SplitSample kSplitSamples[] = {
    {"Shift_JIS", "SHIFT_JIS", u"Tab\tA \u65E5\u672C\u8A9E\u306E\u30AB\u30CA\u3001\uFF71\uFF72"
     u"\uFF73\u3002\u6F22\u5B57\u8868\u793A\uFF01\u7199\u9B31", "\x82 \x80\xFC\xFD"},
    {"Extended_UNIX_Code_Packed_Format_for_Japanese", "EUC-JP",
     u"Tab\tA \u65E5\u672C\u8A9E\u306E\u30AB\u30CA\u3001\uFF71\uFF72\u3002\u6F22\u5B57"
     u"\u8868\u00A6\u7199", "\xB0 \x8E\x41\x8F\xA2 \x8F\xFF"},
    {"Big5", "BIG5", u"A\u4E2D\u6587\u5B57\u4E00\u53F0\u7063 z", "\xA4 \x81\x40\xFE\xFF"},
    {"GB2312", "GB2312", u"A\u4E2D\u6587\u6C49\u5B57\u7B80\u4F53 z", "\xB0 \xD6\xFF"},
    // Hangul reads at U+3400 here: among the bad bytes, compared with one call only.
    {"KS_C_5601-1987", "EUC-KR", u"A\u4E00\u4E01\u4E03\u842C z", "\xB0\xA1\xB3 \xB0\x7F"},
    {"cns11643_1", "EUC-TW", u"A\u4E00\u4E42\u4E2D z", "\x8E\xA2\xA1 \x8E\xA3\xC4\x7F"},
    {"ISO_8859-2:1987", "ISO-8859-2", u"\u017B\u00F3\u0142w \u0104", "\x85"},
    {"ISO_8859-3:1988", "ISO-8859-3", u"\u0124\u011D \u00E0", "\xA5"},
    {"ISO_8859-4:1988", "ISO-8859-4", u"\u0100\u0101 \u0138", "\x90"},
    {"ISO_8859-5:1988", "ISO-8859-5", u"\u0416\u0436 \u0401", "\x9F"},
    {"ISO_8859-6:1987", "ISO-8859-6", u"\u0628\u062A \u061F", "\xA1"},
    {"ISO_8859-7:1987", "ISO-8859-7", u"\u0391\u03B2 \u03C9", "\xFF"},
    {"ISO_8859-8:1988", "ISO-8859-8", u"\u05D0\u05D1 \u05EA", "\xA1"},
    {"ISO_8859-9:1989", "ISO-8859-9", u"\u011E\u0131 \u015F", "\x80"},
    {"x-mac-roman", "MACINTOSH", u"caf\u00E9 \u00FC\u2020", "\x7F"},
    {"x-mac-symbol", nullptr, u"\u03B1\u03B2 \u2200", ""},
    {"x-mac-dingbats", nullptr, u"\u2701\u2702 \u275E", ""},
};

constexpr char kUcs2[] = "ISO-10646-UCS-2";
constexpr int kStreamOutput = 64;

// A character cut between two stream buffers is read whole: every table encoding, decoding
// and encoding, directly and through two stages with UTF-8, cut at every byte, gives what one
// call gives and what iconv gives.
TEST_F(LibraryFixture, EveryTableEncodingStreamsAlikeAtEverySplit)
{
    ::testing::internal::CaptureStderr();  // unmappable units are reported
    for (const SplitSample& sample : kSplitSamples) {
        SCOPED_TRACE(sample.name);
        const std::string text = unitBytes(sample.text);
        const std::string encoded = convertOnce(kUcs2, sample.name, text);
        EXPECT_EQ(convertOnce(sample.name, kUcs2, encoded), text);
        if (sample.iconvName) {
            EXPECT_EQ(nlstest::iconvConvert("UTF-16LE", sample.iconvName, text), encoded);
            EXPECT_EQ(nlstest::iconvConvert(sample.iconvName, "UTF-16LE", encoded), text);
        }

        struct Direction {
            const char* from;
            const char* to;
            std::string input;
        };
        const std::string wideText = unitBytes(sample.text + kUnmappable);
        const Direction directions[] = {
            {sample.name, kUcs2, encoded + sample.badBytes},
            {sample.name, "UTF-8", encoded + sample.badBytes},
            {kUcs2, sample.name, wideText},
            {"UTF-8", sample.name, convertOnce(kUcs2, "UTF-8", wideText)},
        };
        for (const Direction& d : directions) {
            SCOPED_TRACE(std::string(d.from) + " -> " + d.to);
            nlstest::Converted whole = nlstest::convertBuffer(d.from, d.to, d.input);
            ASSERT_EQ(whole.status, 1);
            // Between the first and the last byte: a piece of no bytes is refused by the
            // table decoders (-1009).
            for (size_t split = 1; split < d.input.size(); ++split) {
                nlstest::Converted pieces =
                    nlstest::convertStream(d.from, d.to, d.input, {split}, kStreamOutput);
                EXPECT_EQ(pieces.bytes, whole.bytes) << "split at " << split;
                EXPECT_EQ(pieces.status, 1) << "split at " << split;
                EXPECT_FALSE(pieces.stalled) << "split at " << split;
            }
        }
        // Through two stages the text reads as iconv reads it.
        if (sample.iconvName) {
            EXPECT_EQ(convertOnce(sample.name, "UTF-8", encoded),
                      nlstest::iconvConvert(sample.iconvName, "UTF-8", encoded));
        }
    }
    ::testing::internal::GetCapturedStderr();
}

// At the true end of the text a cut character stays unread and says so; the converter gives
// it back as the rest of the input.
TEST_F(LibraryFixture, ACutCharacterAtTheEndIsKeptAndReported)
{
    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("Shift_JIS", kUcs2, &converter), 1);
    char out[32];
    int written = 0;
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "a\x83", 2, out, sizeof out, &written), -1304);
    EXPECT_EQ(std::string(out, written), unitBytes(u"a"));
    int kept = 0;
    NLS_GetConversionOverflowSize(converter, &kept);
    EXPECT_EQ(kept, 7);  // one byte kept
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "\xBF", 1, out, sizeof out, &written), 1);
    EXPECT_EQ(std::string(out, written), unitBytes(u"\u03B1"));
    NLS_DeleteEncodingConverter(converter);
    EXPECT_EQ(nlstest::convertBuffer("Shift_JIS", "UTF-8", "a\x83").status, -1304);
}

}  // namespace
