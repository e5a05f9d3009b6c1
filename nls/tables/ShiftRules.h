#ifndef NLS_TABLES_SHIFTRULES_H
#define NLS_TABLES_SHIFTRULES_H

#include <cstddef>
#include <cstdint>

#include "ShiftTables.h"

/*
 * A shift table worked out per byte, for the conversion loops: what scanCharacter does with
 * a character starting with a given byte, and what fillCharacter does with a key of a given
 * high byte, decided once per shift table and byte range (sharedScanRules, sharedFillRules)
 * instead of for every character. Scanning or filling through a rule gives exactly what the
 * shift table gives; what a rule does not cover (UTF-8 cells, unknown classes) goes through
 * the shift table itself.
 */
namespace nls {

enum ScanKind : uint8_t {
    kScanNone,       /* the table takes no character starting with this byte */
    kScanOne,        /* the byte is the key */
    kScanTwo,        /* two bytes; the second within the rule's range; key masked */
    kScanEucG3,      /* 0x8F and two EUC bytes */
    kScanEucPlane2,  /* 0x8E 0xA2 and two EUC bytes */
    kScanByTable,    /* through scanCharacter */
};

/* How one table reads a character that starts with one given byte. */
struct ScanRule {
    uint8_t kind;
    uint8_t lowestTrail;   /* kScanTwo: the range of the second byte */
    uint8_t highestTrail;
    uint16_t keyMask;      /* kScanTwo: key = (first << 8 | second) AND keyMask */
};

/*
 * The rule of `table` for characters starting with `lead` within a table set's byte range
 * [lowestByte, highestByte] (a byte outside it gives kScanNone).
 */
ScanRule scanRuleFor(const UnicodeShiftTable* table, unsigned char lead, unsigned char lowestByte,
                     unsigned char highestByte);

/* The rules of `table` for every first byte, rules[byte], within that range. */
void scanRulesFor(const UnicodeShiftTable* table, unsigned char lowestByte,
                  unsigned char highestByte, ScanRule rules[256]);

/*
 * The rules of scanRulesFor(table, lowestByte, highestByte), worked out on the first call for
 * that table and range and returned to every later caller, on any thread. The rules are
 * constant from then on and live as long as the process; `table` must too (the tables of
 * shiftTableForId, or null). Null only when there was no memory for them.
 */
const ScanRule* sharedScanRules(const UnicodeShiftTable* table, unsigned char lowestByte,
                                unsigned char highestByte);

/* scanCharacter, kept out of line so that the conversion loops stay small. */
bool scanThroughTable(const UnicodeShiftTable* table, const unsigned char* in, size_t remaining,
                      uint16_t* key, size_t* length);

/* As scanCharacter(table, input, remaining, key, length) for an input starting with the
 * rule's byte; `table` is the one the rule was made from. */
inline bool scanByRule(const ScanRule& rule, const UnicodeShiftTable* table,
                       const unsigned char* in, size_t remaining, uint16_t* key, size_t* length)
{
    // Most likely kinds first: tests in this order predict better than a jump table.
    if (rule.kind == kScanTwo) {
        if (remaining < 2 || in[1] < rule.lowestTrail || in[1] > rule.highestTrail)
            return false;
        *key = static_cast<uint16_t>((in[0] << 8 | in[1]) & rule.keyMask);
        *length = 2;
        return true;
    }
    if (rule.kind == kScanOne) {
        *key = in[0];
        *length = 1;
        return true;
    }
    if (rule.kind == kScanNone)
        return false;
    if (rule.kind == kScanEucG3) {
        if (remaining < 3 || !shift::isEucByte(in[1]) || !shift::isEucByte(in[2]))
            return false;
        *key = shift::maskedKey(in[1], in[2]);
        *length = 3;
        return true;
    }
    if (rule.kind == kScanEucPlane2) {
        if (remaining < 4 || in[1] != shift::kCnsPlane2 || !shift::isEucByte(in[2]) ||
            !shift::isEucByte(in[3]))
            return false;
        *key = shift::maskedKey(in[2], in[3]);
        *length = 4;
        return true;
    }
    return scanThroughTable(table, in, remaining, key, length);
}

/* isCutCharacter, kept out of line. */
bool cutThroughTable(const UnicodeShiftTable* table, const unsigned char* in, size_t remaining);

/* As isCutCharacter(table, input, remaining) for an input starting with the rule's byte, where
 * `table` is the one the rule was made from: the table would read a character here given the
 * bytes after the end of the input. */
inline bool cutByRule(const ScanRule& rule, const UnicodeShiftTable* table,
                      const unsigned char* in, size_t remaining)
{
    switch (rule.kind) {
    case kScanTwo:
        return remaining < 2 && rule.lowestTrail <= rule.highestTrail;
    case kScanEucG3:
        return remaining < 3 && (remaining < 2 || shift::isEucByte(in[1]));
    case kScanEucPlane2:
        return remaining < 4 && (remaining < 2 || in[1] == shift::kCnsPlane2) &&
               (remaining < 3 || shift::isEucByte(in[2]));
    case kScanByTable:
        return cutThroughTable(table, in, remaining);
    default:
        return false;
    }
}

/*
 * One cell that keys of the rule's high byte may fall in, chosen by the key's low byte, with
 * the bytes it writes: the pattern (which holds the high byte where it is written) OR the low
 * byte shifted by lowShift (kUnusedShift leaves it out), `length` bytes from the lowest end.
 */
struct FillCandidate {
    static constexpr uint8_t kByTable = 0xFF;  /* length: through fillCharacter */
    static constexpr uint8_t kUnusedShift = 40;
    uint8_t lowestLow;
    uint8_t highestLow;
    uint8_t length;  /* 0: the table gives no result for these keys */
    uint8_t lowShift;
    uint32_t pattern;
};

/* How one table writes the keys of one high byte: the first candidate whose low-byte range
 * holds the key's low byte writes it; none gives no bytes. A zeroed rule writes nothing. */
struct FillRule {
    FillCandidate candidates[2];
};

/* The rule of `table` for keys whose high byte is `high`, for a table set record whose first
 * bytes lie in [lowestByte, highestByte]: it writes no bytes led by a byte outside. */
FillRule fillRuleFor(const UnicodeShiftTable* table, unsigned char high, unsigned char lowestByte,
                     unsigned char highestByte);

/* The bytes of one character, packed with the first in the lowest eight bits; length 0
 * when there are none. */
struct FilledBytes {
    uint32_t bytes;
    uint32_t length;
};

/* The rules of `table` for every high byte of a key, rules[high], for that range. */
void fillRulesFor(const UnicodeShiftTable* table, unsigned char lowestByte,
                  unsigned char highestByte, FillRule rules[256]);

/* As sharedScanRules, for the rules of fillRulesFor(table, lowestByte, highestByte). */
const FillRule* sharedFillRules(const UnicodeShiftTable* table, unsigned char lowestByte,
                                unsigned char highestByte);

/* fillByRule for a rule of kByTable, through fillCharacter; out of line. */
FilledBytes fillThroughTable(const UnicodeShiftTable* table, uint16_t key,
                             unsigned char lowestByte, unsigned char highestByte);

/*
 * As fillCharacter(table, key, ...), except that bytes whose first byte lies outside
 * [lowestByte, highestByte] give none (they would read back as another character), and that
 * the bytes come packed. `rule` is the one made for the key's high byte from `table` and
 * that range.
 */
inline FilledBytes fillByRule(const FillRule& rule, const UnicodeShiftTable* table, uint16_t key,
                              unsigned char lowestByte, unsigned char highestByte)
{
    const unsigned low = key & 0xFF;
    const FillCandidate* cell = &rule.candidates[0];
    if (low < cell->lowestLow || low > cell->highestLow) {
        cell = &rule.candidates[1];
        if (low < cell->lowestLow || low > cell->highestLow)
            return {0, 0};
    }
    if (cell->length == FillCandidate::kByTable)
        return fillThroughTable(table, key, lowestByte, highestByte);
    const uint64_t packed = cell->pattern | uint64_t{low} << cell->lowShift;
    return {static_cast<uint32_t>(packed), cell->length};
}

}  // namespace nls

#endif
