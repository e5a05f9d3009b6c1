#include "ShiftTables.h"

#include "NLSAssert.h"

namespace {

/* Table classes. */
enum : int16_t {
    kClassOneByte = 0,
    kClassTwoBytes = 1,
    kClassByCell = 2,
    kClassEuc = 3,
    kClassEucG3 = 4,
    kClassEucPlane2 = 5,
};

/* Cell classes of class-2 tables. */
enum : uint8_t {
    kCellOneByte = 0,
    kCellTwoBytes = 1,
    kCellEuc = 2,
    kCellEucKana = 3,
    kCellUtf8Two = 4,
    kCellUtf8Three = 5,
};

constexpr unsigned char kSingleShift2 = 0x8E;
constexpr unsigned char kSingleShift3 = 0x8F;
constexpr unsigned char kCnsPlane2 = 0xA2;

const UnicodeShiftCell kShiftJisCells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellOneByte, 1, 0xA1, 0xDF, 0x00, 0xA1, 0x00, 0xDF},
    {kCellTwoBytes, 2, 0x81, 0x9F, 0x81, 0x40, 0x9F, 0xFC},
    {kCellTwoBytes, 2, 0xE0, 0xFC, 0xE0, 0x40, 0xFC, 0xFC},
};
const UnicodeShiftCell kBig5Cells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellTwoBytes, 2, 0xA1, 0xFE, 0xA1, 0x40, 0xFE, 0xFE},
};
const UnicodeShiftCell kEucKanaCells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellEucKana, 2, 0x8E, 0x8E, 0x00, 0xA1, 0x00, 0xDF},
};
const UnicodeShiftCell kUtf8Cells[] = {
    {kCellOneByte, 1, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F},
    {kCellUtf8Two, 2, 0xC0, 0xDF, 0x00, 0x00, 0x07, 0xFF},
    {kCellUtf8Three, 3, 0xE0, 0xEF, 0x08, 0x00, 0xFF, 0xFF},
};

const UnicodeShiftTable kOneByte = {0, kClassOneByte, nullptr};
const UnicodeShiftTable kEuc = {0, kClassEuc, nullptr};
const UnicodeShiftTable kEucG3 = {0, kClassEucG3, nullptr};
const UnicodeShiftTable kEucPlane2 = {0, kClassEucPlane2, nullptr};
const UnicodeShiftTable kShiftJis = {4, kClassByCell, kShiftJisCells};
const UnicodeShiftTable kBig5 = {2, kClassByCell, kBig5Cells};
const UnicodeShiftTable kEucKana = {2, kClassByCell, kEucKanaCells};
const UnicodeShiftTable kUtf8 = {3, kClassByCell, kUtf8Cells};

/* Indexed by (table id AND 0x3F). */
const UnicodeShiftTable* const kShiftTables[64] = {
    &kOneByte, &kOneByte, &kOneByte, nullptr,     &kShiftJis,   nullptr,    &kOneByte, &kBig5,
    &kEuc,     nullptr,   &kOneByte, &kOneByte,   &kEuc,        nullptr,    &kOneByte, &kOneByte,
    &kOneByte, &kOneByte, &kOneByte, &kOneByte,   &kOneByte,    &kOneByte,  &kOneByte, &kOneByte,
    &kEuc,     &kEucPlane2, &kEuc,   &kEucKana,   &kEuc,        &kOneByte,  &kEucG3,   &kEuc,
    nullptr,   nullptr,   &kUtf8,    nullptr,     nullptr,      &kBig5,     nullptr,   &kOneByte,
    &kOneByte, &kOneByte, &kOneByte, &kOneByte,   &kOneByte,    &kOneByte,  &kOneByte, nullptr,
    nullptr,   nullptr,   nullptr,   nullptr,     nullptr,      nullptr,    nullptr,   nullptr,
    nullptr,   nullptr,   nullptr,   nullptr,     nullptr,      nullptr,    nullptr,   nullptr,
};

/* A byte of a masked EUC character: the high bit set, and not 0xA0 or 0xFF. */
bool isEucByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

uint16_t maskedKey(unsigned char high, unsigned char low)
{
    return static_cast<uint16_t>(((high << 8) | low) & 0x7F7F);
}

bool keyInCell(const UnicodeShiftCell& cell, uint16_t key)
{
    unsigned high = key >> 8, low = key & 0xFF;
    return cell.lowestKeyHigh <= high && high <= cell.highestKeyHigh && cell.lowestKeyLow <= low &&
           low <= cell.highestKeyLow;
}

bool scanCell(const UnicodeShiftCell& cell, const unsigned char* in, size_t remaining,
              uint16_t* key, size_t* length)
{
    size_t need = 1;
    uint16_t k = 0;
    switch (cell.cellClass) {
    case kCellOneByte:
        k = in[0];
        break;
    case kCellTwoBytes:
        need = 2;
        if (remaining < need)
            return false;
        k = static_cast<uint16_t>(in[0] << 8 | in[1]);
        break;
    case kCellEuc:
        need = 2;
        if (remaining < need || !isEucByte(in[0]) || !isEucByte(in[1]))
            return false;
        k = maskedKey(in[0], in[1]);
        break;
    case kCellEucKana:
        need = 2;
        if (remaining < need)
            return false;
        k = in[1];
        break;
    case kCellUtf8Two:
        need = 2;
        if (remaining < need || !isContinuation(in[1]))
            return false;
        k = static_cast<uint16_t>((in[0] & 0x1F) << 6 | (in[1] & 0x3F));
        break;
    case kCellUtf8Three:
        need = 3;
        if (remaining < need || !isContinuation(in[1]) || !isContinuation(in[2]))
            return false;
        k = static_cast<uint16_t>((in[0] & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
        break;
    default:
        NLS_SOFT_ASSERT();
        return false;
    }
    if (!keyInCell(cell, k))
        return false;
    *key = k;
    *length = need;
    return true;
}

size_t fillCell(const UnicodeShiftCell& cell, uint16_t key, unsigned char* out)
{
    unsigned char high = static_cast<unsigned char>(key >> 8);
    unsigned char low = static_cast<unsigned char>(key);
    switch (cell.cellClass) {
    case kCellOneByte:
        out[0] = low;
        return 1;
    case kCellTwoBytes:
        out[0] = high;
        out[1] = low;
        return 2;
    case kCellEuc:
        out[0] = high | 0x80;
        out[1] = low | 0x80;
        return 2;
    case kCellEucKana:
        out[0] = kSingleShift2;
        out[1] = low;
        return 2;
    case kCellUtf8Two:
        out[0] = static_cast<unsigned char>(0xC0 | ((key >> 6) & 0x1F));
        out[1] = static_cast<unsigned char>(0x80 | (key & 0x3F));
        return 2;
    case kCellUtf8Three:
        out[0] = static_cast<unsigned char>(0xE0 | ((key >> 12) & 0x0F));
        out[1] = static_cast<unsigned char>(0x80 | ((key >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (key & 0x3F));
        return 3;
    default:
        NLS_SOFT_ASSERT();
        return 0;
    }
}

}  // namespace

namespace nls {

const UnicodeShiftTable* shiftTableForId(uint16_t tableId)
{
    return kShiftTables[tableId & 0x3F];
}

bool scanCharacter(const UnicodeShiftTable* table, const unsigned char* in, size_t remaining,
                   uint16_t* key, size_t* length)
{
    if (!table || remaining == 0)
        return false;
    switch (table->tableClass) {
    case kClassOneByte:
        *key = in[0];
        *length = 1;
        return true;
    case kClassTwoBytes:
        if (remaining < 2)
            return false;
        *key = static_cast<uint16_t>(in[0] << 8 | in[1]);
        *length = 2;
        return true;
    case kClassByCell:
        for (int16_t i = 0; i < table->cellCount; ++i) {
            const UnicodeShiftCell& cell = table->cells[i];
            if (cell.lowestByte <= in[0] && in[0] <= cell.highestByte)
                return scanCell(cell, in, remaining, key, length);
        }
        return false;
    case kClassEuc:
        if (remaining < 2 || !isEucByte(in[0]) || !isEucByte(in[1]))
            return false;
        *key = maskedKey(in[0], in[1]);
        *length = 2;
        return true;
    case kClassEucG3:
        if (remaining < 3 || in[0] != kSingleShift3 || !isEucByte(in[1]) || !isEucByte(in[2]))
            return false;
        *key = maskedKey(in[1], in[2]);
        *length = 3;
        return true;
    case kClassEucPlane2:
        if (remaining < 4 || in[0] != kSingleShift2 || in[1] != kCnsPlane2 || !isEucByte(in[2]) ||
            !isEucByte(in[3]))
            return false;
        *key = maskedKey(in[2], in[3]);
        *length = 4;
        return true;
    default:
        NLS_SOFT_ASSERT();
        return false;
    }
}

size_t fillCharacter(const UnicodeShiftTable* table, uint16_t key, unsigned char* out)
{
    if (!table)
        return 0;
    unsigned char high = static_cast<unsigned char>(key >> 8);
    unsigned char low = static_cast<unsigned char>(key);
    switch (table->tableClass) {
    case kClassOneByte:
        out[0] = low;
        return 1;
    case kClassTwoBytes:
        out[0] = high;
        out[1] = low;
        return 2;
    case kClassByCell:
        for (int16_t i = 0; i < table->cellCount; ++i)
            if (keyInCell(table->cells[i], key))
                return fillCell(table->cells[i], key, out);
        return 0;
    case kClassEuc:
        out[0] = high | 0x80;
        out[1] = low | 0x80;
        return 2;
    case kClassEucG3:
        out[0] = kSingleShift3;
        out[1] = high | 0x80;
        out[2] = low | 0x80;
        return 3;
    case kClassEucPlane2:
        out[0] = kSingleShift2;
        out[1] = kCnsPlane2;
        out[2] = high | 0x80;
        out[3] = low | 0x80;
        return 4;
    default:
        NLS_SOFT_ASSERT();
        return 0;
    }
}

}  // namespace nls
