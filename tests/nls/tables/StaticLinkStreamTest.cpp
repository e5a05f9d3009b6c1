// Through the library's interface: every record of the three built-in tables creates a working
// converter, and text fed through the stream interface split at every point converts as the
// table converters and ISO-2022-JP say.

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tables/TableFactories.h"
#include "TableTestSupport.h"
#include "nlsenc.h"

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

    /* The whole text in one call. */
    static std::string convertOnce(const char* from, const char* to, const std::string& input)
    {
        std::string out(input.size() * 8 + 16, '\0');
        int written = 0;
        int status = NLS_ConvertBuffer(from, to, input.data(), static_cast<int>(input.size()),
                                       &out[0], static_cast<int>(out.size()), &written);
        EXPECT_EQ(status, 1) << from << " " << to;
        out.resize(written);
        return out;
    }

    /* The text in two stream buffers split at `split`. */
    static std::string convertSplit(const char* from, const char* to, const std::string& input,
                                    size_t split)
    {
        EncodingConverter* converter = nullptr;
        EXPECT_EQ(NLS_NewEncodingConverter(from, to, &converter), 1);
        std::string result;
        std::string out(input.size() * 8 + 16, '\0');
        const size_t parts[2][2] = {{0, split}, {split, input.size()}};
        for (const auto& part : parts) {
            int written = 0;
            NLS_ConvertStreamBuffer(converter, input.data() + part[0],
                                    static_cast<int>(part[1] - part[0]), &out[0],
                                    static_cast<int>(out.size()), &written);
            result.append(out.data(), written);
        }
        NLS_DeleteEncodingConverter(converter);
        return result;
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

TEST_F(LibraryFixture, Iso2022JpEncodingStreamGivesTheSameBytesAtEveryUnitSplit)
{
    const std::string input = unitBytes(u"a\u3042\u3044b\uFF71c");
    const std::string whole = convertOnce("ISO-10646-UCS-2", "ISO-2022-JP", input);
    for (size_t split = 0; split <= input.size(); split += 2) {
        std::string bytes = convertSplit("ISO-10646-UCS-2", "ISO-2022-JP", input, split);
        // Each buffer ends in ASCII, so a split may add a return to ASCII and a new escape.
        ConverterPtr decoder(NEWISO2022JPTOUNICODEENCODINGCONVERTER());
        EXPECT_EQ(decode(*decoder, bytes).units, u"a\u3042\u3044b\uFF71c") << split;
    }
    EXPECT_EQ(convertSplit("ISO-10646-UCS-2", "ISO-2022-JP", input, 0), whole);
}

// The table decoders keep no state: a split between characters changes nothing, and a split
// inside one turns its lead byte into U+FFFD and reads the rest afresh, as they are meant to.
TEST_F(LibraryFixture, TableDecoderStreamsSplitAtCharacterBoundariesGiveTheSameText)
{
    struct Case {
        const char* name;
        std::string input;
        std::u16string text;
        std::u16string cutAtOne;  // split after the first byte of the two-byte character
    } cases[] = {
        {"Shift_JIS", "A\x82\xA0" "B", u"A\u3042B", u"A\uFFFD\uFFFDB"},
        {"Extended_UNIX_Code_Packed_Format_for_Japanese", "A\xA4\xA2" "B", u"A\u3042B",
         u"A\uFFFD\uFFFDB"},
        {"Big5", "A\xA4\x40" "B", u"A\u4E00B", u"A\uFFFD@B"},
        {"GB2312", "A\xB0\xA1" "B", u"A\u554AB", u"A\uFFFD\uFFFDB"},
        {"KS_C_5601-1987", "A\xB0\xA1" "B", u"A\u3400B", u"A\uFFFD\uFFFDB"},
    };
    for (const Case& c : cases) {
        const std::string text = unitBytes(c.text);
        EXPECT_EQ(convertOnce(c.name, "ISO-10646-UCS-2", c.input), text) << c.name;
        for (size_t split : {size_t{0}, size_t{1}, size_t{3}, size_t{4}})
            EXPECT_EQ(convertSplit(c.name, "ISO-10646-UCS-2", c.input, split), text)
                << c.name << " " << split;
        EXPECT_EQ(convertSplit(c.name, "ISO-10646-UCS-2", c.input, 2), unitBytes(c.cutAtOne))
            << c.name;
    }
}

}  // namespace
