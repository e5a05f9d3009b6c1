#ifndef NLS_TABLES_TTABLEENCODINGCONVERTER_H
#define NLS_TABLES_TTABLEENCODINGCONVERTER_H

#include "ShiftRules.h"
#include "TEncodingConverter.h"

/*
 * The converter of every table-driven encoding, in both directions with UCS-2. It loads the
 * tables of its direction from its table set when it is given a resource map; the tables, and
 * the per-byte rules of their shift tables (made once per process), are constant and shared.
 * It keeps no state between calls: a character cut by the end of the input is left unconsumed
 * (status -1304), so that the caller passes it again with the input after it.
 */
class TTableEncodingConverter : public TEncodingConverter {
public:
    /* Arguments as TEncodingConverter's. Status 1, or -1010 when the set names a table that
     * the direction's list lacks. */
    TTableEncodingConverter(const char* fromName, const char* toName,
                            const UnicodeTableSet* tableSet,
                            const UnicodeTableList* fromUnicodeTableList,
                            const UnicodeTableList* toUnicodeTableList, uint16_t charsetId,
                            uint16_t characterSize, const resourceMapTable* resourceMap,
                            unsigned tablesReady, char direction);
    ~TTableEncodingConverter() override;

    /*
     * Encoding to UCS-2. Null output, written or input, a size of 0 or a length of 0 give
     * -1009 and change nothing. Bytes below 0x20 become their own units; every other
     * character goes through the first table whose byte range and byte sequence take it;
     * what no table maps becomes U+FFFD with one byte consumed. Stops at a 0 byte (left
     * unconsumed) or when fewer than 4 bytes of room remain: 2. Stops at a character that a
     * table would read were it not cut by the end of the input, before any table took the
     * bytes present: -1304, the character unconsumed. A 0 unit follows the output when it
     * fits. 1 when all input was consumed.
     */
    int ConvertToUnicode(unsigned char* output, size_t* written, size_t outputSize,
                         const unsigned char* input, size_t inputLength, size_t* used) override;
    /*
     * UCS-2 to the encoding (inputLength / 2 units; an odd last byte is never consumed).
     * Each unit is written by the first table that maps it to bytes starting inside that
     * table's byte range; an unmapped unit above 0x20 becomes '?', one at or below 0x20 its
     * low byte. A character whose bytes do not fit before the room kept for the NUL stops the
     * conversion unconsumed. A NUL follows the output when it fits. Null output, written or
     * used give -1009. 1 when all input was consumed; -1304 when only the odd last byte is
     * left (half a unit, waiting for the rest); else 2.
     */
    int ConvertFromUnicode(unsigned char* output, size_t* written, size_t outputSize,
                           const unsigned char* input, size_t inputLength,
                           size_t* used) override;

    /* Fills the loaded set of `direction` from the table set; the status (1, -1010, or -1002
     * when there was no memory for the rules). */
    int LoadUCS2TableSet(uint16_t charsetId, const UnicodeTableSet* tableSet, char direction);
    /* Clears a loaded set. */
    void UnloadUCS2TableSet(uTableSet& set);
    /* The table of `tableId` in the from-UCS-2 or to-UCS-2 list, or null. */
    const UnicodeMappingTable* LoadFromUCS2Table(uint16_t tableId);
    const UnicodeMappingTable* LoadToUCS2Table(uint16_t tableId);
    /* Per-table unload steps: the tables are constant, nothing to do. */
    void UnloadFromUCS2Table(uint16_t tableId);
    void UnloadToUCS2Table(uint16_t tableId);

    static constexpr int kMaxTables = 4;

private:
    /* Takes the shared shift-table rules of every table loaded for `direction`; the status
     * (1, or -1002 when there was no memory for them: that table then takes nothing). */
    int takeRules(char direction);

    /* By table: the shared rules by first byte (to UCS-2) or by the key's high byte (from
     * UCS-2). Slots without rules point at rules that take nothing. */
    const nls::ScanRule* fScanRules[kMaxTables];
    const nls::FillRule* fFillRules[kMaxTables];
};

#endif
