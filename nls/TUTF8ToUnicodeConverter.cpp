/*
 * Decodes in a loop that alternates between a fast copy of ASCII bytes and one general step for
 * the byte that stopped it. The general step asks ruleFor what may follow the lead byte, gathers
 * the sequence, and then writes one unit, a surrogate pair or a replacement unit. The input and
 * output positions advance together only after a complete step, so a sequence that is cut or does
 * not fit is left for the next call. No state is carried between calls.
 */
#include "TUTF8ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

namespace {

/* The well-formed sequences (Unicode's table 3-7): the range of the second byte by lead byte;
 * later bytes are always 0x80-0xBF. */
struct LeadRule {
    int length;            /* bytes in the sequence; 0: the byte cannot start one */
    unsigned char low;     /* second byte range */
    unsigned char high;
};

LeadRule ruleFor(unsigned char lead)
{
    if (lead < 0x80)
        return {1, 0, 0};
    // 0x80-0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms of
    // ASCII.
    if (lead < 0xC2)
        return {0, 0, 0};
    if (lead < 0xE0)
        return {2, 0x80, 0xBF};
    // A second byte below 0xA0 would encode a value under 0x800, which has a two-byte form.
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    // A second byte above 0x9F would give a surrogate, 0xD800-0xDFFF.
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead < 0xF0)
        return {3, 0x80, 0xBF};
    // A second byte below 0x90 would encode a value under 0x10000, which has a shorter form.
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead < 0xF4)
        return {4, 0x80, 0xBF};
    // A second byte above 0x8F would exceed 0x10FFFF.
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

TUTF8ToUnicodeConverter::TUTF8ToUnicodeConverter()
    : TEncodingConverter(nls::kUTF8Name, nls::kUCS2Name, nullptr, nullptr, nullptr,
                         nls::kUTF8CharsetId, 2, nullptr, 0, kToUnicode)
{
}

TUTF8ToUnicodeConverter::~TUTF8ToUnicodeConverter() = default;

int TUTF8ToUnicodeConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    size_t in = 0;
    size_t out = 0;
    int status = NLS_STATUS_OK;
    while (in < inputLength) {
        // ASCII runs, the common case, without the general checks.
        size_t run = inputLength - in;
        // Counted in 2-byte units, so the copy loop needs a single limit for both input and
        // output.
        size_t room = (outputSize - out) / 2;
        if (run > room)
            run = room;
        size_t ascii = 0;
        while (ascii < run && input[in + ascii] < 0x80) {
            uint16_t unit = input[in + ascii];
            // Copied with memcpy because the output pointer need not be aligned for 16-bit access.
            std::memcpy(output + out + 2 * ascii, &unit, 2);
            ++ascii;
        }
        in += ascii;
        out += 2 * ascii;
        if (in >= inputLength)
            break;
        if (outputSize - out < 2) {
            status = NLS_STATUS_PARTIAL;
            break;
        }

        unsigned char lead = input[in];
        LeadRule rule = ruleFor(lead);
        size_t length = 1;  // bytes taken: the sequence, or its maximal ill-formed subpart
        uint32_t value = nls::kReplacementUnit;
        bool cut = false;
        if (rule.length > 1) {
            // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F: the value
            // starts as 0x2, becomes 0x82 and ends as 0x20AC.
            value = lead & (0xFF >> (rule.length + 1));
            for (; length < static_cast<size_t>(rule.length); ++length) {
                if (in + length >= inputLength) {
                    cut = true;
                    break;
                }
                unsigned char byte = input[in + length];
                bool fits = length == 1 ? (byte >= rule.low && byte <= rule.high)
                                        : isContinuation(byte);
                // The byte that does not fit is not counted in length, so it is examined again as
                // a possible lead. E2 82 41 gives one U+FFFD for the first two bytes and then 'A'.
                if (!fits)
                    break;
                value = (value << 6) | (byte & 0x3F);
            }
            if (cut) {
                // Nothing of the sequence is consumed, so the caller must present these bytes
                // again together with the rest.
                status = NLS_STATUS_CHARACTER_SPLIT;
                break;
            }
            if (length < static_cast<size_t>(rule.length))
                value = nls::kReplacementUnit;
        }
        if (value > 0xFFFF) {
            // Both halves are written or neither, so the output never ends in the middle of a
            // pair.
            if (outputSize - out < 4) {
                status = NLS_STATUS_PARTIAL;
                break;
            }
            value -= 0x10000;
            uint16_t units[2] = {static_cast<uint16_t>(0xD800 + (value >> 10)),
                                 static_cast<uint16_t>(0xDC00 + (value & 0x3FF))};
            std::memcpy(output + out, units, 4);
            out += 4;
        } else {
            uint16_t unit = static_cast<uint16_t>(value);
            std::memcpy(output + out, &unit, 2);
            out += 2;
        }
        in += length;
    }
    // No room for the 0 unit counts as a full output, as the callers expect.
    if (outputSize - out < 2)
        status = NLS_STATUS_PARTIAL;
    else
        std::memset(output + out, 0, 2);
    *written = out;
    *used = in;
    return status;
}

TEncodingConverter* NEWUTF8TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TUTF8ToUnicodeConverter;
}
