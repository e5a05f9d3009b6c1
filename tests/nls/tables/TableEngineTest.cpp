// The table engine on a small hand-made table: the three cell formats, a key mapped to
// U+FFFD to end the search, an unknown cell format, and a table set naming a missing table.

#include <string>

#include <gtest/gtest.h>

#include "tables/MappingTableFormat.h"
#include "tables/MappingTables.h"
#include "tables/ShiftTables.h"
#include "tables/TTableEncodingConverter.h"
#include "tables/TableSets.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

// Cells: 0x41-0x43 offset to U+0100; 0x50-0x52 through the mapping array, 0x51 being U+FFFD;
// 0x60 alone to U+0300; a cell of the unknown format 7; then 0x51 again, never reached.
const uint16_t kSmallTable[] = {
    5, 4, 6, 21,                                   // header
    0x1 << 4 | 0x2 << 8 | 0x7 << 12, 0x2,          // formats: 0, 1, 2, 7 | 2
    0x41, 0x43, 0x100,                             // format 0
    0x50, 0x52, 0,                                 // format 1, mapping words 0..2
    0x60, 0x60, 0x300,                             // format 2
    0x70, 0x70, 0x700,                             // unknown format
    0x51, 0x51, 0x999,                             // shadowed by the U+FFFD above
    0x200, 0xFFFD, 0x202,                          // mapping array
};
const UnicodeMappingTable kSmall = {kSmallTable};

TEST(MappingTableEngine, ReadsTheThreeCellFormatsInOrder)
{
    struct {
        uint16_t key, unit;
    } cases[] = {{0x41, 0x100}, {0x43, 0x102}, {0x44, 0xFFFD}, {0x50, 0x200}, {0x51, 0xFFFD},
                 {0x52, 0x202}, {0x60, 0x300}, {0x61, 0xFFFD}, {0x00, 0xFFFD}, {0xFFFF, 0xFFFD}};
    for (const auto& c : cases)
        EXPECT_EQ(nls::lookUpMappingTable(kSmallTable, c.key), c.unit) << std::hex << c.key;
}

TEST(MappingTableEngine, UnknownCellFormatCountsAsNoHitAndIsReported)
{
    int reports = 0;
    static int* counter;
    counter = &reports;
    EXPECT_EQ(nls::lookUpMappingTable(kSmallTable, 0x70, [] { ++*counter; }), 0xFFFD);
    EXPECT_EQ(reports, 1);
}

const UnicodeTableList kSmallList[] = {{0x2, 0, &kSmall}, {0, 0, nullptr}};
const UnicodeTableSet kSmallSet = {0x2, {{0x2, 0x20, 0xFF}}};

TEST(MappingTableEngine, ConverterOverTheTableWritesTheSoftAssertionForAnUnknownFormat)
{
    TTableEncodingConverter* converter = new TTableEncodingConverter(
        "small", "ISO-10646-UCS-2", &kSmallSet, kSmallList, kSmallList, 0x2, 2,
        nls::resourceTableStatic, 0, TEncodingConverter::kToUnicode);
    ConverterPtr owner(converter);
    ASSERT_EQ(converter->GetStatus(), 1);
    ::testing::internal::CaptureStderr();
    Decoded d = decode(*converter, "AQ`p\x01");
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.units, u"\u0100\uFFFD\u0300\uFFFD\u0001");
    EXPECT_NE(errors.find("assert: line "), std::string::npos) << errors;
}

TEST(MappingTableEngine, ASetNamingATableTheListLacksGivesMinus1010)
{
    ConverterPtr converter(new TTableEncodingConverter(
        "ISO-2022-JP", "ISO-10646-UCS-2", &nls::jisunicodetableset, nls::gJPNUnicodeFromTableList,
        nls::gJPNUnicodeToTableList, 0x203, 2, nls::resourceTableJPN, 0,
        TEncodingConverter::kToUnicode));
    EXPECT_EQ(converter->GetStatus(), -1010);
}

TEST(MappingTableEngine, WithoutAResourceMapNoTablesAreLoaded)
{
    ConverterPtr converter(new TTableEncodingConverter(
        "Shift_JIS", "ISO-10646-UCS-2", &nls::sjisunicodetableset, nls::gJPNUnicodeFromTableList,
        nls::gJPNUnicodeToTableList, 0x104, 2, nullptr, 0, TEncodingConverter::kToUnicode));
    EXPECT_EQ(converter->GetStatus(), 1);
    EXPECT_EQ(decode(*converter, "\x82\xA0" "A").units, u"\uFFFD\uFFFD\uFFFD");
}

TEST(MappingTableEngine, ListsFindTablesById)
{
    EXPECT_EQ(nls::FindUTable(0x11E, nls::gJPNUnicodeToTableList), &nls::JIS0212ToTbl);
    EXPECT_EQ(nls::FindUTable(0x2, nls::gCCKUnicodeFromTableList), &nls::_cck_iso88591FromTbl);
    EXPECT_EQ(nls::FindUTable(0x203, nls::gJPNUnicodeToTableList), nullptr);
    EXPECT_EQ(nls::FindUTableName(0x104, nls::resourceTableJPN, true), std::string());
    EXPECT_EQ(nls::FindUTableName(0x2, nls::resourceTableJPN, true), nullptr);
}

struct ShiftCase {
    uint16_t tableId;
    std::string bytes;  // the character, maybe followed by more input
    bool scans;
    uint16_t key;
    size_t length;
};

// Each byte-sequence class reads its key and writes it back as the same bytes; bad trail
// bytes, keys outside a cell's range and cut characters do not scan.
TEST(ShiftTables, EveryClassScansAndFillsItsCharacters)
{
    const ShiftCase cases[] = {
        {0x2, "A", true, 0x41, 1},
        {0x11A, "\xB0\xA1", true, 0x3021, 2},         // class 3
        {0x11A, "\xB0\x21", false, 0, 0},             // trail without the high bit
        {0x11A, "\xB0", false, 0, 0},                  // cut
        {0x11E, "\x8F\xA2\xB7", true, 0x2237, 3},     // class 4
        {0x11E, "\x8F\xA2\xFF", false, 0, 0},
        {0x119, "\x8E\xA2\xA1\xA1", true, 0x2121, 4}, // class 5
        {0x119, "\x8E\xA3\xA1\xA1", false, 0, 0},
        {0x104, "\x82\xA0", true, 0x82A0, 2},          // Shift_JIS cells
        {0x104, "\xB1", true, 0xB1, 1},
        {0x104, "\x82\x3F", false, 0, 0},              // trail below the cell's keys
        {0x104, "\xA0", false, 0, 0},                  // no cell takes 0xA0
        {0x107, "\xA1\x45", true, 0xA145, 2},          // Big5 cells
        {0x107, "\xA1\xFF", false, 0, 0},
        {0x1B, "\x8E\xB1", true, 0xB1, 2},             // EUC-JP kana cell
        {0x1B, "\x8E\x41", false, 0, 0},
        {34, "\xC3\xA9", true, 0xE9, 2},               // UTF-8 cells
        {34, "\xE3\x81\x82", true, 0x3042, 3},
        {34, "\xE3\x41\x82", false, 0, 0},
        {34, "\xE3\x81", false, 0, 0},
    };
    for (const ShiftCase& c : cases) {
        const UnicodeShiftTable* table = nls::shiftTableForId(c.tableId);
        ASSERT_NE(table, nullptr) << std::hex << c.tableId;
        uint16_t key = 0;
        size_t length = 0;
        const auto* in = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(nls::scanCharacter(table, in, c.bytes.size(), &key, &length), c.scans)
            << std::hex << c.tableId << " " << c.bytes;
        if (!c.scans)
            continue;
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(length, c.length);
        unsigned char out[nls::kMaxCharacterBytes];
        ASSERT_EQ(nls::fillCharacter(table, key, out), length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), c.bytes.substr(0, length));
    }
    EXPECT_EQ(nls::shiftTableForId(3), nullptr);
}

TEST(ShiftTables, AnUnknownClassFailsWithASoftAssertion)
{
    const UnicodeShiftTable odd = {0, 9, nullptr};
    uint16_t key = 0;
    size_t length = 0;
    unsigned char out[nls::kMaxCharacterBytes];
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(nls::scanCharacter(&odd, reinterpret_cast<const unsigned char*>("A"), 1, &key,
                                    &length));
    EXPECT_EQ(nls::fillCharacter(&odd, 0x41, out), 0u);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("assert: line "), std::string::npos);
}

}  // namespace
