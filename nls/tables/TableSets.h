#ifndef NLS_TABLES_TABLESETS_H
#define NLS_TABLES_TABLESETS_H

#include "UnicodeTables.h"

/*
 * The table descriptions of the built-in table converters: where each library's converters
 * find their tables (lists ending with table id 0), the resource maps that tell a converter to
 * load them (names empty; ending with charset id 0), and the table set of each encoding.
 * All constant and shared.
 */
namespace nls {

extern const UnicodeTableList gStaticUnicodeToTableList[];
extern const UnicodeTableList gStaticUnicodeFromTableList[];
extern const UnicodeTableList gJPNUnicodeToTableList[];
extern const UnicodeTableList gJPNUnicodeFromTableList[];
extern const UnicodeTableList gCCKUnicodeToTableList[];
extern const UnicodeTableList gCCKUnicodeFromTableList[];
extern const UnicodeTableList gSBUnicodeToTableList[];
extern const UnicodeTableList gSBUnicodeFromTableList[];

extern const resourceMapTable resourceTableStatic[];
extern const resourceMapTable resourceTableJPN[];
extern const resourceMapTable resourceTableCCK[];
extern const resourceMapTable resourceTableSB[];

extern const UnicodeTableSet macromanunicodetableset;
extern const UnicodeTableSet latin1unicodetableset;
extern const UnicodeTableSet eucunicodetableset;
extern const UnicodeTableSet sjisunicodetableset;
extern const UnicodeTableSet jisunicodetableset;
extern const UnicodeTableSet big5unicodetableset;
extern const UnicodeTableSet cnsunicodetableset;
extern const UnicodeTableSet gbunicodetableset;
extern const UnicodeTableSet ksc5061unicodetableset;
extern const UnicodeTableSet latin2tableset, latin3tableset, latin4tableset, latin5tableset;
extern const UnicodeTableSet latin6tableset, latin7tableset, latin8tableset, latin9tableset;
extern const UnicodeTableSet symbolunicodetableset;
extern const UnicodeTableSet dingbatunicodetableset;

/* The table of `tableId` in `list`, or null. */
const UnicodeMappingTable* FindUTable(uint16_t tableId, const UnicodeTableList* list);

/* The from-table (fromTable true) or to-table file name of a charset, or null; no caller. */
const char* FindUTableName(uint16_t charsetId, const resourceMapTable* map, bool fromTable);

}  // namespace nls

#endif
