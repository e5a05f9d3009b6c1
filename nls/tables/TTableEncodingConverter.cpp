#include "TTableEncodingConverter.h"

#include <cstring>

#include "ConversionSupport.h"
#include "MappingTableFormat.h"
#include "MappingTables.h"
#include "NLSAssert.h"
#include "ShiftTables.h"
#include "TableSets.h"

namespace {

constexpr int kMaxTables = TTableEncodingConverter::kMaxTables;
/* One unit and the terminating 0 unit. */
constexpr size_t kUnitRoom = 4;
/* Encoding: one byte and the terminating NUL. */
constexpr size_t kByteRoom = 2;
/* Units up to this one are written as their low byte when no table has them. */
constexpr uint16_t kHighestControlPassed = 0x20;
/* Units whose first-table keys are looked up ahead while encoding. */
constexpr size_t kLookAheadUnits = 64;
constexpr unsigned char kFirstPrintable = 0x20;

void reportBadCellFormat()
{
    NLS_SOFT_ASSERT();
}

/* The cell search, for tables without an index; out of line to keep the loops small. */
[[gnu::noinline]] uint16_t mapByCells(const UnicodeMappingTable* table, uint16_t key)
{
    return nls::lookUpMappingTable(table->words, key, reportBadCellFormat);
}

/* The index of a slot without a table: every key unmapped. */
struct UnmappedPage {
    uint16_t units[nls::kIndexPageKeys];
    constexpr UnmappedPage() : units()
    {
        for (uint16_t& unit : units)
            unit = nls::kUnmappedUnit;
    }
};
constexpr UnmappedPage kUnmappedPage;
constexpr uint16_t kNoTablePages[nls::kIndexPages] = {};
constexpr nls::MappingTableIndex kNoTableIndex = {kNoTablePages, kUnmappedPage.units};

/* Rules that take nothing, for a slot without a table or rules. */
constexpr nls::ScanRule kNoScanRules[256] = {};
constexpr nls::FillRule kNoFillRules[256] = {};

/* One loaded table as the conversion loops use it. */
struct Slot {
    nls::MappingTableIndex index;  /* pages null: the table has no index */
    const UnicodeMappingTable* mapping;
    const UnicodeShiftTable* shift;
    const nls::ScanRule* scanRules;  /* by first byte */
    const nls::FillRule* fillRules;  /* by the key's high byte */
    unsigned char lowest;
    unsigned char highest;

    /* `key` through the table: by its index, else by the cell search. */
    uint16_t map(uint16_t key) const
    {
        if (index.pages)
            return nls::lookUpMappingIndex(index, key);
        return mapByCells(mapping, key);
    }
};

/* Stores the four bytes packed in `bytes`, the lowest first. */
inline void storeBytes(unsigned char* to, uint32_t bytes)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    bytes = __builtin_bswap32(bytes);
#endif
    std::memcpy(to, &bytes, sizeof bytes);
}

/* The loaded tables of one direction, copied out of the converter for the conversion loops
 * (stores into the output may alias any member, so the loops keep none of them). A slot
 * without a mapping table scans and maps nothing. */
struct LoadedTables {
    Slot slots[kMaxTables];
    const Slot* end;

    LoadedTables(const uTableSet& set, int tableCount, const nls::ScanRule* const* scanRules,
                 const nls::FillRule* const* fillRules)
    {
        const int count = tableCount < kMaxTables ? tableCount : kMaxTables;
        for (int i = 0; i < count; ++i) {
            Slot& slot = slots[i];
            slot.mapping = set.mappingTables[i];
            slot.shift = set.shiftTables[i];
            slot.scanRules = scanRules[i];
            slot.fillRules = fillRules[i];
            if (!slot.mapping) {
                // Scans nothing and maps nothing, so its fill rules are never read.
                slot.index = kNoTableIndex;
                slot.scanRules = kNoScanRules;
            } else if (slot.mapping->index) {
                slot.index = *slot.mapping->index;
            } else {
                slot.index = nls::MappingTableIndex{nullptr, nullptr};
            }
            slot.lowest = set.ranges[i].lowestByte;
            slot.highest = set.ranges[i].highestByte;
        }
        end = slots + (count > 0 ? count : 0);
    }
};

/* The bytes the table of `slot` writes for its key (none for kUnmappedUnit). Bytes outside
 * the table's range would read back as another character: the rules write none. */
nls::FilledBytes fill(const Slot& slot, uint16_t key)
{
    if (key == nls::kUnmappedUnit)
        return {0, 0};
    return nls::fillByRule(slot.fillRules[key >> 8], slot.shift, key, slot.lowest,
                           slot.highest);
}

/* Two-byte characters of the first table, the common case, are read by a short path first;
 * anything it does not take goes the whole way, which gives the same for them. */
struct FirstTable {
    bool shortPath;
    const nls::ScanRule* rules;
    nls::MappingTableIndex index;

    explicit FirstTable(const LoadedTables& tables)
        : shortPath(tables.end != tables.slots && tables.slots[0].index.pages),
          rules(shortPath ? tables.slots[0].scanRules : kNoScanRules),
          index(shortPath ? tables.slots[0].index : kNoTableIndex)
    {
    }
};

/* Where a run of conversion to UCS-2 stopped, and the output bytes it wrote. */
struct RunEnd {
    size_t pos;
    size_t written;
    bool cut;
};

/*
 * Converts input[pos..) to UCS-2 into output[0..outputSize) while pos < end, no 0 byte comes
 * and 4 bytes of room remain: a byte below 0x20 is its own unit; else the first table whose
 * byte range and byte sequence take the character maps it, and what no table maps is U+FFFD
 * for one byte. kNearTheEnd: fewer than kMaxCharacterBytes bytes may remain, and a character
 * that a table would read given the bytes after the end of the input (the tables before it
 * could not take it) stops the run unconsumed, cut: the next buffer of a stream completes it.
 */
template <bool kNearTheEnd>
[[gnu::always_inline]] inline RunEnd convertRun(const LoadedTables& tables, const FirstTable first,
                                                const unsigned char* input, size_t inputLength,
                                                size_t end, size_t pos, unsigned char* output,
                                                size_t outputSize)
{
    // Position and output by value: stores into the output may alias anything whose address
    // is taken, which would keep them out of registers.
    nls::OutputBuffer out(output, outputSize);
    while (pos < end && input[pos] != 0 && out.fits(kUnitRoom)) {
        const unsigned char byte = input[pos];
        if (byte < kFirstPrintable) {
            out.putUnit(byte);
            ++pos;
            continue;
        }
        if (first.shortPath) {
            const nls::ScanRule& rule = first.rules[byte];
            // Far from the end the second byte is always there.
            if (rule.kind == nls::kScanTwo && (!kNearTheEnd || inputLength - pos >= 2) &&
                input[pos + 1] >= rule.lowestTrail && input[pos + 1] <= rule.highestTrail) {
                const auto key = static_cast<uint16_t>((byte << 8 | input[pos + 1]) & rule.keyMask);
                const uint16_t mapped = nls::lookUpMappingIndex(first.index, key);
                if (mapped != nls::kUnmappedUnit) {
                    out.putUnit(mapped);
                    pos += 2;
                    continue;
                }
            }
        }
        uint16_t unit = nls::kUnmappedUnit;
        size_t length = 1;
        for (const Slot* slot = tables.slots; slot != tables.end; ++slot) {
            const nls::ScanRule& rule = slot->scanRules[byte];
            if (rule.kind == nls::kScanNone)
                continue;
            uint16_t key;
            size_t scanned;
            const size_t remaining = inputLength - pos;
            if (!nls::scanByRule(rule, slot->shift, input + pos, remaining, &key, &scanned)) {
                if (kNearTheEnd && nls::cutByRule(rule, slot->shift, input + pos, remaining))
                    return {pos, out.written(), true};
                continue;
            }
            uint16_t mapped = slot->map(key);
            if (mapped != nls::kUnmappedUnit) {
                unit = mapped;
                length = scanned;
                break;
            }
        }
        out.putUnit(unit);
        pos += length;
    }
    return {pos, out.written(), false};
}

/* `rules`, or when there are none (no memory) `none` with the status set to say so. */
template <typename Rule>
const Rule* rulesOrNone(const Rule* rules, const Rule* none, int* status)
{
    if (rules)
        return rules;
    *status = NLS_STATUS_NO_MEMORY;
    return none;
}

}  // namespace

TTableEncodingConverter::TTableEncodingConverter(
    const char* fromName, const char* toName, const UnicodeTableSet* tableSet,
    const UnicodeTableList* fromUnicodeTableList, const UnicodeTableList* toUnicodeTableList,
    uint16_t charsetId, uint16_t characterSize, const resourceMapTable* resourceMap,
    unsigned tablesReady, char direction)
    : TEncodingConverter(fromName, toName, tableSet, fromUnicodeTableList, toUnicodeTableList,
                         charsetId, characterSize, resourceMap, tablesReady, direction)
{
    for (int i = 0; i < kMaxTables; ++i) {
        fScanRules[i] = kNoScanRules;
        fFillRules[i] = kNoFillRules;
    }
    if (resourceMap)
        fStatus = LoadUCS2TableSet(charsetId, tableSet, direction);
}

TTableEncodingConverter::~TTableEncodingConverter()
{
    UnloadUCS2TableSet(fFromUnicodeTables);
    UnloadUCS2TableSet(fToUnicodeTables);
}

int TTableEncodingConverter::LoadUCS2TableSet(uint16_t, const UnicodeTableSet* tableSet,
                                              char direction)
{
    uTableSet& set = direction == kFromUnicode ? fFromUnicodeTables : fToUnicodeTables;
    UnloadUCS2TableSet(set);
    fTableCount = 0;
    int status = tableSet ? NLS_STATUS_OK : NLS_STATUS_TABLE_MISSING;
    for (int i = 0; tableSet && i < kMaxTables && tableSet->tables[i].tableId != 0; ++i) {
        const UnicodeTableRange& range = tableSet->tables[i];
        const UnicodeMappingTable* table = direction == kFromUnicode
                                               ? LoadFromUCS2Table(range.tableId)
                                               : LoadToUCS2Table(range.tableId);
        if (!table) {
            status = NLS_STATUS_TABLE_MISSING;
            break;
        }
        set.ranges[i] = range;
        set.mappingTables[i] = table;
        set.shiftTables[i] = nls::shiftTableForId(range.tableId);
        fTableCount = static_cast<uint16_t>(i + 1);
    }
    const int rulesStatus = takeRules(direction);
    return status == NLS_STATUS_OK ? rulesStatus : status;
}

int TTableEncodingConverter::takeRules(char direction)
{
    // Slots without a table get the rules that take nothing; the other direction's stay.
    const uTableSet& set = direction == kFromUnicode ? fFromUnicodeTables : fToUnicodeTables;
    int status = NLS_STATUS_OK;
    for (int i = 0; i < kMaxTables; ++i) {
        const bool loaded = set.mappingTables[i] != nullptr;
        const UnicodeShiftTable* shift = set.shiftTables[i];
        const unsigned char lowest = set.ranges[i].lowestByte, highest = set.ranges[i].highestByte;
        if (direction == kFromUnicode)
            fFillRules[i] = loaded ? rulesOrNone(nls::sharedFillRules(shift, lowest, highest),
                                                 kNoFillRules, &status)
                                   : kNoFillRules;
        else
            fScanRules[i] = loaded ? rulesOrNone(nls::sharedScanRules(shift, lowest, highest),
                                                 kNoScanRules, &status)
                                   : kNoScanRules;
    }
    return status;
}

void TTableEncodingConverter::UnloadUCS2TableSet(uTableSet& set)
{
    for (int i = 0; i < kMaxTables; ++i) {
        set.mappingTables[i] = nullptr;
        set.shiftTables[i] = nullptr;
        set.ranges[i] = UnicodeTableRange{0, 0xFF, 0};
    }
}

const UnicodeMappingTable* TTableEncodingConverter::LoadFromUCS2Table(uint16_t tableId)
{
    return nls::FindUTable(tableId, fFromUnicodeTableList);
}

const UnicodeMappingTable* TTableEncodingConverter::LoadToUCS2Table(uint16_t tableId)
{
    return nls::FindUTable(tableId, fToUnicodeTableList);
}

void TTableEncodingConverter::UnloadFromUCS2Table(uint16_t) {}

void TTableEncodingConverter::UnloadToUCS2Table(uint16_t) {}

int TTableEncodingConverter::ConvertToUnicode(unsigned char* output, size_t* written,
                                              size_t outputSize, const unsigned char* input,
                                              size_t inputLength, size_t* used)
{
    if (!output || !written || !input || !used || outputSize == 0 || inputLength == 0)
        return NLS_STATUS_NULL_ARGUMENT;
    const LoadedTables tables(fToUnicodeTables, fTableCount, fScanRules, fFillRules);
    const FirstTable first(tables);
    // Far from the end of the input no character can be cut: the loop without that test.
    const size_t farEnd =
        inputLength >= nls::kMaxCharacterBytes ? inputLength - nls::kMaxCharacterBytes + 1 : 0;
    const RunEnd far = convertRun<false>(tables, first, input, inputLength, farEnd, 0, output,
                                         outputSize);
    const RunEnd near = convertRun<true>(tables, first, input, inputLength, inputLength, far.pos,
                                         output + far.written, outputSize - far.written);
    nls::OutputBuffer out(output + far.written + near.written,
                          outputSize - far.written - near.written);
    out.terminateUnits();
    *written = far.written + near.written;
    *used = near.pos;
    return near.cut ? NLS_STATUS_CHARACTER_SPLIT : nls::completionStatus(near.pos, inputLength);
}

int TTableEncodingConverter::ConvertFromUnicode(unsigned char* output, size_t* written,
                                                size_t outputSize, const unsigned char* input,
                                                size_t inputLength, size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    const LoadedTables tables(fFromUnicodeTables, fTableCount, fScanRules, fFillRules);
    const Slot* const first = tables.slots;
    // The first table's keys of a run of units are looked up ahead, all at once, so that the
    // index reads overlap; only through an index, which has no side effects.
    const bool lookAhead = first != tables.end && first->index.pages;
    uint16_t firstKeys[kLookAheadUnits];
    // The bytes of a run are gathered here four at a time, then copied out as they stand.
    unsigned char staged[kLookAheadUnits * nls::kMaxCharacterBytes];
    const size_t units = inputLength / 2;
    size_t done = 0;
    size_t put = 0;
    bool room = true;
    while (room && done < units) {
        const size_t run = units - done < kLookAheadUnits ? units - done : kLookAheadUnits;
        if (lookAhead)
            for (size_t k = 0; k < run; ++k)
                firstKeys[k] = nls::lookUpMappingIndex(first->index,
                                                       nls::loadUnit(input + 2 * (done + k)));
        size_t gathered = 0;
        for (size_t k = 0; k < run; ++k) {
            const size_t left = outputSize - put - gathered;
            if (left < kByteRoom) {
                room = false;
                break;
            }
            nls::FilledBytes filled =
                lookAhead ? fill(*first, firstKeys[k]) : nls::FilledBytes{0, 0};
            if (filled.length == 0) {
                const uint16_t unit = nls::loadUnit(input + 2 * done);
                for (const Slot* slot = lookAhead ? first + 1 : first;
                     filled.length == 0 && slot != tables.end; ++slot)
                    filled = fill(*slot, slot->map(unit));
                if (filled.length == 0)
                    filled = {unit > kHighestControlPassed ? uint32_t{nls::kSubstituteByte}
                                                           : uint32_t{unit},
                              1};
            }
            // Room for the character and the NUL, else it waits for the next call.
            if (left < filled.length + 1) {
                room = false;
                break;
            }
            storeBytes(staged + gathered, filled.bytes);
            gathered += filled.length;
            ++done;
        }
        std::memcpy(output + put, staged, gathered);
        put += gathered;
    }
    // The NUL behind the output; never counted.
    if (put < outputSize)
        output[put] = 0;
    *written = put;
    *used = 2 * done;
    return nls::unitCompletionStatus(*used, inputLength, 2);
}
