#include "TTableEncodingConverter.h"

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
constexpr unsigned char kFirstPrintable = 0x20;

void reportBadCellFormat()
{
    NLS_SOFT_ASSERT();
}

/* The loaded tables of one direction, copied out of the converter for the conversion loops
 * (stores into the output may alias any member, so the loops keep none of them). A slot
 * without a mapping table is skipped. */
struct LoadedTables {
    int count;
    const UnicodeMappingTable* mapping[kMaxTables];
    nls::MappingTableIndex index[kMaxTables];  /* pages null: the table has no index */
    const UnicodeShiftTable* shift[kMaxTables];
    unsigned char lowest[kMaxTables];
    unsigned char highest[kMaxTables];

    LoadedTables(const uTableSet& set, int tableCount)
        : count(tableCount < kMaxTables ? tableCount : kMaxTables)
    {
        for (int i = 0; i < count; ++i) {
            mapping[i] = set.mappingTables[i];
            index[i] = mapping[i] && mapping[i]->index ? *mapping[i]->index
                                                       : nls::MappingTableIndex{nullptr, nullptr};
            shift[i] = set.shiftTables[i];
            lowest[i] = set.ranges[i].lowestByte;
            highest[i] = set.ranges[i].highestByte;
        }
    }

    /* `key` through the table of slot i: by its index, else by the cell search. */
    uint16_t map(int i, uint16_t key) const
    {
        if (index[i].pages)
            return nls::lookUpMappingIndex(index[i], key);
        return nls::lookUpMappingTable(mapping[i]->words, key, reportBadCellFormat);
    }
};

}  // namespace

TTableEncodingConverter::TTableEncodingConverter(
    const char* fromName, const char* toName, const UnicodeTableSet* tableSet,
    const UnicodeTableList* fromUnicodeTableList, const UnicodeTableList* toUnicodeTableList,
    uint16_t charsetId, uint16_t characterSize, const resourceMapTable* resourceMap,
    unsigned tablesReady, char direction)
    : TEncodingConverter(fromName, toName, tableSet, fromUnicodeTableList, toUnicodeTableList,
                         charsetId, characterSize, resourceMap, tablesReady, direction),
      fScanRules(),
      fFillRules()
{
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
    prepareRules(direction);
    return status;
}

void TTableEncodingConverter::prepareRules(char direction)
{
    const uTableSet& set = direction == kFromUnicode ? fFromUnicodeTables : fToUnicodeTables;
    for (int i = 0; i < kMaxTables; ++i) {
        const UnicodeShiftTable* shift = set.mappingTables[i] ? set.shiftTables[i] : nullptr;
        const UnicodeTableRange& range = set.ranges[i];
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            if (direction == kFromUnicode)
                fFillRules[i][byte] =
                    nls::fillRuleFor(shift, b, range.lowestByte, range.highestByte);
            else
                fScanRules[i][byte] =
                    nls::scanRuleFor(shift, b, range.lowestByte, range.highestByte);
        }
    }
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
    const LoadedTables tables(fToUnicodeTables, fTableCount);
    nls::OutputBuffer out(output, outputSize);
    size_t pos = 0;
    while (pos < inputLength && input[pos] != 0 && out.fits(kUnitRoom)) {
        const unsigned char byte = input[pos];
        if (byte < kFirstPrintable) {
            out.putUnit(byte);
            ++pos;
            continue;
        }
        uint16_t unit = nls::kUnmappedUnit;
        size_t length = 1;
        for (int i = 0; i < tables.count; ++i) {
            uint16_t key;
            size_t scanned;
            if (!tables.mapping[i] ||
                !nls::scanByRule(fScanRules[i][byte], tables.shift[i], input + pos,
                                 inputLength - pos, &key, &scanned))
                continue;
            uint16_t mapped = tables.map(i, key);
            if (mapped != nls::kUnmappedUnit) {
                unit = mapped;
                length = scanned;
                break;
            }
        }
        out.putUnit(unit);
        pos += length;
    }
    out.terminateUnits();
    *written = out.written();
    *used = pos;
    return nls::completionStatus(pos, inputLength);
}

int TTableEncodingConverter::ConvertFromUnicode(unsigned char* output, size_t* written,
                                                size_t outputSize, const unsigned char* input,
                                                size_t inputLength, size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    const LoadedTables tables(fFromUnicodeTables, fTableCount);
    nls::OutputBuffer out(output, outputSize);
    const size_t units = inputLength / 2;
    size_t done = 0;
    while (done < units && out.fits(kByteRoom)) {
        const uint16_t unit = nls::loadUnit(input + 2 * done);
        unsigned char bytes[nls::kMaxCharacterBytes];
        size_t length = 0;
        for (int i = 0; i < tables.count && length == 0; ++i) {
            if (!tables.mapping[i])
                continue;
            uint16_t key = tables.map(i, unit);
            if (key == nls::kUnmappedUnit)
                continue;
            // Bytes outside the table's range would read back as another character.
            length = nls::fillByRule(fFillRules[i][key >> 8], tables.shift[i], key, bytes,
                                     tables.lowest[i], tables.highest[i]);
        }
        if (length == 0) {
            bytes[0] = unit > kHighestControlPassed ? nls::kSubstituteByte
                                                    : static_cast<unsigned char>(unit);
            length = 1;
        }
        // Room for the character and the NUL, else it waits for the next call.
        if (!out.fits(length + 1))
            break;
        out.putBytes(bytes, length);
        ++done;
    }
    out.terminateBytes();
    *written = out.written();
    *used = 2 * done;
    return nls::completionStatus(*used, inputLength);
}
