#include "ShiftRules.h"

namespace nls {

namespace {

using namespace shift;

bool inRange(unsigned value, unsigned lowest, unsigned highest)
{
    return lowest <= value && value <= highest;
}

constexpr ScanRule kNoScan = {kScanNone, 0, 0, 0};
constexpr uint16_t kRawKey = 0xFFFF;
constexpr uint16_t kMaskedKey = 0x7F7F;
constexpr uint16_t kSecondByteKey = 0x00FF;
constexpr unsigned char kFirstEucByte = 0xA1;
constexpr unsigned char kLastEucByte = 0xFE;

ScanRule scanTwo(unsigned lowestTrail, unsigned highestTrail, uint16_t keyMask)
{
    return {kScanTwo, static_cast<uint8_t>(lowestTrail), static_cast<uint8_t>(highestTrail),
            keyMask};
}

ScanRule scanRuleForCell(const UnicodeShiftCell& cell, unsigned char lead)
{
    switch (cell.cellClass) {
    case kCellOneByte:
        return keyInCell(cell, lead) ? ScanRule{kScanOne, 0, 0, 0} : kNoScan;
    case kCellTwoBytes:
        if (!inRange(lead, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        return scanTwo(cell.lowestKeyLow, cell.highestKeyLow, kRawKey);
    case kCellEuc: {
        if (!isEucByte(lead) || !inRange(lead & 0x7F, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        // The EUC bytes whose low seven bits lie in the cell's range of low key bytes.
        unsigned lowest = cell.lowestKeyLow + 0x80u, highest = cell.highestKeyLow + 0x80u;
        if (lowest < kFirstEucByte)
            lowest = kFirstEucByte;
        if (highest > kLastEucByte)
            highest = kLastEucByte;
        if (lowest > highest)
            return kNoScan;
        return scanTwo(lowest, highest, kMaskedKey);
    }
    case kCellEucKana:
        if (!inRange(0, cell.lowestKeyHigh, cell.highestKeyHigh))
            return kNoScan;
        return scanTwo(cell.lowestKeyLow, cell.highestKeyLow, kSecondByteKey);
    default:
        return {kScanByTable, 0, 0, 0};
    }
}

FillRule fillOne(uint8_t kind)
{
    FillRule rule{};
    rule.count = 1;
    rule.candidates[0] = {kind, 0x00, 0xFF};
    return rule;
}

FillRule fillByTable()
{
    FillRule rule{};
    rule.count = FillRule::kByTable;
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

FillRule fillRuleFor(const UnicodeShiftTable* table, unsigned char high, unsigned char lowestByte,
                     unsigned char highestByte)
{
    if (!table)
        return FillRule{};
    // Bytes led by a byte outside the record's range are no result of this table.
    auto led = [&](unsigned first, uint8_t kind) {
        return inRange(first, lowestByte, highestByte) ? kind : uint8_t{kFillNone};
    };
    switch (table->tableClass) {
    case kClassOneByte:
        return fillOne(kFillLow);
    case kClassTwoBytes:
        return fillOne(led(high, kFillTwo));
    case kClassByCell: {
        FillRule rule{};
        for (int16_t i = 0; i < table->cellCount; ++i) {
            const UnicodeShiftCell& cell = table->cells[i];
            if (!inRange(high, cell.lowestKeyHigh, cell.highestKeyHigh))
                continue;
            uint8_t kind;
            switch (cell.cellClass) {
            case kCellOneByte:
                kind = kFillLow;
                break;
            case kCellTwoBytes:
                kind = led(high, kFillTwo);
                break;
            case kCellEuc:
                kind = led(high | 0x80u, kFillEuc);
                break;
            case kCellEucKana:
                kind = led(kSingleShift2, kFillEucKana);
                break;
            default:
                return fillByTable();
            }
            if (rule.count == FillRule::kMaxCandidates)
                return fillByTable();
            rule.candidates[rule.count++] = {kind, cell.lowestKeyLow, cell.highestKeyLow};
        }
        return rule;
    }
    case kClassEuc:
        return fillOne(led(high | 0x80u, kFillEuc));
    case kClassEucG3:
        return fillOne(led(kSingleShift3, kFillEucG3));
    case kClassEucPlane2:
        return fillOne(led(kSingleShift2, kFillEucPlane2));
    default:
        return fillByTable();
    }
}

}  // namespace nls
