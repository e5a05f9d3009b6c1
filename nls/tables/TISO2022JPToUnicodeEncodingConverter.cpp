/*
 * Converts ISO-2022-JP to 16-bit units by way of Shift_JIS. Convert repeatedly has Translate turn
 * a stretch of input into a Segment of Shift_JIS bytes, which the inner converter maps; JIS X 0212
 * pairs, which Shift_JIS cannot hold, go straight through a mapping table. The current character
 * set lives in fState and carries over between calls. The segment keeps an input position and a
 * state for each byte, so that Convert can step back to exactly what the inner converter consumed.
 */
#include "TISO2022JPToUnicodeEncodingConverter.h"

#include "ConversionSupport.h"
#include "ISO2022JP.h"
#include "MappingTableFormat.h"
#include "MappingTables.h"
#include "NLSAssert.h"
#include "TableFactories.h"

using namespace nls::iso2022jp;

namespace {

/* One unit and the terminating 0 unit. */
constexpr size_t kUnitRoom = 4;

enum class Escape { kSwitch, kDropEscape, kUnknown, kCut };

/* Reads the escape at p[0] (ESC); sets the new state and the escape's length. */
Escape readEscape(const unsigned char* p, size_t remaining, uint16_t* state, size_t* length)
{
    if (remaining < 2)
        return Escape::kCut;
    if (p[1] == '(') {
        if (remaining < 3)
            return Escape::kCut;
        *length = 3;
        // The length is already set, so an unknown final byte, as in ESC ( H, makes Convert skip
        // all three bytes.
        if (p[2] == 'B' || p[2] == 'J')
            *state = kAscii;
        else if (p[2] == 'I')
            *state = kKana;
        else
            return Escape::kUnknown;
        return Escape::kSwitch;
    }
    if (p[1] == '$') {
        if (remaining < 3)
            return Escape::kCut;
        if (p[2] == '@' || p[2] == 'B') {
            *state = kJis0208;
            *length = 3;
            return Escape::kSwitch;
        }
        if (p[2] == '(') {
            if (remaining < 4)
                return Escape::kCut;
            if (p[3] == 'D') {
                *state = kJis0212;
                *length = 4;
                return Escape::kSwitch;
            }
        }
        // No length is set here: Translate steps over the ESC alone and reads the '$' and what
        // follows as data in the current state.
        return Escape::kDropEscape;
    }
    *length = 1;
    return Escape::kUnknown;
}

void jisToShiftJis(unsigned char j1, unsigned char j2, unsigned char* out)
{
    // Two JIS rows share one lead byte: 0x21 and 0x22 both give 0x81. Rows from 0x5F on start at
    // 0xE0, jumping over the single-byte kana at 0xA1 to 0xDF.
    out[0] = static_cast<unsigned char>((j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0));
    // Odd rows take the lower trail bytes and even rows those from 0x9F: 21 21 becomes 81 40, and
    // 30 21 becomes 88 9F. The step from 0x1F to 0x20 skips 0x7F, so 0x5F gives 0x7E and 0x60
    // gives 0x80.
    out[1] = static_cast<unsigned char>(j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E));
}

/* A kana byte as Shift_JIS. Bytes outside the kana range must not become lead bytes that
 * would take the next character with them: controls stay, the rest reads as unmapped. */
unsigned char kanaToShiftJis(unsigned char b)
{
    constexpr unsigned char kNoCharacter = 0xFF;
    if (b < 0x21)
        return b;
    return b <= 0x5F ? static_cast<unsigned char>(b + 0x80) : kNoCharacter;
}

uint16_t jis0212Unit(unsigned char j1, unsigned char j2)
{
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E)
        return nls::kReplacementUnit;
    uint16_t unit =
        nls::mapThroughTable(nls::JIS0212ToTbl, static_cast<uint16_t>(j1 << 8 | j2));
    // An unmapped pair still yields one unit, so the caller can write a fixed size.
    return unit == nls::kUnmappedUnit ? nls::kReplacementUnit : unit;
}

}  // namespace

TISO2022JPToUnicodeEncodingConverter::TISO2022JPToUnicodeEncodingConverter()
    : TEncodingConverter(kName, kUcs2Name, nullptr, nullptr, nullptr, kCharsetId, kCharacterSize,
                         nullptr, 0, kToUnicode),
      fState(kAscii),
      fInner(NEWSJISTOUNICODEENCODINGCONVERTER())
{
    fStatus = fInner ? fInner->GetStatus() : NLS_STATUS_NO_CONVERTER_OBJECT;
}

TISO2022JPToUnicodeEncodingConverter::~TISO2022JPToUnicodeEncodingConverter()
{
    if (fInner)
        fInner->ReleaseEncodingConverter();
}

void TISO2022JPToUnicodeEncodingConverter::TargetBufferSize(const unsigned char* input,
                                                            size_t length, size_t* size)
{
    // The Shift_JIS text is never longer than the input, since pairs stay pairs and escapes
    // vanish, so the input length serves for the inner converter too.
    if (fInner)
        fInner->TargetBufferSize(input, length, size);
    else if (size)
        *size = length * kCharacterSize + 2;
}

/*
 * Translates input[pos..) in the current state into Shift_JIS until the end of the input, a
 * JIS X 0212 pair, an escape that ends the conversion, or a full segment; moves the state on.
 */
void TISO2022JPToUnicodeEncodingConverter::Translate(const unsigned char* input, size_t length,
                                                     size_t pos, Segment& segment)
{
    segment.length = 0;
    segment.stop = Segment::kNone;
    // Room for two bytes is required before every step because a JIS X 0208 pair adds both at
    // once. A full segment leaves the stop at kNone.
    while (pos < length && segment.length + 2 <= Segment::kCapacity) {
        const unsigned char b = input[pos];
        if (b == kEscape) {
            // readEscape works on a copy, so a cut or unknown escape leaves fState as it was and
            // pos at the ESC.
            uint16_t state = fState;
            size_t escapeLength = 0;
            Escape kind = readEscape(input + pos, length - pos, &state, &escapeLength);
            if (kind == Escape::kCut || kind == Escape::kUnknown) {
                segment.stop = kind == Escape::kCut ? Segment::kCut : Segment::kUnknownEscape;
                segment.stopLength = escapeLength;
                break;
            }
            if (kind == Escape::kDropEscape) {
                ++pos;
                continue;
            }
            fState = state;
            pos += escapeLength;
            continue;
        }
        // The reset comes before the state tests, so the control byte itself is copied as ASCII
        // and never taken as half of a pair.
        if (b == kLineFeed || b == kDataLinkEscape)
            fState = kAscii;
        if (fState == kJis0212) {
            segment.stop = Segment::kPair0212;
            break;
        }
        if (fState == kJis0208) {
            if (length - pos < 2) {
                segment.stop = Segment::kCut;
                break;
            }
            jisToShiftJis(b, input[pos + 1], segment.bytes + segment.length);
            pos += 2;
            // Both Shift_JIS bytes record the position after the whole pair, so stepping back
            // never lands inside one.
            segment.add(pos, fState);
            segment.add(pos, fState);
            continue;
        }
        segment.bytes[segment.length] = fState == kKana ? kanaToShiftJis(b) : b;
        segment.add(++pos, fState);
    }
    segment.end = pos;
}

int TISO2022JPToUnicodeEncodingConverter::Convert(unsigned char* output, size_t* written,
                                                  size_t outputSize, const unsigned char* input,
                                                  size_t inputLength, size_t* used)
{
    if (!fInner) {
        if (written)
            *written = 0;
        if (used)
            *used = 0;
        return NLS_STATUS_NO_CONVERTER_OBJECT;
    }
    // Empty input or output counts as a null argument, and the two counters stay untouched.
    if (!output || !written || !input || !used || outputSize == 0 || inputLength == 0)
        return NLS_STATUS_NULL_ARGUMENT;

    Segment segment;
    size_t produced = 0;
    size_t pos = 0;
    int status = NLS_STATUS_OK;
    while (status == NLS_STATUS_OK && pos < inputLength) {
        // Translate moves fState on before anything is converted; these two values undo that when
        // the inner converter takes nothing.
        const size_t segmentStart = pos;
        const uint16_t segmentState = fState;
        Translate(input, inputLength, pos, segment);
        pos = segment.end;

        if (segment.length > 0) {
            size_t innerWritten = 0, innerUsed = 0;
            // With too little room the inner call is skipped, and this status with innerUsed at 0
            // gives the whole segment back.
            int innerStatus = NLS_STATUS_PARTIAL;
            if (outputSize - produced >= kUnitRoom)
                innerStatus = fInner->Convert(output + produced, &innerWritten,
                                              outputSize - produced, segment.bytes,
                                              segment.length, &innerUsed);
            produced += innerWritten;
            // The inner converter waits for the trail byte of a lead byte copied in ASCII
            // state. Before an escape none comes: the lead byte reads as unmapped.
            const bool cutLead = innerStatus == NLS_STATUS_CHARACTER_SPLIT;
            if (cutLead && segment.stop != Segment::kNone) {
                for (; innerUsed < segment.length && outputSize - produced >= kUnitRoom;
                     ++innerUsed) {
                    const uint16_t unit = nls::kReplacementUnit;
                    // Copied bytewise because the output pointer need not be aligned for a 16-bit
                    // unit.
                    std::memcpy(output + produced, &unit, sizeof unit);
                    produced += sizeof unit;
                }
            }
            if (innerUsed < segment.length) {
                // Output full, a 0 byte or a cut lead byte: give back what was not converted.
                pos = innerUsed == 0 ? segmentStart : segment.ends[innerUsed - 1];
                // Position and state must go back together. If 30 21 30 21 ESC ( B starts in
                // kJis0208 and only the first pair was converted, the ASCII state left by the
                // escape would make the second pair read as "0!".
                fState = innerUsed == 0 ? segmentState : segment.states[innerUsed - 1];
                const bool waits = cutLead && segment.stop == Segment::kNone;
                // A full segment: the next one starts with the lead byte and its trail byte.
                if (waits && innerUsed > 0 && segment.end < inputLength)
                    continue;
                // A lead byte at the end of the input asks for more input. The innerUsed test
                // above ensures that each repeat makes progress; without it the same segment could
                // be translated forever.
                status = waits ? NLS_STATUS_CHARACTER_SPLIT : NLS_STATUS_PARTIAL;
                break;
            }
        }

        // Reached only once the segment's text is fully converted, so output keeps the input's
        // order. The stop applies to the input at pos.
        switch (segment.stop) {
        case Segment::kNone:
            break;
        case Segment::kPair0212:
            if (inputLength - pos < 2) {
                NLS_SOFT_ASSERT();
                status = NLS_STATUS_ILLEGAL_INPUT;
            } else if (outputSize - produced < kUnitRoom) {
                // pos and fState still point at the pair, so a call with more room starts with it.
                status = NLS_STATUS_PARTIAL;
            } else {
                uint16_t unit = jis0212Unit(input[pos], input[pos + 1]);
                std::memcpy(output + produced, &unit, sizeof unit);
                produced += sizeof unit;
                pos += 2;
            }
            break;
        case Segment::kCut:
            NLS_SOFT_ASSERT();
            status = NLS_STATUS_ILLEGAL_INPUT;
            break;
        case Segment::kUnknownEscape:
            // The bad escape counts as used, so a caller going on from *used does not meet it
            // again.
            pos += segment.stopLength;
            status = NLS_STATUS_ILLEGAL_INPUT;
            break;
        }
    }

    // The terminating 0 unit is not counted in *written.
    if (outputSize - produced >= 2)
        std::memset(output + produced, 0, 2);
    *written = produced;
    *used = pos;
    if (status == NLS_STATUS_OK)
        return nls::completionStatus(pos, inputLength);
    return status;
}
