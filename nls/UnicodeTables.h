#ifndef NLS_UNICODETABLES_H
#define NLS_UNICODETABLES_H

#include <cstdint>

/*
 * Descriptions of the mapping tables that a table-driven converter uses. The tables
 * themselves (UnicodeMappingTable, UnicodeShiftTable) and their engine belong to the table
 * folder (nls/tables/); the framework only carries pointers to them.
 */

/* A mapping table: 16-bit words, see the table engine. */
struct UnicodeMappingTable;
/* A byte-sequence description: how many bytes make a character and how they form the key. */
struct UnicodeShiftTable;

/* One table of a set: its id and the range of first bytes it serves. */
struct UnicodeTableRange {
    uint16_t tableId;   /* 0 ends the set early */
    uint8_t lowestByte;
    uint8_t highestByte;
};

/* The table description of one encoding: up to four tables, tried in order. */
struct UnicodeTableSet {
    uint16_t charsetId;
    UnicodeTableRange tables[4];
};

/* Where tables are found by id; the list ends with table id 0. */
struct UnicodeTableList {
    uint16_t tableId;
    uint16_t padding;
    const UnicodeMappingTable* table;
};

/* A table set as loaded for one direction. Cleared: null pointers, id 0, lowest 0xFF, highest 0. */
struct uTableSet {
    const UnicodeMappingTable* mappingTables[4];
    const UnicodeShiftTable* shiftTables[4];
    UnicodeTableRange ranges[4];
};

/* Names of table files per charset; the list ends with charset id 0. The names are empty in
 * this system: a converter given a resource map loads its tables, one without does not. */
struct resourceMapTable {
    uint16_t charsetId;
    char fromTableName[16];
    char toTableName[16];
    uint8_t padding[2];
};

#endif
