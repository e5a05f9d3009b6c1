/*
 * Turns 16-bit units into 7-bit text in one pass, with a flag that says whether a base64 run is
 * open. Each unit goes through mustShift and is then written as itself, as the escape for '+', or
 * through the Base64Run, which holds the bits that do not yet fill a character. Room is checked
 * before a unit is written, so a stop leaves that unit unconsumed. Run and flag are locals of
 * Convert, so nothing carries over between calls.
 */
#include "TUnicodeToUTF7Converter.h"

#include <cstring>
#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"
#include "UTF7Codec.h"

namespace {


const char kDirect[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:? \t\r\n";
const char kOptionallyDirect[] = "!\"#$%&*;<=>@[]^_`{|}";

bool mustShift(uint16_t unit)
{
    // Zero needs its own test: strchr would find the terminating NUL of kDirect and report it as
    // direct. Of printable ASCII, '+', the backslash and '~' are in neither list.
    if (unit == 0 || unit > 0x7F)
        return true;
    char c = static_cast<char>(unit);
    return !std::strchr(kDirect, c) && !std::strchr(kOptionallyDirect, c);
}

/* Room kept in a run for closing it: the pending bits and '-'. */
constexpr size_t kRunClosingRoom = 2;

}  // namespace

TUnicodeToUTF7Converter::TUnicodeToUTF7Converter()
    : TEncodingConverter(nls::kUCS2Name, nls::kUTF7Name, nullptr, nullptr, nullptr,
                         nls::kUTF7EncoderCharsetId, 6, nullptr, 0, kFromUnicode)
{
    nls::standardUTF7Alphabet();
}

TUnicodeToUTF7Converter::~TUnicodeToUTF7Converter() = default;

int TUnicodeToUTF7Converter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    const nls::UTF7Alphabet& alphabet = nls::standardUTF7Alphabet();
    nls::OutputBuffer out(output, outputSize);
    nls::Base64Run run(alphabet);
    bool shifted = false;
    bool stopped = false;
    size_t in = 0;
    for (; inputLength - in >= 2; in += 2) {
        uint16_t unit = nls::loadUnit(input + in);
        if (mustShift(unit)) {
            // Only outside a run; inside one, '+' is encoded in base64 like any other shifted
            // unit.
            if (!shifted && unit == '+') {
                if (!out.fits(2)) {
                    stopped = true;
                    break;
                }
                out.putByte('+');
                out.putByte('-');
                continue;
            }
            size_t opening = shifted ? 0 : 1;
            // U+00E9 outside a run needs 1 + 2 + 2 = 5 bytes and comes out as "+AOk-" if nothing
            // follows. The reserve guarantees that the closing after the loop fits even when the
            // next unit stops the conversion.
            if (!out.fits(opening + run.charactersForUnit() + kRunClosingRoom)) {
                stopped = true;
                break;
            }
            if (!shifted)
                out.putByte(alphabet.shiftCharacter);
            shifted = true;
            run.addUnit(unit, out);
            continue;
        }
        // After U+00E9, 'a' gives "+AOk-a" but a space gives "+AOk ". The check includes the
        // character itself, so on a stop the run is still open and gets closed after the loop.
        if (shifted) {
            bool dash = nls::isBase64Character(alphabet, unit) || unit == '-';
            if (!out.fits(run.closingCharacters() + (dash ? 1 : 0) + 1)) {
                stopped = true;
                break;
            }
            run.flush(out);
            if (dash)
                out.putByte('-');
            shifted = false;
        }
        if (!out.fits(1)) {
            stopped = true;
            break;
        }
        out.putByte(static_cast<unsigned char>(unit));
    }
    // A run is closed with '-' at the end of every call: what the next call writes might
    // otherwise be read as part of it.
    if (shifted) {
        run.flush(out);
        out.putByte('-');
    }
    *written = out.written();
    *used = in;
    if (stopped)
        return NLS_STATUS_PARTIAL;
    out.terminateBytes();
    return nls::unitCompletionStatus(in, inputLength, 2);
}

TEncodingConverter* NEWUNICODETOUTF7ENCODINGCONVERTER()
{
    return new (std::nothrow) TUnicodeToUTF7Converter;
}
