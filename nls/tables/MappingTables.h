#ifndef NLS_TABLES_MAPPINGTABLES_H
#define NLS_TABLES_MAPPINGTABLES_H

#include <cstdint>

#include "MappingTableFormat.h"
#include "UnicodeTables.h"

/*
 * A mapping table: the address of its words in the format of MappingTableFormat.h, which
 * are the data of record, and for generated tables a dense index giving the same results
 * (null for a table built by hand).
 */
struct UnicodeMappingTable {
    const uint16_t* words;
    const nls::MappingTableIndex* index = nullptr;
};

/*
 * The constant mapping tables, generated at build time from the lists in data/. Each "To"
 * table maps the encoding's key to UCS-2, each "From" table UCS-2 to the key.
 */
namespace nls {

extern const UnicodeMappingTable iso88591ToTbl, iso88591FromTbl;      /* 0x2 */
extern const UnicodeMappingTable _cck_iso88591ToTbl, _cck_iso88591FromTbl;  /* 0x2, copies */
extern const UnicodeMappingTable macRomanToTbl, macRomanFromTbl;      /* 0x6 */
extern const UnicodeMappingTable JIS0208ToTbl, JIS0208FromTbl;        /* 0x11A */
extern const UnicodeMappingTable JIS0201ToTbl, JIS0201FromTbl;        /* 0x1B */
extern const UnicodeMappingTable JIS0212ToTbl, JIS0212FromTbl;        /* 0x11E */
extern const UnicodeMappingTable SJISToTbl, SJISFromTbl;              /* 0x104 */
extern const UnicodeMappingTable Big5ToTbl, Big5FromTbl;              /* 0x107 */
extern const UnicodeMappingTable CNS11643_1ToTbl, CNS11643_1FromTbl;  /* 0x118 */
extern const UnicodeMappingTable CNS11643_2ToTbl, CNS11643_2FromTbl;  /* 0x119 */
extern const UnicodeMappingTable GB2312ToTbl, GB2312FromTbl;          /* 0x11F */
extern const UnicodeMappingTable KSC5601ToTbl, KSC5601FromTbl;        /* 0x11C */
extern const UnicodeMappingTable iso88592ToTbl, iso88592FromTbl;      /* 0xA */
extern const UnicodeMappingTable iso88593ToTbl, iso88593FromTbl;      /* 0xE */
extern const UnicodeMappingTable iso88594ToTbl, iso88594FromTbl;      /* 0xF */
extern const UnicodeMappingTable iso88595ToTbl, iso88595FromTbl;      /* 0x10 */
extern const UnicodeMappingTable iso88596ToTbl, iso88596FromTbl;      /* 0x11 */
extern const UnicodeMappingTable iso88597ToTbl, iso88597FromTbl;      /* 0x12 */
extern const UnicodeMappingTable iso88598ToTbl, iso88598FromTbl;      /* 0x13 */
extern const UnicodeMappingTable iso88599ToTbl, iso88599FromTbl;      /* 0x14 */
extern const UnicodeMappingTable SymbolToTbl, SymbolFromTbl;          /* 0x15 */
extern const UnicodeMappingTable DingbatsToTbl, DingbatsFromTbl;      /* 0x16 */

/*
 * Maps `key` through `table`: through its index when it has one, else by the cell search,
 * which calls `badFormat` (when given) for a cell of an unknown format. The result, or
 * kUnmappedUnit.
 */
inline uint16_t mapThroughTable(const UnicodeMappingTable& table, uint16_t key,
                                void (*badFormat)() = nullptr)
{
    if (table.index)
        return lookUpMappingIndex(*table.index, key);
    return lookUpMappingTable(table.words, key, badFormat);
}

}  // namespace nls

#endif
