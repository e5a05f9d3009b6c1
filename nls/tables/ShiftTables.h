#ifndef NLS_TABLES_SHIFTTABLES_H
#define NLS_TABLES_SHIFTTABLES_H

#include <cstddef>
#include <cstdint>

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

/*
 * Reads one character from input[0..remaining): on success sets `*key` and `*length` and
 * returns true. Fails when the character needs more bytes than remain, when a trail byte is
 * outside its range (0xA1-0xFE for the masked EUC forms) or the key outside the cell's key
 * range. Never reads past `remaining` bytes. An unknown class gives a soft assertion.
 */
bool scanCharacter(const UnicodeShiftTable* table, const unsigned char* input, size_t remaining,
                   uint16_t* key, size_t* length);

/*
 * Writes the bytes of `key` into bytes[0..kMaxCharacterBytes) and returns their number; 0
 * when no cell takes the key or the class is unknown (soft assertion).
 */
size_t fillCharacter(const UnicodeShiftTable* table, uint16_t key, unsigned char* bytes);

}  // namespace nls

#endif
