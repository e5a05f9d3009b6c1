// The per-byte rules the converters work out from the shift tables, and the dense indexes
// generated beside the mapping tables: both must give exactly what the shift table and the
// cell search give, for every byte, key and table-set range.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/MappingTableFormat.h"
#include "tables/MappingTables.h"
#include "tables/ShiftRules.h"
#include "tables/ShiftTables.h"
#include "tables/TTableEncodingConverter.h"
#include "tables/TableSets.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

using namespace nls::shift;

// Cells that the rules cannot take as they stand: three cells for the keys of high byte 0,
// and a cell of an unknown class.
const UnicodeShiftCell kCrowdedCells[] = {
    {kCellOneByte, 1, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3F},
    {kCellOneByte, 1, 0x40, 0x5F, 0x00, 0x40, 0x00, 0x5F},
    {kCellEucKana, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF},
    {9, 2, 0x90, 0x90, 0x90, 0x00, 0x90, 0x0F},
    {kCellEuc, 2, 0xB0, 0xFE, 0x30, 0x21, 0x7E, 0x60},
};
// The 5 has to equal the number of cells in the array above, because the table holds a bare
// pointer to them. A cell added there without raising it would go untested.
const UnicodeShiftTable kCrowded = {5, kClassByCell, kCrowdedCells};
// Class 9 with no cells. It stays out of shiftTablesUnderTest() and has its own test, which looks
// at the reports that the other tests capture and drop.
const UnicodeShiftTable kUnknownClass = {0, 9, nullptr};

// Asks for ids 0 to 63 and keeps each distinct table in the order it is first met. The crowded
// table and a null pointer follow, so the rules must also agree with the shift functions when
// there is no table.
std::vector<const UnicodeShiftTable*> shiftTablesUnderTest()
{
    // Several ids may give the same table. The scan test alone makes 3 ranges x 65536 byte pairs x
    // 7 lengths, or 1376256 comparisons, for each entry, so a repeat would cost much and prove
    // nothing.
    std::set<const UnicodeShiftTable*> seen;
    std::vector<const UnicodeShiftTable*> tables;
    for (uint16_t id = 0; id < 64; ++id) {
        const UnicodeShiftTable* table = nls::shiftTableForId(id);
        if (table && seen.insert(table).second)
            tables.push_back(table);
    }
    tables.push_back(&kCrowded);
    tables.push_back(nullptr);
    return tables;
}

// Both ends belong to the range: {0x8E, 0x8E} admits exactly one first byte.
struct Range {
    unsigned char lowest, highest;
};
// The byte ranges of the built-in table sets, and a few more.
const Range kRanges[] = {{0x00, 0xFF}, {0xA1, 0xFE}, {0x20, 0x7E}, {0x8E, 0x8E},
                         {0x8F, 0x8F}, {0x81, 0xFC}, {0x00, 0x7E}, {0x41, 0xC0}};

// Compares one scan by rule with the shift table's own answer. The string must hold at least two
// bytes, since the failure message prints the second, while `length` says how many of them the
// scan may see. A failed ASSERT returns from this helper but not from its caller, which has to
// check for it.
void expectSameScan(const nls::ScanRule& rule, const UnicodeShiftTable* table, const Range& range,
                    const std::string& in, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const auto lead = bytes[0];
    uint16_t wantKey = 0, gotKey = 0;
    size_t wantLength = 0, gotLength = 0;
    // scanCharacter is given no range, so the range is tested here first. A first byte outside it
    // means no character, whatever the table says.
    bool want = lead >= range.lowest && lead <= range.highest &&
                nls::scanCharacter(table, bytes, length, &wantKey, &wantLength);
    bool got = nls::scanByRule(rule, table, bytes, length, &gotKey, &gotLength);
    ASSERT_EQ(got, want) << std::hex << unsigned{lead} << " " << unsigned{bytes[1]} << " "
                         << length;
    // Key and length are compared just for a character that was read; after a refusal the test
    // demands nothing of them.
    if (want) {
        ASSERT_EQ(gotKey, wantKey);
        ASSERT_EQ(gotLength, wantLength);
    }
    // Whether the character is only cut short by the end of the input.
    bool wantCut = lead >= range.lowest && lead <= range.highest &&
                   nls::isCutCharacter(table, bytes, length);
    // A first byte outside the range must not count as cut: waiting for more input could not make
    // it acceptable.
    ASSERT_EQ(nls::cutByRule(rule, table, bytes, length), wantCut)
        << std::hex << unsigned{lead} << " " << unsigned{bytes[1]} << " " << length;
}

TEST(ShiftRules, ScanningAndCutsByRuleGiveWhatTheShiftTableGives)
{
    // The range only decides whether the first byte is taken at all.
    const Range ranges[] = {{0x00, 0xFF}, {0xA1, 0xFE}, {0x20, 0x7E}};
    // Bytes after the second, for characters of three and four bytes.
    const std::string tails[] = {"\xB7", "\x41", "\xB7\xB7", "\xA1\x41", "\xFF\xB7"};
    ::testing::internal::CaptureStderr();
    for (const UnicodeShiftTable* table : shiftTablesUnderTest()) {
        for (const Range& range : ranges) {
            for (unsigned lead = 0; lead < 256; ++lead) {
                // The rule depends on the first byte, the table and the range, so one rule serves
                // all 256 second bytes.
                const nls::ScanRule rule =
                    nls::scanRuleFor(table, static_cast<unsigned char>(lead), range.lowest,
                                     range.highest);
                for (unsigned second = 0; second < 256; ++second) {
                    // The brace form keeps zero bytes. Built from a C string, a pair starting with
                    // 0x00 would come out empty.
                    const std::string pair = {static_cast<char>(lead), static_cast<char>(second)};
                    // With length 1 the second byte is in memory but must be ignored, so a
                    // character that needs it has to come out as cut, not as read.
                    expectSameScan(rule, table, range, pair, 1);
                    expectSameScan(rule, table, range, pair, 2);
                    for (const std::string& tail : tails)
                        expectSameScan(rule, table, range, pair + tail, 2 + tail.size());
                    // Stops at the first mismatch; otherwise one wrong rule could repeat its
                    // failure for thousands of byte pairs.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(ShiftRules, FillingByRuleGivesWhatTheShiftTableGivesWithinTheRange)
{
    ::testing::internal::CaptureStderr();
    for (const UnicodeShiftTable* table : shiftTablesUnderTest()) {
        for (const Range& range : kRanges) {
            for (unsigned high = 0; high < 256; ++high) {
                // Rules for filling are chosen by the high byte of the key, as those for scanning
                // are by the first byte of the input.
                const nls::FillRule rule = nls::fillRuleFor(
                    table, static_cast<unsigned char>(high), range.lowest, range.highest);
                for (unsigned low = 0; low < 256; ++low) {
                    const auto key = static_cast<uint16_t>(high << 8 | low);
                    // Left unset on purpose of speed or not, its bytes are read below just up to
                    // wantLength, and want[0] just when that is not 0.
                    unsigned char want[nls::kMaxCharacterBytes];
                    size_t wantLength = nls::fillCharacter(table, key, want);
                    // fillCharacter knows no range either. A character whose first byte falls
                    // outside it counts as not encodable, which is length 0.
                    if (wantLength != 0 && (want[0] < range.lowest || want[0] > range.highest))
                        wantLength = 0;
                    const nls::FilledBytes got =
                        nls::fillByRule(rule, table, key, range.lowest, range.highest);
                    ASSERT_EQ(got.length, wantLength) << std::hex << key;
                    // The rule packs its bytes with the first one lowest: 0x82 0xA0 is held as
                    // 0xA082, so i = 0 takes 0x82 and i = 1 takes 0xA0.
                    for (size_t i = 0; i < wantLength; ++i)
                        ASSERT_EQ((got.bytes >> (8 * i)) & 0xFF, want[i]) << std::hex << key;
                }
            }
        }
    }
    ::testing::internal::GetCapturedStderr();
}

TEST(ShiftRules, AnUnknownClassStillReportsThroughTheRules)
{
    uint16_t key = 0;
    size_t length = 0;
    ::testing::internal::CaptureStderr();
    // The range admits every byte, so the refusals below can come from the unknown class alone.
    const nls::ScanRule scan = nls::scanRuleFor(&kUnknownClass, 'A', 0x00, 0xFF);
    EXPECT_FALSE(nls::scanByRule(scan, &kUnknownClass,
                                 reinterpret_cast<const unsigned char*>("A"), 1, &key, &length));
    const nls::FillRule fill = nls::fillRuleFor(&kUnknownClass, 0, 0x00, 0xFF);
    EXPECT_EQ(nls::fillByRule(fill, &kUnknownClass, 0x41, 0x00, 0xFF).length, 0u);
    std::string errors = ::testing::internal::GetCapturedStderr();
    size_t first = errors.find("assert: line ");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one past the first match, so it takes a second report to pass: one from
    // scanning and one from filling.
    EXPECT_NE(errors.find("assert: line ", first + 1), std::string::npos) << errors;
}

// The converters take their rules from the shared ones: those must be the rules of exactly
// their table and range, made once and handed out again.
TEST(ShiftRules, SharedRulesAreTheRulesOfTheirTableAndRangeMadeOnce)
{
    ::testing::internal::CaptureStderr();
    for (const UnicodeShiftTable* table : shiftTablesUnderTest()) {
        for (const Range& range : kRanges) {
            const nls::ScanRule* scan = nls::sharedScanRules(table, range.lowest, range.highest);
            const nls::FillRule* fill = nls::sharedFillRules(table, range.lowest, range.highest);
            ASSERT_NE(scan, nullptr);
            ASSERT_NE(fill, nullptr);
            // Equal pointers, not just equal contents, show that the second request made no new
            // rules.
            EXPECT_EQ(nls::sharedScanRules(table, range.lowest, range.highest), scan);
            EXPECT_EQ(nls::sharedFillRules(table, range.lowest, range.highest), fill);
            // Both results are arrays of 256 rules, indexed by first byte for scanning and by the
            // key's high byte for filling.
            for (unsigned byte = 0; byte < 256; ++byte) {
                const auto b = static_cast<unsigned char>(byte);
                ASSERT_TRUE(sameRule(scan[byte],
                                         nls::scanRuleFor(table, b, range.lowest, range.highest)))
                    << std::hex << unsigned{range.lowest} << "-" << unsigned{range.highest} << " "
                    << byte;
                ASSERT_TRUE(sameRule(fill[byte],
                                         nls::fillRuleFor(table, b, range.lowest, range.highest)))
                    << std::hex << unsigned{range.lowest} << "-" << unsigned{range.highest} << " "
                    << byte;
            }
        }
    }
    ::testing::internal::GetCapturedStderr();
}

const UnicodeTableList* const kAllLists[] = {
    nls::gStaticUnicodeToTableList, nls::gStaticUnicodeFromTableList,
    nls::gJPNUnicodeToTableList,    nls::gJPNUnicodeFromTableList,
    nls::gCCKUnicodeToTableList,    nls::gCCKUnicodeFromTableList,
    nls::gSBUnicodeToTableList,     nls::gSBUnicodeFromTableList,
};

// The generator checks every key; here every seventh key and both sides of every cell edge.
TEST(MappingTableIndex, GivesTheCellSearchResultForTheKeysOfEveryTable)
{
    for (const UnicodeTableList* list : kAllLists) {
        // Each list ends with an entry whose tableId is 0.
        for (; list->tableId != 0; ++list) {
            const UnicodeMappingTable& table = *list->table;
            ASSERT_NE(table.index, nullptr) << std::hex << list->tableId;
            std::set<uint16_t> keys;
            // The counter is wider than a key so that the loop can end: after 65534 a 16-bit
            // counter would wrap to 5 and go on.
            for (uint32_t key = 0; key <= 0xFFFF; key += 7)
                keys.insert(static_cast<uint16_t>(key));
            // words[0] counts the cells and words[2] is where they start, in words from the
            // table's beginning. Each cell takes three words, the first two being its edge keys.
            const uint16_t* cells = table.words + table.words[2];
            for (unsigned i = 0; i < table.words[0]; ++i)
                for (int edge = -1; edge <= 1; ++edge) {
                    // The cast wraps at the ends of the key space: 0x0000 - 1 becomes 0xFFFF,
                    // which is still a key worth checking. The set drops repeats.
                    keys.insert(static_cast<uint16_t>(cells[3 * i] + edge));
                    keys.insert(static_cast<uint16_t>(cells[3 * i + 1] + edge));
                }
            for (uint16_t key : keys)
                ASSERT_EQ(nls::lookUpMappingIndex(*table.index, key),
                          nls::lookUpMappingTable(table.words, key))
                    << std::hex << list->tableId << " " << key;
        }
    }
}

// A table set whose shift table the rules leave to the shift table itself (UTF-8 cells), over
// the Latin-1 tables: both directions still convert as the cells say.
TEST(ShiftRules, ConvertersOverCellsTheRulesDoNotCoverConvertAsTheShiftTableSays)
{
    constexpr uint16_t kUtf8ShiftId = 34;
    const UnicodeTableList toList[] = {{kUtf8ShiftId, 0, &nls::iso88591ToTbl}, {0, 0, nullptr}};
    const UnicodeTableList fromList[] = {{kUtf8ShiftId, 0, &nls::iso88591FromTbl},
                                         {0, 0, nullptr}};
    // One table covers all first bytes. The same id links this set, both lists and the converters,
    // and these locals are declared before the converters so that they outlive them.
    const UnicodeTableSet set = {kUtf8ShiftId, {{kUtf8ShiftId, 0x00, 0xFF}}};
    ConverterPtr decoder(new TTableEncodingConverter("utf8-latin1", "ISO-10646-UCS-2", &set,
                                                     fromList, toList, kUtf8ShiftId, 2,
                                                     nls::resourceTableStatic, 0,
                                                     TEncodingConverter::kToUnicode));
    ConverterPtr encoder(new TTableEncodingConverter("ISO-10646-UCS-2", "utf8-latin1", &set,
                                                     fromList, toList, kUtf8ShiftId, 2,
                                                     nls::resourceTableStatic, 0,
                                                     TEncodingConverter::kFromUnicode));
    // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9. C2 needs a trail byte and B is not one, so C2 alone
    // becomes U+FFFD and B is read afresh. The literals are split because a hex escape would
    // swallow the A or B after it.
    EXPECT_EQ(decode(*decoder, "\xC3\xA9" "A\xC2" "B").units, u"\u00E9A\uFFFDB");
    // E3 opens a three-byte character and 81 is a good second byte, so this is a cut, not an
    // error: A is converted, one byte is used, and the last two stay unread under status -1304.
    Decoded cut = decode(*decoder, "A\xE3\x81");
    EXPECT_EQ(cut.units, u"A");
    EXPECT_EQ(cut.used, 1u);
    EXPECT_EQ(cut.status, -1304);
    // U+0100 lies beyond Latin-1, so it becomes a question mark while the units before it convert
    // as usual.
    EXPECT_EQ(encode(*encoder, u"\u00E9A\u0100").bytes, "\xC3\xA9" "A?");
}

}  // namespace
