/*
 * Decodes escaped Unicode in a single pass. Each turn of the loop in Convert takes one plain byte,
 * one backslash pair or one whole escape, writes its units and only then moves the input position,
 * so the count of used bytes falls between such items.
 */
#include "TEUCSToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

namespace {

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// The character size of 2 makes TargetBufferSize return 2 bytes per input byte plus 2. That is
// enough, as no input byte gives more than one unit: for 3 plain bytes it is 8, and 4 are left
// before the last unit.
TEUCSToUnicodeConverter::TEUCSToUnicodeConverter()
    : TEncodingConverter(nls::kEscapedUnicodeName, nls::kUCS2Name, nullptr, nullptr, nullptr, 0,
                         2, nullptr, 0, kToUnicode)
{
}

TEUCSToUnicodeConverter::~TEUCSToUnicodeConverter() = default;

int TEUCSToUnicodeConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    nls::OutputBuffer out(output, outputSize);
    size_t in = 0;
    // A backslash pair writes two units in one turn, hence the 4 bytes.
    while (in < inputLength && out.fits(4)) {
        unsigned char byte = input[in];
        // A backslash that is the last input byte has nothing to pair with and becomes a unit
        // itself.
        if (byte != '\\' || in + 1 >= inputLength) {
            out.putUnit(byte);
            ++in;
            continue;
        }
        unsigned char next = input[in + 1];
        if (next != 'u') {
            out.putUnit('\\');
            out.putUnit(next);
            in += 2;
            continue;
        }
        size_t position = in + 2;
        while (position < inputLength && input[position] == 'u')
            ++position;
        uint16_t value = 0;
        int digits = 0;
        for (; digits < 4 && position < inputLength; ++digits, ++position) {
            int digit = hexValue(input[position]);
            if (digit < 0)
                break;
            value = static_cast<uint16_t>(value * 16 + digit);
        }
        // A short escape loses the character that ended it.
        if (digits < 4 && position < inputLength)
            ++position;
        out.putUnit(value);
        in = position;
    }
    out.terminateUnits();
    *written = out.written();
    *used = in;
    return nls::completionStatus(in, inputLength);
}

TEncodingConverter* NEWEUCSTOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TEUCSToUnicodeConverter;
}
