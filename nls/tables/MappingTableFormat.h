#ifndef NLS_TABLES_MAPPINGTABLEFORMAT_H
#define NLS_TABLES_MAPPINGTABLEFORMAT_H

#include <cstddef>
#include <cstdint>

/*
 * The mapping-table format: a run of 16-bit words. Offsets count words from the table start.
 *
 *   word 0  number of cells n
 *   word 1  offset of the format array: 4 bits per cell, cell i in word i/4 at bits 4*(i%4)
 *   word 2  offset of the cell array: n cells of three words {a, b, c}
 *   word 3  offset of the mapping array
 *
 * Cell formats, tried in order; the first hit gives the result:
 *   0  a <= x <= b  gives x - a + c (16-bit)
 *   1  a <= x <= b  gives mapping[c + x - a]
 *   2  x == a       gives c
 * No hit, or a result of kUnmappedUnit, means the key is not mapped by the table.
 *
 * Beside each generated table the generator writes a dense index that gives the same result
 * for every key without the cell search; the converters read it where a table has one.
 *
 * Shared by the converters and by the build-time generator that writes the tables.
 */
namespace nls {

constexpr uint16_t kUnmappedUnit = 0xFFFD;
constexpr size_t kMappingTableHeaderWords = 4;
/* Keys per page of a dense index, and pages per index (one per high byte of the key). */
constexpr size_t kIndexPageKeys = 256;
constexpr size_t kIndexPages = 256;

enum MappingCellFormat : unsigned {
    kCellRangeOffset = 0,
    kCellRangeArray = 1,
    kCellSingle = 2,
};

/*
 * Maps `key` through the table at `words`: the result, or kUnmappedUnit. A cell of an unknown
 * format counts as no hit; `badFormat`, when given, is called for it.
 */
inline uint16_t lookUpMappingTable(const uint16_t* words, uint16_t key,
                                   void (*badFormat)() = nullptr)
{
    const uint16_t cellCount = words[0];
    const uint16_t* formats = words + words[1];
    const uint16_t* cell = words + words[2];
    const uint16_t* mapping = words + words[3];
    for (unsigned i = 0; i < cellCount; ++i, cell += 3) {
        const unsigned format = (formats[i / 4] >> (4 * (i % 4))) & 0xF;
        switch (format) {
        case kCellRangeOffset:
            if (cell[0] <= key && key <= cell[1])
                return static_cast<uint16_t>(key - cell[0] + cell[2]);
            break;
        case kCellRangeArray:
            if (cell[0] <= key && key <= cell[1])
                return mapping[cell[2] + (key - cell[0])];
            break;
        case kCellSingle:
            if (key == cell[0])
                return cell[2];
            break;
        default:
            if (badFormat)
                badFormat();
            break;
        }
    }
    return kUnmappedUnit;
}

/*
 * A dense index of one mapping table: `pages` holds kIndexPages page numbers, one per high
 * byte of the key; page p is units[p * kIndexPageKeys .. +kIndexPageKeys), the table's result
 * for each low byte (kUnmappedUnit where the table maps nothing). Pages with the same
 * results are stored once.
 */
struct MappingTableIndex {
    const uint16_t* pages;
    const uint16_t* units;
};

/* The result the index gives for `key`: always the cell search's result for that key. */
inline uint16_t lookUpMappingIndex(const MappingTableIndex& index, uint16_t key)
{
    return index.units[size_t{index.pages[key >> 8]} * kIndexPageKeys + (key & 0xFF)];
}

}  // namespace nls

#endif
