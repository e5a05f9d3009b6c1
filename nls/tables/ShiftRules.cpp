/*
 * Turns a shift table into arrays of 256 ready-made rules, so that converters need not search its
 * cells for each character. Scan rules are indexed by the lead byte and tell how to read a
 * character; fill rules are indexed by the high byte of a key and tell which bytes to write. Both
 * are confined to the range of first bytes that the table serves. The shared functions make each
 * array on first request and keep it in a list; what a rule cannot express is marked to go through
 * the table, for which the functions at the end are the slow path.
 */
#include "ShiftRules.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace nls {

namespace {

using namespace shift;

bool inRange(unsigned value, unsigned lowest, unsigned highest)
{
    return lowest <= value && value <= highest;
}

// The answer for a lead byte that begins no character of the table.
constexpr ScanRule kNoScan = {kScanNone, 0, 0, 0};
constexpr uint16_t kRawKey = 0xFFFF;
// Clears the top bit of both bytes: the EUC pair A4 A2 gives the key 0x2422.
constexpr uint16_t kMaskedKey = 0x7F7F;
// Drops the lead byte, so the key is the second byte alone with a high byte of 0.
constexpr uint16_t kSecondByteKey = 0x00FF;
constexpr unsigned char kFirstEucByte = 0xA1;
constexpr unsigned char kLastEucByte = 0xFE;

ScanRule scanTwo(unsigned lowestTrail, unsigned highestTrail, uint16_t keyMask)
{
    return {kScanTwo, static_cast<uint8_t>(lowestTrail), static_cast<uint8_t>(highestTrail),
            keyMask};
}

// Narrows one cell to a single lead byte. The part of the cell's key range that depends on the
// lead is tested now, and the part that depends on the second byte becomes the trail range of the
// rule.
ScanRule scanRuleForCell(const UnicodeShiftCell& cell, unsigned char lead)
{
    switch (cell.cellClass) {
    case kCellOneByte:
        // The lead byte is the whole key here, so the cell's range can be decided at once.
        return keyInCell(cell, lead) ? ScanRule{kScanOne, 0, 0, 0} : kNoScan;
    case kCellTwoBytes:
        // The lead byte is the key's high byte unchanged, so the low key bytes serve directly as
        // the trail range.
        if (!inRange(lead, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        return scanTwo(cell.lowestKeyLow, cell.highestKeyLow, kRawKey);
    case kCellEuc: {
        if (!isEucByte(lead) || !inRange(lead & 0x7F, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        // The EUC bytes whose low seven bits lie in the cell's range of low key bytes.
        unsigned lowest = cell.lowestKeyLow + 0x80u, highest = cell.highestKeyLow + 0x80u;
        // Trail bytes must also be EUC bytes. Low key bytes 0x00 to 0x7F give 0x80 to 0xFF, which
        // is cut to 0xA1 to 0xFE; 0x21 to 0x7E gives exactly that range without a cut.
        if (lowest < kFirstEucByte)
            lowest = kFirstEucByte;
        if (highest > kLastEucByte)
            highest = kLastEucByte;
        // Nothing is left when the cell's low key bytes have no EUC form, for example 0x00 to
        // 0x10, which gives 0x80 to 0x90.
        if (lowest > highest)
            return kNoScan;
        return scanTwo(lowest, highest, kMaskedKey);
    }
    case kCellEucKana:
        // These keys have a high byte of 0, so the cell can match only if its high range includes
        // 0. The lead byte itself was matched by the caller through the cell's byte range.
        if (!inRange(0, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        return scanTwo(cell.lowestKeyLow, cell.highestKeyLow, kSecondByteKey);
    default:
        return {kScanByTable, 0, 0, 0};
    }
}

constexpr uint8_t kUnused = FillCandidate::kUnusedShift;

/* What each way of writing a key of high byte `high` puts out, for keys with the low byte in
 * [lowest, highest]. */
FillCandidate writesLow(unsigned lowest, unsigned highest)
{
    return {uint8_t(lowest), uint8_t(highest), 1, 0, 0};
}
// Patterns hold the first output byte in the lowest eight bits. The high key byte therefore sits
// in the pattern, and the shift of 8 puts the low key byte second.
FillCandidate writesTwo(unsigned high, unsigned lowest, unsigned highest)
{
    return {uint8_t(lowest), uint8_t(highest), 2, 8, high};
}
// The pattern also sets the top bit of both bytes. For key 0x2422 it is 0x80A4, and the low byte
// 0x22 shifted by 8 makes it 0xA2A4, written as A4 A2.
FillCandidate writesEuc(unsigned high, unsigned lowest, unsigned highest)
{
    return {uint8_t(lowest), uint8_t(highest), 2, 8, 0x8080u | high};
}
FillCandidate writesEucKana(unsigned lowest, unsigned highest)
{
    return {uint8_t(lowest), uint8_t(highest), 2, 8, kSingleShift2};
}
// The single shift comes first, then both key bytes with the top bit set. Key 0x3021 has the
// pattern bytes B0 and 80 after the shift, and the low byte turns the 80 into A1.
FillCandidate writesEucG3(unsigned high)
{
    return {0x00, 0xFF, 3, 16, 0x808000u | high << 8 | kSingleShift3};
}
// Two fixed bytes lead here, so the high key byte moves to the third place and the low one to the
// fourth.
FillCandidate writesEucPlane2(unsigned high)
{
    return {0x00, 0xFF, 4, 24, 0x80800000u | high << 16 | kCnsPlane2 << 8 | kSingleShift2};
}

/* A rule that writes nothing for keys no candidate takes: an empty low-byte range. */
constexpr FillCandidate kNoCandidate = {0xFF, 0x00, 0, kUnused, 0};

FillRule fillRule(FillCandidate first, FillCandidate second = kNoCandidate)
{
    return FillRule{{first, second}};
}

// The mark stands in the first candidate with the full low-byte range, so it covers every key of
// the high byte. confine() relies on finding it there.
FillRule fillByTable()
{
    return fillRule({0x00, 0xFF, FillCandidate::kByTable, kUnused, 0});
}

// Tests whether two closed ranges share a value. A candidate of length 0 and an empty range
// overlap nothing.
bool overlaps(const FillCandidate& c, unsigned lowest, unsigned highest)
{
    return c.length != 0 && lowest <= highest && c.lowestLow <= highest && lowest <= c.highestLow;
}

/*
 * Makes every candidate write only bytes led by a byte in [lowestByte, highestByte]: one whose
 * first byte is fixed and outside writes nothing; one whose first byte is the low byte keeps
 * only those low bytes, provided the keys it gives up fall to no later candidate (else the
 * rule goes through the shift table).
 */
FillRule confine(FillRule rule, unsigned lowestByte, unsigned highestByte)
{
    if (rule.candidates[0].length == FillCandidate::kByTable)
        return rule;
    for (int i = 0; i < 2; ++i) {
        FillCandidate& c = rule.candidates[i];
        if (c.length == 0)
            continue;
        // A shift other than 0 means that the first byte comes from the pattern and is the same
        // for all keys of this candidate. Only the length is cleared: the low-byte range stays, so
        // its keys are still claimed here and write nothing.
        if (c.lowShift != 0) {
            unsigned first = c.pattern & 0xFF;
            if (first < lowestByte || first > highestByte)
                c.length = 0;
            continue;
        }
        // Candidates are tried in order, so a key cut from this one would reach a later one that
        // the table would not have used for it. The test for lowestByte above 0 is needed because
        // 0 - 1 wraps to the largest unsigned value and would seem to overlap.
        for (int later = i + 1; later < 2; ++later)
            if ((lowestByte > 0 && overlaps(rule.candidates[later], c.lowestLow, lowestByte - 1)) ||
                (highestByte < 0xFF &&
                 overlaps(rule.candidates[later], highestByte + 1, c.highestLow)))
                return fillByTable();
        // A range wholly outside ends up empty: 0x00 to 0x7F confined to 0xA1 to 0xFE becomes 0xA1
        // to 0x7F, which no low byte satisfies.
        c.lowestLow = static_cast<uint8_t>(std::max<unsigned>(c.lowestLow, lowestByte));
        c.highestLow = static_cast<uint8_t>(std::min<unsigned>(c.highestLow, highestByte));
    }
    return rule;
}

}  // namespace

ScanRule scanRuleFor(const UnicodeShiftTable* table, unsigned char lead, unsigned char lowestByte,
                     unsigned char highestByte)
{
    if (!table || !inRange(lead, lowestByte, highestByte))
        return kNoScan;
    switch (table->tableClass) {
    case kClassOneByte:
        return {kScanOne, 0, 0, 0};
    case kClassTwoBytes:
        return scanTwo(0x00, 0xFF, kRawKey);
    case kClassByCell:
        // The first cell whose byte range holds the lead byte decides, even when its answer is
        // that no character starts here; later cells are not tried.
        for (int16_t i = 0; i < table->cellCount; ++i)
            if (inRange(lead, table->cells[i].lowestByte, table->cells[i].highestByte))
                return scanRuleForCell(table->cells[i], lead);
        return kNoScan;
    case kClassEuc:
        return isEucByte(lead) ? scanTwo(kFirstEucByte, kLastEucByte, kMaskedKey) : kNoScan;
    case kClassEucG3:
        return lead == kSingleShift3 ? ScanRule{kScanEucG3, 0, 0, 0} : kNoScan;
    case kClassEucPlane2:
        return lead == kSingleShift2 ? ScanRule{kScanEucPlane2, 0, 0, 0} : kNoScan;
    default:
        return {kScanByTable, 0, 0, 0};
    }
}

namespace {

// Builds the rule from the table alone, as if any first byte were allowed; confine() applies the
// range afterwards.
FillRule unconfinedFillRule(const UnicodeShiftTable* table, unsigned char high)
{
    if (!table)
        return FillRule{{kNoCandidate, kNoCandidate}};
    switch (table->tableClass) {
    case kClassOneByte:
        // The high byte is not written, so all high bytes share this rule.
        return fillRule(writesLow(0x00, 0xFF));
    case kClassTwoBytes:
        return fillRule(writesTwo(high, 0x00, 0xFF));
    case kClassByCell: {
        // The cells that keys of this high byte may fall in, in order; a key goes to the
        // first whose low-byte range holds it.
        FillCandidate found[2] = {kNoCandidate, kNoCandidate};
        int count = 0;
        for (int16_t i = 0; i < table->cellCount; ++i) {
            const UnicodeShiftCell& cell = table->cells[i];
            if (!inRange(high, cell.lowestKeyHigh, cell.highestKeyHigh))
                continue;
            // A rule has room for two candidates, so a third matching cell sends the whole high
            // byte through the table. Dropping the cell instead would lose its keys.
            if (count == 2)
                return fillByTable();
            const unsigned lowest = cell.lowestKeyLow, highest = cell.highestKeyLow;
            switch (cell.cellClass) {
            case kCellOneByte:
                found[count++] = writesLow(lowest, highest);
                break;
            case kCellTwoBytes:
                found[count++] = writesTwo(high, lowest, highest);
                break;
            case kCellEuc:
                found[count++] = writesEuc(high, lowest, highest);
                break;
            case kCellEucKana:
                found[count++] = writesEucKana(lowest, highest);
                break;
            default:
                return fillByTable();
            }
        }
        return fillRule(found[0], found[1]);
    }
    case kClassEuc:
        return fillRule(writesEuc(high, 0x00, 0xFF));
    case kClassEucG3:
        return fillRule(writesEucG3(high));
    case kClassEucPlane2:
        return fillRule(writesEucPlane2(high));
    default:
        return fillByTable();
    }
}

}  // namespace

FillRule fillRuleFor(const UnicodeShiftTable* table, unsigned char high, unsigned char lowestByte,
                     unsigned char highestByte)
{
    return confine(unconfinedFillRule(table, high), lowestByte, highestByte);
}

void scanRulesFor(const UnicodeShiftTable* table, unsigned char lowestByte,
                  unsigned char highestByte, ScanRule rules[256])
{
    // The counter is wider than a byte because an unsigned char would wrap from 255 to 0 and the
    // loop would not end.
    for (unsigned byte = 0; byte < 256; ++byte)
        rules[byte] = scanRuleFor(table, static_cast<unsigned char>(byte), lowestByte, highestByte);
}

void fillRulesFor(const UnicodeShiftTable* table, unsigned char lowestByte,
                  unsigned char highestByte, FillRule rules[256])
{
    for (unsigned high = 0; high < 256; ++high)
        rules[high] = fillRuleFor(table, static_cast<unsigned char>(high), lowestByte, highestByte);
}

namespace {

/*
 * The rules made so far, one entry per table and range, newest first. Entries are complete
 * before they are published and never change or go away, so finding one takes no lock; only
 * making one does, so that each is made once.
 */
template <typename Rule>
class SharedRules {
public:
    using Make = void (*)(const UnicodeShiftTable*, unsigned char, unsigned char, Rule[256]);

    // Looks in the list without the lock, then again under it, and only then makes the rules. The
    // result is null when memory runs out, and otherwise stays valid because entries are not
    // deleted.
    const Rule* rulesFor(const UnicodeShiftTable* table, unsigned char lowestByte,
                         unsigned char highestByte, Make make)
    {
        if (const Rule* found =
                find(fNewest.load(std::memory_order_acquire), table, lowestByte, highestByte))
            return found;
        std::lock_guard<std::mutex> lock(fMaking);
        // Relaxed order is enough here: the head is stored only under this mutex, which already
        // orders the stores of earlier holders.
        Entry* newest = fNewest.load(std::memory_order_relaxed);
        // Another thread may have made the same rules between the first search and the taking of
        // the lock; without this second search they would be made twice.
        if (const Rule* found = find(newest, table, lowestByte, highestByte))
            return found;
        auto* entry = new (std::nothrow) Entry{table, lowestByte, highestByte, newest, {}};
        if (!entry)
            return nullptr;
        make(table, lowestByte, highestByte, entry->rules);
        // The release store pairs with the acquire load above, so a thread that sees the entry
        // also sees its finished rules. It has to come after make(), or a reader without the lock
        // could use half-filled ones.
        fNewest.store(entry, std::memory_order_release);
        return entry->rules;
    }

private:
    // The key is the table's address and not its contents, so a table must keep both unchanged
    // once rules were made for it. The same table with another byte range gets an entry of its
    // own.
    struct Entry {
        const UnicodeShiftTable* table;
        unsigned char lowestByte;
        unsigned char highestByte;
        const Entry* older;
        Rule rules[256];
    };

    static const Rule* find(const Entry* entry, const UnicodeShiftTable* table,
                            unsigned char lowestByte, unsigned char highestByte)
    {
        for (; entry; entry = entry->older)
            if (entry->table == table && entry->lowestByte == lowestByte &&
                entry->highestByte == highestByte)
                return entry->rules;
        return nullptr;
    }

    std::atomic<Entry*> fNewest{nullptr};
    std::mutex fMaking;
};

// Constant-initialised, so usable from any static initialiser.
SharedRules<ScanRule> gScanRules;
SharedRules<FillRule> gFillRules;

}  // namespace

// Callers must be ready for null, the result when the rules could not be allocated.
const ScanRule* sharedScanRules(const UnicodeShiftTable* table, unsigned char lowestByte,
                                unsigned char highestByte)
{
    return gScanRules.rulesFor(table, lowestByte, highestByte, scanRulesFor);
}

const FillRule* sharedFillRules(const UnicodeShiftTable* table, unsigned char lowestByte,
                                unsigned char highestByte)
{
    return gFillRules.rulesFor(table, lowestByte, highestByte, fillRulesFor);
}

// Takes no byte range, unlike fillThroughTable(): a by-table scan rule is given only to lead bytes
// already found in range.
bool scanThroughTable(const UnicodeShiftTable* table, const unsigned char* in, size_t remaining,
                      uint16_t* key, size_t* length)
{
    return scanCharacter(table, in, remaining, key, length);
}

bool cutThroughTable(const UnicodeShiftTable* table, const unsigned char* in, size_t remaining)
{
    return isCutCharacter(table, in, remaining);
}

// Gives what a fill candidate would give, but by running the table for one key: the bytes packed
// with the first one lowest, so A4 A2 becomes 0xA2A4 with length 2. Length 0 means that the key is
// not written by this table and range.
FilledBytes fillThroughTable(const UnicodeShiftTable* table, uint16_t key,
                             unsigned char lowestByte, unsigned char highestByte)
{
    unsigned char out[kMaxCharacterBytes];
    size_t length = fillCharacter(table, key, out);
    // The length is tested first because out[0] holds no value when nothing was written.
    if (length == 0 || out[0] < lowestByte || out[0] > highestByte)
        return {0, 0};
    FilledBytes filled = {0, static_cast<uint32_t>(length)};
    for (size_t i = 0; i < length; ++i)
        filled.bytes |= uint32_t{out[i]} << (8 * i);
    return filled;
}

}  // namespace nls
