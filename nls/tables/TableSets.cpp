/*
 * Holds the constant data that ties an encoding to its mapping tables, and the two searches over
 * it. A table set names the table ids of an encoding with a byte range for each, and a table list
 * turns such an id into the mapping table for one direction. Both searches stop at id 0, so every
 * list and resource map must end with it and 0 cannot be a real id. Table ids and charset ids are
 * separate keys, even where the numbers coincide.
 */
#include "TableSets.h"

#include "MappingTables.h"

namespace nls {

const UnicodeTableList gStaticUnicodeToTableList[] = {
    {0x2, 0, &iso88591ToTbl}, {0x6, 0, &macRomanToTbl}, {0, 0, nullptr}};
const UnicodeTableList gStaticUnicodeFromTableList[] = {
    {0x2, 0, &iso88591FromTbl}, {0x6, 0, &macRomanFromTbl}, {0, 0, nullptr}};

// The To and From lists carry the same ids, each once, so their order does not change what a
// search finds.
const UnicodeTableList gJPNUnicodeToTableList[] = {
    {0x11A, 0, &JIS0208ToTbl}, {0x1B, 0, &JIS0201ToTbl}, {0x11E, 0, &JIS0212ToTbl},
    {0x104, 0, &SJISToTbl},    {0, 0, nullptr}};
const UnicodeTableList gJPNUnicodeFromTableList[] = {
    {0x11A, 0, &JIS0208FromTbl}, {0x1B, 0, &JIS0201FromTbl}, {0x11E, 0, &JIS0212FromTbl},
    {0x104, 0, &SJISFromTbl},    {0, 0, nullptr}};

// Latin-1 (0x2) is repeated here because FindUTable searches a single list and the four sets of
// this library use it for bytes 0x00-0x7E.
const UnicodeTableList gCCKUnicodeToTableList[] = {
    {0x107, 0, &Big5ToTbl},       {0x2, 0, &_cck_iso88591ToTbl}, {0x118, 0, &CNS11643_1ToTbl},
    {0x119, 0, &CNS11643_2ToTbl}, {0x11F, 0, &GB2312ToTbl},      {0x11C, 0, &KSC5601ToTbl},
    {0, 0, nullptr}};
const UnicodeTableList gCCKUnicodeFromTableList[] = {
    {0x107, 0, &Big5FromTbl},       {0x2, 0, &_cck_iso88591FromTbl},
    {0x118, 0, &CNS11643_1FromTbl}, {0x119, 0, &CNS11643_2FromTbl},
    {0x11F, 0, &GB2312FromTbl},     {0x11C, 0, &KSC5601FromTbl},
    {0, 0, nullptr}};

const UnicodeTableList gSBUnicodeToTableList[] = {
    {0xA, 0, &iso88592ToTbl},  {0xE, 0, &iso88593ToTbl},  {0xF, 0, &iso88594ToTbl},
    {0x10, 0, &iso88595ToTbl}, {0x11, 0, &iso88596ToTbl}, {0x12, 0, &iso88597ToTbl},
    {0x13, 0, &iso88598ToTbl}, {0x14, 0, &iso88599ToTbl}, {0x15, 0, &SymbolToTbl},
    {0x16, 0, &DingbatsToTbl}, {0, 0, nullptr}};
const UnicodeTableList gSBUnicodeFromTableList[] = {
    {0xA, 0, &iso88592FromTbl},  {0xE, 0, &iso88593FromTbl},  {0xF, 0, &iso88594FromTbl},
    {0x10, 0, &iso88595FromTbl}, {0x11, 0, &iso88596FromTbl}, {0x12, 0, &iso88597FromTbl},
    {0x13, 0, &iso88598FromTbl}, {0x14, 0, &iso88599FromTbl}, {0x15, 0, &SymbolFromTbl},
    {0x16, 0, &DingbatsFromTbl}, {0, 0, nullptr}};

const resourceMapTable resourceTableStatic[] = {{0x6, "", "", {0, 0}}, {0, "", "", {0, 0}}};
// Keyed by charset, not by table: EUC-JP is listed as 0x105, while its tables 0x11A, 0x1B and
// 0x11E have no entry.
const resourceMapTable resourceTableJPN[] = {
    {0x104, "", "", {0, 0}}, {0x105, "", "", {0, 0}}, {0, "", "", {0, 0}}};
const resourceMapTable resourceTableCCK[] = {
    {0x107, "", "", {0, 0}}, {0x108, "", "", {0, 0}}, {0x109, "", "", {0, 0}},
    {0x11C, "", "", {0, 0}}, {0, "", "", {0, 0}}};
const resourceMapTable resourceTableSB[] = {
    {0xA, "", "", {0, 0}},  {0xE, "", "", {0, 0}},  {0xF, "", "", {0, 0}},
    {0x10, "", "", {0, 0}}, {0x11, "", "", {0, 0}}, {0x12, "", "", {0, 0}},
    {0x13, "", "", {0, 0}}, {0x14, "", "", {0, 0}}, {0x15, "", "", {0, 0}},
    {0x16, "", "", {0, 0}}, {0, "", "", {0, 0}}};

const UnicodeTableSet macromanunicodetableset = {0x6, {{0x6, 0x00, 0xFF}}};
const UnicodeTableSet latin1unicodetableset = {0x2, {{0x2, 0x00, 0xFF}}};
// The ranges do not overlap, so a first byte selects at most one table. 0x1B appears twice because
// JIS X 0201 supplies both the one-byte characters and the kana that follow 0x8E.
const UnicodeTableSet eucunicodetableset = {
    0x105, {{0x11A, 0xA1, 0xFE}, {0x1B, 0x20, 0x7E}, {0x1B, 0x8E, 0x8E}, {0x11E, 0x8F, 0x8F}}};
// One table serves one-byte and two-byte codes, as its keys are full Shift_JIS codes: JIS 0x2121
// is stored under 0x8140.
const UnicodeTableSet sjisunicodetableset = {0x104, {{0x104, 0x00, 0xFF}}};
const UnicodeTableSet jisunicodetableset = {0x203, {{0x203, 0x00, 0xFF}}};
const UnicodeTableSet big5unicodetableset = {0x107, {{0x107, 0x81, 0xFC}, {0x2, 0x00, 0x7E}}};
const UnicodeTableSet cnsunicodetableset = {
    0x109, {{0x118, 0xA1, 0xFE}, {0x119, 0x8E, 0x8E}, {0x2, 0x00, 0x7E}}};
const UnicodeTableSet gbunicodetableset = {0x108, {{0x11F, 0xA1, 0xFE}, {0x2, 0x00, 0x7E}}};
// The bounds are bytes of the text, not table keys: the first Hangul syllable is B0 A1 in text but
// 0x3021 in the table.
const UnicodeTableSet ksc5061unicodetableset = {0x11C, {{0x11C, 0xA1, 0xFE}, {0x2, 0x00, 0x7E}}};
const UnicodeTableSet latin2tableset = {0xA, {{0xA, 0x00, 0xFF}}};
const UnicodeTableSet latin3tableset = {0xE, {{0xE, 0x00, 0xFF}}};
const UnicodeTableSet latin4tableset = {0xF, {{0xF, 0x00, 0xFF}}};
const UnicodeTableSet latin5tableset = {0x10, {{0x10, 0x00, 0xFF}}};
const UnicodeTableSet latin6tableset = {0x11, {{0x11, 0x00, 0xFF}}};
const UnicodeTableSet latin7tableset = {0x12, {{0x12, 0x00, 0xFF}}};
const UnicodeTableSet latin8tableset = {0x13, {{0x13, 0x00, 0xFF}}};
const UnicodeTableSet latin9tableset = {0x14, {{0x14, 0x00, 0xFF}}};
const UnicodeTableSet symbolunicodetableset = {0x15, {{0x15, 0x00, 0xFF}}};
const UnicodeTableSet dingbatunicodetableset = {0x16, {{0x16, 0x00, 0xFF}}};

const UnicodeMappingTable* FindUTable(uint16_t tableId, const UnicodeTableList* list)
{
    // Looking up 0x1B in gJPNUnicodeToTableList passes 0x11A and returns JIS0201ToTbl; 0x2 reaches
    // the end entry and gives null, as a null list does.
    for (; list && list->tableId != 0; ++list)
        if (list->tableId == tableId)
            return list->table;
    return nullptr;
}

const char* FindUTableName(uint16_t charsetId, const resourceMapTable* map, bool fromTable)
{
    // For 0x105 in resourceTableJPN the walk passes 0x104 and returns a name of the second entry;
    // null means the charset is not listed.
    for (; map && map->charsetId != 0; ++map)
        if (map->charsetId == charsetId)
            return fromTable ? map->fromTableName : map->toTableName;
    return nullptr;
}

}  // namespace nls
