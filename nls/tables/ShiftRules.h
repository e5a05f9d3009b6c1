#ifndef NLS_TABLES_SHIFTRULES_H
#define NLS_TABLES_SHIFTRULES_H

#include <cstddef>
#include <cstdint>

#include "ShiftTables.h"

/*
 * A shift table worked out per byte, for the conversion loops: what scanCharacter does with
 * a character starting with a given byte, and what fillCharacter does with a key of a given
 * high byte, decided once when a converter loads its tables instead of for every character.
 * Scanning or filling through a rule gives exactly what the shift table gives; what a rule
 * does not cover (UTF-8 cells, unknown classes) goes through the shift table itself.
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

/* As scanCharacter(table, input, remaining, key, length) for an input starting with the
 * rule's byte; `table` is the one the rule was made from. */
inline bool scanByRule(const ScanRule& rule, const UnicodeShiftTable* table,
                       const unsigned char* in, size_t remaining, uint16_t* key, size_t* length)
{
    switch (rule.kind) {
    case kScanOne:
        *key = in[0];
        *length = 1;
        return true;
    case kScanTwo:
        if (remaining < 2 || in[1] < rule.lowestTrail || in[1] > rule.highestTrail)
            return false;
        *key = static_cast<uint16_t>((in[0] << 8 | in[1]) & rule.keyMask);
        *length = 2;
        return true;
    case kScanEucG3:
        if (remaining < 3 || !shift::isEucByte(in[1]) || !shift::isEucByte(in[2]))
            return false;
        *key = shift::maskedKey(in[1], in[2]);
        *length = 3;
        return true;
    case kScanEucPlane2:
        if (remaining < 4 || in[1] != shift::kCnsPlane2 || !shift::isEucByte(in[2]) ||
            !shift::isEucByte(in[3]))
            return false;
        *key = shift::maskedKey(in[2], in[3]);
        *length = 4;
        return true;
    case kScanByTable:
        return scanCharacter(table, in, remaining, key, length);
    default:
        return false;
    }
}

enum FillKind : uint8_t {
    kFillNone,       /* no bytes: the table gives no result for the key */
    kFillLow,        /* the low byte, when it lies in the set's byte range */
    kFillTwo,        /* high byte, low byte */
    kFillEuc,        /* high and low byte with the high bit set */
    kFillEucKana,    /* 0x8E, low byte */
    kFillEucG3,      /* 0x8F, high and low byte with the high bit set */
    kFillEucPlane2,  /* 0x8E 0xA2, high and low byte with the high bit set */
};

/* One cell a key of the rule's high byte may fall in, tested by the key's low byte. */
struct FillCandidate {
    uint8_t kind;
    uint8_t lowestLow;
    uint8_t highestLow;
};

/* How one table writes the keys of one high byte: the first candidate whose low-byte range
 * holds the key's low byte writes it; none gives no bytes. */
struct FillRule {
    static constexpr uint8_t kMaxCandidates = 2;
    static constexpr uint8_t kByTable = 0xFF;  /* count: through fillCharacter */
    uint8_t count;
    FillCandidate candidates[kMaxCandidates];
};

/* The rule of `table` for keys whose high byte is `high`, for a table set record whose
 * first bytes lie in [lowestByte, highestByte]. */
FillRule fillRuleFor(const UnicodeShiftTable* table, unsigned char high, unsigned char lowestByte,
                     unsigned char highestByte);

/*
 * As fillCharacter(table, key, out), except that bytes whose first byte lies outside
 * [lowestByte, highestByte] give 0 (they would read back as another character). `rule` is
 * the one made for the key's high byte from `table` and that range.
 */
inline size_t fillByRule(const FillRule& rule, const UnicodeShiftTable* table, uint16_t key,
                         unsigned char* out, unsigned char lowestByte, unsigned char highestByte)
{
    const unsigned char high = static_cast<unsigned char>(key >> 8);
    const unsigned char low = static_cast<unsigned char>(key);
    if (rule.count == FillRule::kByTable) {
        size_t length = fillCharacter(table, key, out);
        return length != 0 && out[0] >= lowestByte && out[0] <= highestByte ? length : 0;
    }
    for (uint8_t i = 0; i < rule.count; ++i) {
        const FillCandidate& candidate = rule.candidates[i];
        if (low < candidate.lowestLow || low > candidate.highestLow)
            continue;
        switch (candidate.kind) {
        case kFillLow:
            if (low < lowestByte || low > highestByte)
                return 0;
            out[0] = low;
            return 1;
        case kFillTwo:
            out[0] = high;
            out[1] = low;
            return 2;
        case kFillEuc:
            out[0] = high | 0x80;
            out[1] = low | 0x80;
            return 2;
        case kFillEucKana:
            out[0] = shift::kSingleShift2;
            out[1] = low;
            return 2;
        case kFillEucG3:
            out[0] = shift::kSingleShift3;
            out[1] = high | 0x80;
            out[2] = low | 0x80;
            return 3;
        case kFillEucPlane2:
            out[0] = shift::kSingleShift2;
            out[1] = shift::kCnsPlane2;
            out[2] = high | 0x80;
            out[3] = low | 0x80;
            return 4;
        default:
            return 0;
        }
    }
    return 0;
}

}  // namespace nls

#endif
