/*
 * Encodes 16-bit units as UTF-8 by alternating two steps until the units or the room run out. The
 * first copies a stretch of ASCII; the second handles the one character that ended it, joining or
 * replacing surrogates before choosing the byte count. Positions advance only after a character is
 * written whole, so the counts reported at the end always describe complete characters. The final
 * status is settled after the loop, where a full output overrides the other results.
 */
#include "TUnicodeToUTF8Converter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

TUnicodeToUTF8Converter::TUnicodeToUTF8Converter()
    : TEncodingConverter(nls::kUCS2Name, nls::kUTF8Name, nullptr, nullptr, nullptr,
                         nls::kUTF8CharsetId, 4, nullptr, 0, kFromUnicode)
{
}

TUnicodeToUTF8Converter::~TUnicodeToUTF8Converter() = default;

int TUnicodeToUTF8Converter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    size_t units = inputLength / 2;
    size_t in = 0;  // in units
    size_t out = 0;
    int status = NLS_STATUS_OK;
    while (in < units) {
        // ASCII runs, the common case, without the general checks.
        size_t run = units - in;
        // Limiting the run by both the units left and the room left lets the inner loop write
        // without a check per byte.
        if (run > outputSize - out)
            run = outputSize - out;
        size_t ascii = 0;
        for (; ascii < run; ++ascii) {
            uint16_t unit = nls::loadUnit(input + 2 * (in + ascii));
            if (unit >= 0x80)
                break;
            output[out + ascii] = static_cast<unsigned char>(unit);
        }
        in += ascii;
        out += ascii;
        if (in >= units)
            break;

        uint32_t value = nls::loadUnit(input + 2 * in);
        size_t taken = 1;
        if (nls::isHighSurrogate(value)) {
            // The pair's second half may be in the next buffer, so the caller has to pass this
            // unit again, followed by the rest.
            if (in + 1 >= units) {
                status = NLS_STATUS_CHARACTER_SPLIT;
                break;
            }
            uint32_t low = nls::loadUnit(input + 2 * (in + 1));
            if (nls::isLowSurrogate(low)) {
                value = nls::combineSurrogates(value, low);
                taken = 2;
            } else {
                // Only the high surrogate is replaced; taken stays 1, so the unit after it is read
                // on its own in the next pass.
                value = nls::kReplacementUnit;
            }
        } else if (nls::isLowSurrogate(value)) {
            value = nls::kReplacementUnit;
        }
        // U+00E9 takes 2 bytes (C3 A9), U+20AC takes 3 (E2 82 AC), and the pair D83D DE00, joined
        // to U+1F600, takes 4 (F0 9F 98 80).
        size_t count = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (outputSize - out < count) {
            status = NLS_STATUS_PARTIAL;
            break;
        }
        unsigned char* bytes = output + out;
        switch (count) {
        case 1:
            bytes[0] = static_cast<unsigned char>(value);
            break;
        case 2:
            bytes[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            break;
        case 3:
            bytes[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            break;
        default:
            bytes[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            break;
        }
        out += count;
        in += taken;
    }
    if (status == NLS_STATUS_OK && in < units)
        status = NLS_STATUS_PARTIAL;
    // units was rounded down, so an odd last byte shows up only here, as the difference between 2
    // * in and inputLength.
    if (status == NLS_STATUS_OK)
        status = nls::unitCompletionStatus(2 * in, inputLength, 2);
    // An exactly full output has no room for the NUL: reported as full.
    if (out == outputSize)
        status = NLS_STATUS_PARTIAL;
    else
        output[out] = 0;
    *written = out;
    *used = 2 * in;
    return status;
}

// Returns null instead of throwing when the allocation fails.
TEncodingConverter* NEWUNICODETOUTF8ENCODINGCONVERTER()
{
    return new (std::nothrow) TUnicodeToUTF8Converter;
}
