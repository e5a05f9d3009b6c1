/*
 * Turns UCS-2 into ISO-2022-JP by way of Shift_JIS: an owned inner converter translates chunks of
 * units, and each resulting character is then rewritten as seven-bit bytes, preceded by an escape
 * when its character set differs from the current one. The current set stays in the object between
 * calls, so output that stopped for lack of room continues without repeating the escape. Once
 * every whole unit is written, the text is brought back to ASCII.
 */
#include "TUnicodeToISO2022JPEncodingConverter.h"

#include "ConversionSupport.h"
#include "ISO2022JP.h"
#include "TableFactories.h"

using namespace nls::iso2022jp;

namespace {

/* Units converted to Shift_JIS per round; each gives at most two bytes. */
constexpr size_t kChunkUnits = 256;
constexpr size_t kEscapeLength = 3;

const unsigned char kToAscii[kEscapeLength] = {kEscape, '(', 'B'};
const unsigned char kToJis0208[kEscapeLength] = {kEscape, '$', 'B'};
const unsigned char kToKana[kEscapeLength] = {kEscape, '(', 'I'};

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

/* One Shift_JIS character as ISO-2022-JP: its state, bytes, and the room it needs after its
 * escape (the room for the closing ESC ( B included). */
struct Piece {
    uint16_t state;  // 0: keep the current state
    unsigned char bytes[2];
    size_t length;
    size_t room;
};

Piece translate(const unsigned char* sjis, size_t remaining, size_t* consumed)
{
    const unsigned char s1 = sjis[0];
    if (isLeadByte(s1) && remaining >= 2) {
        const unsigned char s2 = sjis[1];
        // A trail below 0x9F belongs to the odd one of the two rows that share a lead byte. For
        // example 82 A0 gives 24 22, and 83 41 gives 25 22.
        unsigned j1 = 2u * s1 - (s2 < 0x9F ? 1 : 0) - (s1 < 0xA0 ? 0x80 : 0) - 0x60;
        unsigned j2 = s2 - (s2 > 0x9E ? 0x7E : (s2 >= 0x80 ? 0x20 : 0x1F));
        *consumed = 2;
        // For leads from 0xE0 up j1 exceeds a byte, and the cast drops the excess: E0 40 gives
        // 0x15F, stored as 0x5F.
        return {kJis0208, {static_cast<unsigned char>(j1), static_cast<unsigned char>(j2)}, 2,
                2 + kEscapeLength};
    }
    if (s1 >= 0xA1 && s1 <= 0xDF) {
        *consumed = 1;
        return {kKana, {static_cast<unsigned char>(s1 & 0x7F), 0}, 1, 1 + kEscapeLength};
    }
    if (s1 >= 0xF0 && remaining >= 2) {
        *consumed = 2;
        return {0, {s1, sjis[1]}, 2, 2};
    }
    *consumed = 1;
    return {kAscii, {s1, 0}, 1, 1};
}

const unsigned char* escapeFor(uint16_t state)
{
    return state == kJis0208 ? kToJis0208 : state == kKana ? kToKana : kToAscii;
}

}  // namespace

TUnicodeToISO2022JPEncodingConverter::TUnicodeToISO2022JPEncodingConverter()
    : TEncodingConverter(kUcs2Name, kName, nullptr, nullptr, nullptr, kCharsetId, kCharacterSize,
                         nullptr, 0, kToUnicode),
      fState(kAscii),
      fInner(NEWUNICODETOSJISENCODINGCONVERTER())
{
    fStatus = fInner ? fInner->GetStatus() : NLS_STATUS_NO_CONVERTER_OBJECT;
}

TUnicodeToISO2022JPEncodingConverter::~TUnicodeToISO2022JPEncodingConverter()
{
    if (fInner)
        fInner->ReleaseEncodingConverter();
}

void TUnicodeToISO2022JPEncodingConverter::TargetBufferSize(const unsigned char* input,
                                                            size_t length, size_t* size)
{
    if (!size)
        return;
    size_t inner = length * kCharacterSize + 2;
    if (fInner)
        fInner->TargetBufferSize(input, length, &inner);
    *size = 4 * inner + 6;
}

int TUnicodeToISO2022JPEncodingConverter::Convert(unsigned char* output, size_t* written,
                                                  size_t outputSize, const unsigned char* input,
                                                  size_t inputLength, size_t* used)
{
    // Tested before the arguments are validated, so written and used may still be null here.
    if (!fInner) {
        if (written)
            *written = 0;
        if (used)
            *used = 0;
        return NLS_STATUS_NO_CONVERTER_OBJECT;
    }
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;

    nls::OutputBuffer out(output, outputSize);
    const size_t units = inputLength / 2;
    size_t done = 0;
    bool full = false;
    while (!full && done < units) {
        const size_t chunk = units - done < kChunkUnits ? units - done : kChunkUnits;
        // Two bytes for each unit of a full chunk, and one for the NUL the inner converter keeps
        // room for.
        unsigned char sjis[2 * kChunkUnits + 1];
        size_t sjisLength = 0, innerUsed = 0;
        fInner->Convert(sjis, &sjisLength, sizeof sjis, input + 2 * done, 2 * chunk, &innerUsed);
        // Every unit gives one Shift_JIS character, so characters count units.
        size_t at = 0;
        while (at < sjisLength) {
            size_t consumed = 0;
            Piece piece = translate(sjis + at, sjisLength - at, &consumed);
            const bool switching = piece.state != 0 && piece.state != fState;
            // Escape and character are checked together before either is written, so a stop leaves
            // fState matching the output and no escape without its character.
            if (!out.fits(piece.room + (switching ? kEscapeLength : 0))) {
                full = true;
                break;
            }
            if (switching) {
                out.putBytes(escapeFor(piece.state), kEscapeLength);
                fState = piece.state;
            }
            out.putBytes(piece.bytes, piece.length);
            at += consumed;
            // Counts units written, not units the inner converter read: if 256 were translated but
            // only 100 fitted, used reports 200 bytes and the rest is translated again next time.
            ++done;
        }
        // The inner converter stopped early; going on could repeat the same chunk forever without
        // progress.
        if (!full && innerUsed < 2 * chunk)
            break;
    }
    // A stop before the last whole unit skips this, as the next call goes on in the same set.
    if (done == units && fState != kAscii) {
        if (!out.fits(kEscapeLength)) {
            *written = out.written();
            *used = 2 * done;
            return NLS_STATUS_PARTIAL;
        }
        out.putBytes(kToAscii, kEscapeLength);
        fState = kAscii;
    }
    out.terminateBytes();
    *written = out.written();
    *used = 2 * done;
    return nls::unitCompletionStatus(*used, inputLength, 2);
}
