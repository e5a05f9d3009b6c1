// Encoding detection: the Japanese guesses, the UTF-8 count, the buffer entry point on texts
// made with iconv, and the detector objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EncodingDetection.h"
#include "EncodingDetectors.h"
#include "NlsTestSupport.h"

using namespace nlstest;

namespace {

// The pointer refers to the string's own storage, so it is valid only while that string lives
// unchanged. A temporary passed straight into a call lasts until that call ends.
const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

int length(const std::string& text)
{
    return static_cast<int>(text.size());
}

int jcsid(const std::string& text, int preferred = NLS_CSID_EUC_JP)
{
    return detect_JCSID(preferred, bytes(text), length(text));
}

// "Japanese text: こんにちは、世界。カタカナ" in UTF-8; the other encodings are made from it.
const char kSentence[] =
    "Japanese text: \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81"
    "\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A";

}  // namespace

TEST(Detection, JapaneseGuesses)
{
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    // The text of U+3042 in UTF-8 counts as Shift_JIS because this function chooses among Japanese
    // encodings only: E3 81 makes a Shift_JIS pair, while 81 cannot be an EUC trail byte. The
    // literal with 8F A2 B7 is broken before the A, which would otherwise be read as one more hex
    // digit of the escape.
    const Case cases[] = {
        {"pure ASCII", "plain text", NLS_CSID_NOT_JAPANESE},
        {"empty", "", NLS_CSID_NOT_JAPANESE},
        {"ESC $ B in the 7-bit lead", "ab\x1B$B$\"\x1B(B", NLS_CSID_ISO_2022_JP},
        {"ESC $ ( D", "\x1B$(D", NLS_CSID_ISO_2022_JP},
        {"ESC ( I", "\x1B(I1", NLS_CSID_ISO_2022_JP},
        {"ESC ( B alone", "a\x1B(Bb", NLS_CSID_NOT_JAPANESE},
        {"ESC $ ( cut", "\x1B$(", NLS_CSID_NOT_JAPANESE},
        {"EUC-JP A4 A2", "\xA4\xA2", NLS_CSID_EUC_JP},
        {"Shift_JIS 82 A0", "\x82\xA0", NLS_CSID_SHIFT_JIS},
        {"UTF-8 of U+3042", "\xE3\x81\x82", NLS_CSID_SHIFT_JIS},
        {"EUC-JP 8F A2 B7 A", "\x8F\xA2\xB7" "A", NLS_CSID_EUC_JP},
        {"first high byte 0xFF", "ab\xFF\xA1", NLS_CSID_NONE},
        {"first high byte 0x80", "\x80", NLS_CSID_NONE},
        {"EUC-only lead F0-FE", "\xF5\xA1", NLS_CSID_EUC_JP},
        {"E0-EF then a low trail", "\xE5\x30", NLS_CSID_NONE},
        {"E0-EF then a high trail", "\xE5\xFD", NLS_CSID_EUC_JP},
        {"E0-EF as the last byte", "ab\xE5", NLS_CSID_NOT_JAPANESE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jcsid(c.text), c.expected) << c.name;
    // Ties follow the preferred id.
    EXPECT_EQ(jcsid("\xA4\xA2", NLS_CSID_SHIFT_JIS), NLS_CSID_SHIFT_JIS);
    // A preferred id that is neither of the two candidates, here 7, leaves the tie to EUC-JP.
    EXPECT_EQ(jcsid("\xA4\xA2", 7), NLS_CSID_EUC_JP);
}

// Each scanner answers 1 where the bytes fit its encoding and not the other one, 0 where they
// cannot belong to it, and -1 where they leave the question open, as empty text does. A text such
// as A4 A2 gives -1 twice, which is the tie that the preferred id settles in detect_JCSID.
TEST(Detection, TriStateScanners)
{
    struct Case {
        std::string text;
        int sjis;
        int euc;
    };
    const Case cases[] = {
        {"", -1, -1},
        {"\x82\xA0", 1, 0},            // Shift_JIS hiragana; A0 is no EUC trail byte
        {"\x82", -1, -1},              // a lead byte as the last byte
        {"\x82\x20", 0, 0},            // a bad trail byte for both
        {"\xA4\xA2", -1, -1},          // kana pairs for Shift_JIS, a kanji for EUC
        {"\x8E\xB1", -1, -1},
        {"\x8F\xA2\xB7", -1, -1},
        {"\x8F\xA2", -1, -1},          // EUC: only two of three bytes
        {"\xF0\xA1", 0, 1},
        {"\xFF", 0, 0},
        {"\x80", 0, -1},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the high bytes, so a failure message stays readable.
        EXPECT_EQ(isSJIS(bytes(c.text), length(c.text)), c.sjis) << testing::PrintToString(c.text);
        EXPECT_EQ(isEUCJP(bytes(c.text), length(c.text)), c.euc) << testing::PrintToString(c.text);
    }
}

TEST(Detection, UTF8Count)
{
    _NLS_AUTO_DETECT_RESULT result{};
    // Only multi-byte sequences count: the a adds nothing, and the sequences of two, three and
    // four bytes give 3.
    std::string text = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";
    AutoDetect_UTF8(bytes(text), length(text), &result);
    EXPECT_STREQ(result.encodingName, "UTF-8");
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.invalid, 0);
    // A sequence cut off by the end of the text is neither counted nor invalid. The result object
    // is reused, and the count of 1 shows that each call replaces the old 3 instead of adding to
    // it.
    std::string cut = "\xC3\xA9\xE3\x81";
    AutoDetect_UTF8(bytes(cut), length(cut), &result);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.invalid, 0);
    // The good sequence after the stray 80 is not counted, so the count stays at 1.
    std::string bad = "\xC3\xA9\x80\xC3\xA9";
    AutoDetect_UTF8(bytes(bad), length(bad), &result);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.invalid, 1);

    std::string jis = "\x1B$B$\"\x1B(J\x1B(B";
    AutoDetect_JIS(bytes(jis), length(jis), &result);
    EXPECT_STREQ(result.encodingName, "Shift_JIS");
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.invalid, 0);
}

TEST(Detection, BufferEntryPointOnTextsMadeWithIconv)
{
    const std::string utf8 = kSentence;
    const std::pair<const char*, const char*> encodings[] = {
        {"SHIFT_JIS", "Shift_JIS"},
        {"EUC-JP", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"ISO-2022-JP", "ISO-2022-JP"},
    };
    for (const auto& [iconvName, expected] : encodings) {
        std::string text = *iconvConvert("UTF-8", iconvName, utf8);
        // The fields start with odd values to show which ones are written: reserved must keep its
        // 77, while invalid must go from 5 to 0.
        _NLS_AUTO_DETECT_RESULT result{nullptr, 0, 77, 5};
        int found = 0;
        EXPECT_EQ(NLS_DetectEncodingForBuffer(text.data(), length(text), &result, nullptr, &found), 1);
        EXPECT_STREQ(result.encodingName, expected) << iconvName;
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(result.invalid, 0);
        EXPECT_EQ(result.reserved, 77);
        EXPECT_EQ(found, 1);
    }
    _NLS_AUTO_DETECT_RESULT result{};
    int found = 0;
    EXPECT_EQ(NLS_DetectEncodingForBuffer(utf8.data(), length(utf8), &result, nullptr, &found), 1);
    EXPECT_STREQ(result.encodingName, "UTF-8");
    // Five hiragana, two kanji, four katakana and two punctuation marks make 13 sequences; the
    // ASCII lead adds none.
    EXPECT_EQ(result.count, 13);
    // UTF-8 with a stray 0x80 falls to the Japanese answer.
    std::string spoiled = utf8 + "\x80";
    EXPECT_EQ(NLS_DetectEncodingForBuffer(spoiled.data(), length(spoiled), &result, nullptr, &found), 1);
    EXPECT_STREQ(result.encodingName, "Shift_JIS");
}

TEST(Detection, NothingDetected)
{
    for (const std::string& text : {std::string(), std::string("pure ascii"), std::string("x\xFF\xA1")}) {
        // Both outputs start with marker values. On failure the found flag is still written, from
        // 7 to 0, but the result must stay as the caller left it.
        _NLS_AUTO_DETECT_RESULT result{"untouched", 3, 4, 5};
        int found = 7;
        EXPECT_EQ(NLS_DetectEncodingForBuffer(text.data(), length(text), &result, nullptr, &found), -1016);
        EXPECT_EQ(found, 0);
        EXPECT_STREQ(result.encodingName, "untouched");
        EXPECT_EQ(result.invalid, 5);
    }
}

TEST(Detection, DetectorObjects)
{
    struct Case {
        NLS_DetectorFactory factory;
        const char* name;
        const char* resultName;
    };
    const Case cases[] = {
        {NEWEUCJPDETECTOR, "Extended_UNIX_Code_Packed_Format_for_Japanese", "EUC_JP"},
        {NEWSHIFTJISDETECTOR, "Shift_JIS", "SHIFT_JIS"},
        {NEWJISDETECTOR, "JIS_C6226-1983", "ISO_2022_JP"},
    };
    // Only the JIS detector counts the escape sequence in this text. The other two find nothing
    // and still return 1, so the return value says that the scan ran and the count says whether it
    // matched.
    const std::string jis = "a\x1B$Bxx";
    for (const Case& c : cases) {
        TEncodingDetector* detector = c.factory();
        // DetectorEncoding is given no buffer size, so the caller must provide enough room. The
        // longest name here has 45 characters plus the terminator.
        char name[64];
        detector->DetectorEncoding(name);
        EXPECT_STREQ(name, c.name);
        _NLS_AUTO_DETECT_RESULT result{nullptr, 9, 9, 9};
        EXPECT_EQ(detector->DetectBufferEncoding(bytes(jis), length(jis), &result), 1);
        EXPECT_STREQ(result.encodingName, c.resultName);
        EXPECT_EQ(result.count, c.factory == NEWJISDETECTOR ? 1 : 0);
        EXPECT_EQ(result.reserved, 0);
        // Null text, a length of zero and a null result are each refused with the same status.
        EXPECT_EQ(detector->DetectBufferEncoding(nullptr, 3, &result), -1009);
        EXPECT_EQ(detector->DetectBufferEncoding(bytes(jis), 0, &result), -1009);
        EXPECT_EQ(detector->DetectBufferEncoding(bytes(jis), 3, nullptr), -1009);
        // A detector is given back through its own method and must not be used afterwards.
        detector->ReleaseEncodingDetector();
    }

    TEncodingDetector* utf8 = NEWUTF8ENCODINGDETECTOR();
    char name[64];
    utf8->DetectorEncoding(name);
    EXPECT_STREQ(name, "UTF_8");
    // Unlike AutoDetect_UTF8, this object adds to the count it is handed, 10 + 2 = 12, and leaves
    // the encoding name alone. It also reports the cut sequence at the end as invalid, where
    // AutoDetect_UTF8 ignores it.
    _NLS_AUTO_DETECT_RESULT result{"kept", 10, 0, 0};
    std::string text = "\xC3\xA9\xE3\x81\x82\xE3";  // two sequences, then a cut one
    EXPECT_EQ(utf8->DetectBufferEncoding(bytes(text), length(text), &result), 1);
    EXPECT_STREQ(result.encodingName, "kept");
    EXPECT_EQ(result.count, 12);
    EXPECT_EQ(result.invalid, 1);
    utf8->ReleaseEncodingDetector();
}
