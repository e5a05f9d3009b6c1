#ifndef NLS_TABLES_SHIFTTABLES_H
#define NLS_TABLES_SHIFTTABLES_H

#include <cstddef>
#include <cstdint>

#include "NLSAssert.h"
#include "UnicodeTables.h"

/* One cell of a class-2 shift table: which first bytes it takes and which keys it writes. */
struct UnicodeShiftCell {
    uint8_t cellClass;
    uint8_t length;
    uint8_t lowestByte;
    uint8_t highestByte;
    uint8_t lowestKeyHigh;
    uint8_t lowestKeyLow;
    uint8_t highestKeyHigh;
    uint8_t highestKeyLow;
};

/*
 * A byte-sequence description: how many bytes make a character and how they form the table
 * key. Classes 0 to 5 (see shiftTableForId); a class-2 table has cells, tried in order.
 */
struct UnicodeShiftTable {
    int16_t cellCount;
    int16_t tableClass;
    const UnicodeShiftCell* cells;
};

namespace nls {

/* The longest byte sequence a shift table reads or writes. */
constexpr size_t kMaxCharacterBytes = 4;

/* The shift table of a mapping table, chosen by (table id AND 0x3F); null for none. */
const UnicodeShiftTable* shiftTableForId(uint16_t tableId);

/* The byte-sequence classes and their steps, for the inline scan and fill below. */
namespace shift {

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

/* A byte of a masked EUC character: the high bit set, and not 0xA0 or 0xFF. */
inline bool isEucByte(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

inline bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

inline uint16_t maskedKey(unsigned char high, unsigned char low)
{
    return static_cast<uint16_t>(((high << 8) | low) & 0x7F7F);
}

inline bool keyInCell(const UnicodeShiftCell& cell, uint16_t key)
{
    unsigned high = key >> 8, low = key & 0xFF;
    return cell.lowestKeyHigh <= high && high <= cell.highestKeyHigh && cell.lowestKeyLow <= low &&
           low <= cell.highestKeyLow;
}

inline bool scanCell(const UnicodeShiftCell& cell, const unsigned char* in, size_t remaining,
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

inline size_t fillCell(const UnicodeShiftCell& cell, uint16_t key, unsigned char* out)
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

/* Whether in[0..remaining) begins a character of `cell` that needs more bytes than remain:
 * the bytes present pass the checks the scan makes of them, and some trail bytes complete it. */
inline bool cutCell(const UnicodeShiftCell& cell, const unsigned char* in, size_t remaining)
{
    const auto inHighRange = [&cell](unsigned high) {
        return cell.lowestKeyHigh <= high && high <= cell.highestKeyHigh;
    };
    switch (cell.cellClass) {
    case kCellTwoBytes:
        return remaining < 2 && inHighRange(in[0]) && cell.lowestKeyLow <= cell.highestKeyLow;
    case kCellEuc: {
        const unsigned lowest = cell.lowestKeyLow + 0x80u, highest = cell.highestKeyLow + 0x80u;
        return remaining < 2 && isEucByte(in[0]) && inHighRange(in[0] & 0x7F) &&
               (lowest > 0xA1 ? lowest : 0xA1) <= (highest < 0xFE ? highest : 0xFE);
    }
    case kCellEucKana:
        return remaining < 2 && inHighRange(0) && cell.lowestKeyLow <= cell.highestKeyLow;
    case kCellUtf8Two:
        return remaining < 2;
    case kCellUtf8Three:
        return remaining < 3 && (remaining < 2 || isContinuation(in[1]));
    default:
        return false;
    }
}

}  // namespace shift

/*
 * Reads one character from input[0..remaining): on success sets `*key` and `*length` and
 * returns true. Fails when the character needs more bytes than remain, when a trail byte is
 * outside its range (0xA1-0xFE for the masked EUC forms) or the key outside the cell's key
 * range. Never reads past `remaining` bytes. An unknown class gives a soft assertion.
 */
inline bool scanCharacter(const UnicodeShiftTable* table, const unsigned char* input,
                          size_t remaining, uint16_t* key, size_t* length);

/*
 * Whether input[0..remaining) (remaining >= 1) is the beginning of a character that the
 * table reads but that needs more bytes than remain: the bytes present pass the checks that
 * scanCharacter makes of them. Such a character is complete only with the input after it.
 */
inline bool isCutCharacter(const UnicodeShiftTable* table, const unsigned char* input,
                           size_t remaining);

/*
 * Writes the bytes of `key` into bytes[0..kMaxCharacterBytes) and returns their number; 0
 * when no cell takes the key or the class is unknown (soft assertion).
 */
inline size_t fillCharacter(const UnicodeShiftTable* table, uint16_t key, unsigned char* bytes);

}  // namespace nls

namespace nls {

inline bool scanCharacter(const UnicodeShiftTable* table, const unsigned char* in,
                          size_t remaining, uint16_t* key, size_t* length)
{
    if (!table || remaining == 0)
        return false;
    switch (table->tableClass) {
    case shift::kClassOneByte:
        *key = in[0];
        *length = 1;
        return true;
    case shift::kClassTwoBytes:
        if (remaining < 2)
            return false;
        *key = static_cast<uint16_t>(in[0] << 8 | in[1]);
        *length = 2;
        return true;
    case shift::kClassByCell:
        for (int16_t i = 0; i < table->cellCount; ++i) {
            const UnicodeShiftCell& cell = table->cells[i];
            if (cell.lowestByte <= in[0] && in[0] <= cell.highestByte)
                return shift::scanCell(cell, in, remaining, key, length);
        }
        return false;
    case shift::kClassEuc:
        if (remaining < 2 || !shift::isEucByte(in[0]) || !shift::isEucByte(in[1]))
            return false;
        *key = shift::maskedKey(in[0], in[1]);
        *length = 2;
        return true;
    case shift::kClassEucG3:
        if (remaining < 3 || in[0] != shift::kSingleShift3 || !shift::isEucByte(in[1]) ||
            !shift::isEucByte(in[2]))
            return false;
        *key = shift::maskedKey(in[1], in[2]);
        *length = 3;
        return true;
    case shift::kClassEucPlane2:
        if (remaining < 4 || in[0] != shift::kSingleShift2 || in[1] != shift::kCnsPlane2 ||
            !shift::isEucByte(in[2]) || !shift::isEucByte(in[3]))
            return false;
        *key = shift::maskedKey(in[2], in[3]);
        *length = 4;
        return true;
    default:
        NLS_SOFT_ASSERT();
        return false;
    }
}

inline bool isCutCharacter(const UnicodeShiftTable* table, const unsigned char* in,
                           size_t remaining)
{
    if (!table || remaining == 0)
        return false;
    switch (table->tableClass) {
    case shift::kClassTwoBytes:
        return remaining < 2;
    case shift::kClassByCell:
        for (int16_t i = 0; i < table->cellCount; ++i) {
            const UnicodeShiftCell& cell = table->cells[i];
            if (cell.lowestByte <= in[0] && in[0] <= cell.highestByte)
                return shift::cutCell(cell, in, remaining);
        }
        return false;
    case shift::kClassEuc:
        return remaining < 2 && shift::isEucByte(in[0]);
    case shift::kClassEucG3:
        return in[0] == shift::kSingleShift3 && remaining < 3 &&
               (remaining < 2 || shift::isEucByte(in[1]));
    case shift::kClassEucPlane2:
        return in[0] == shift::kSingleShift2 && remaining < 4 &&
               (remaining < 2 || in[1] == shift::kCnsPlane2) &&
               (remaining < 3 || shift::isEucByte(in[2]));
    default:
        return false;
    }
}

inline size_t fillCharacter(const UnicodeShiftTable* table, uint16_t key, unsigned char* out)
{
    if (!table)
        return 0;
    unsigned char high = static_cast<unsigned char>(key >> 8);
    unsigned char low = static_cast<unsigned char>(key);
    switch (table->tableClass) {
    case shift::kClassOneByte:
        out[0] = low;
        return 1;
    case shift::kClassTwoBytes:
        out[0] = high;
        out[1] = low;
        return 2;
    case shift::kClassByCell:
        for (int16_t i = 0; i < table->cellCount; ++i)
            if (shift::keyInCell(table->cells[i], key))
                return shift::fillCell(table->cells[i], key, out);
        return 0;
    case shift::kClassEuc:
        out[0] = high | 0x80;
        out[1] = low | 0x80;
        return 2;
    case shift::kClassEucG3:
        out[0] = shift::kSingleShift3;
        out[1] = high | 0x80;
        out[2] = low | 0x80;
        return 3;
    case shift::kClassEucPlane2:
        out[0] = shift::kSingleShift2;
        out[1] = shift::kCnsPlane2;
        out[2] = high | 0x80;
        out[3] = low | 0x80;
        return 4;
    default:
        NLS_SOFT_ASSERT();
        return 0;
    }
}

}  // namespace nls

#endif
