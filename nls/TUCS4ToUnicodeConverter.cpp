/*
 * Reads one 32-bit value at a time and writes it as one or two 16-bit units, stopping before a
 * value whose units and terminator would not both fit. Since position moves only after a value is
 * completely written, the caller can resume at the reported count without losing or repeating
 * anything.
 */
#include "TUCS4ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

TUCS4ToUnicodeConverter::TUCS4ToUnicodeConverter()
    : TEncodingConverter(nls::kUCS4Name, nls::kUCS2Name, nullptr, nullptr, nullptr,
                         nls::kUCS4CharsetId, 2, nullptr, 0, kToUnicode)
{
}

TUCS4ToUnicodeConverter::~TUCS4ToUnicodeConverter() = default;

int TUCS4ToUnicodeConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    nls::OutputBuffer out(output, outputSize);
    size_t position = 0;
    while (inputLength - position >= 4) {
        uint32_t value = nls::loadUnit32(input + position);
        bool pair = value >= 0x10000 && value <= 0x10FFFF;
        // The units and the 0 unit after them.
        if (!out.fits(pair ? 6 : 4))
            break;
        if (pair) {
            // 0x1F600 becomes 0xF600 here; its upper ten bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            value -= 0x10000;
            out.putUnit(static_cast<uint16_t>(0xD800 + (value >> 10)));
            out.putUnit(static_cast<uint16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            // Values from 0xD800 to 0xDFFF also pass here unchanged, as single surrogate units.
            out.putUnit(value <= 0xFFFF ? static_cast<uint16_t>(value) : nls::kReplacementUnit);
        }
        position += 4;
    }
    out.terminateUnits();
    *written = out.written();
    *used = position;
    return nls::unitCompletionStatus(position, inputLength, 4);
}

TEncodingConverter* NEWUCS4TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TUCS4ToUnicodeConverter;
}
