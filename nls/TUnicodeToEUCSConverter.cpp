#include "TUnicodeToEUCSConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

TUnicodeToEUCSConverter::TUnicodeToEUCSConverter()
    : TEncodingConverter(nls::kUCS2Name, nls::kEscapedUnicodeName, nullptr, nullptr, nullptr, 0,
                         8, nullptr, 0, kFromUnicode)
{
}

TUnicodeToEUCSConverter::~TUnicodeToEUCSConverter() = default;

char TUnicodeToEUCSConverter::toHex(unsigned value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

int TUnicodeToEUCSConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    nls::OutputBuffer out(output, outputSize);
    size_t in = 0;
    // Checked before the form is known: the longest form takes six bytes, so any unit fits and the
    // NUL still has room.
    while (inputLength - in >= 2 && out.room() > 7) {
        uint16_t unit = nls::loadUnit(input + in);
        if ((unit >= 0x20 && unit <= 0x7E) || unit == '\t' || unit == '\n' || unit == '\r') {
            out.putByte(static_cast<unsigned char>(unit));
        } else {
            out.putByte('\\');
            out.putByte('u');
            // Highest digit first: 0x20AC yields 2, 0, A and C. The shifted value still holds the
            // higher digits, and toHex masks them off.
            for (int shift = 12; shift >= 0; shift -= 4)
                out.putByte(static_cast<unsigned char>(toHex(unit >> shift)));
        }
        in += 2;
    }
    out.terminateBytes();
    *written = out.written();
    *used = in;
    return nls::unitCompletionStatus(in, inputLength, 2);
}

TEncodingConverter* NEWUNICODETOEUCSENCODINGCONVERTER()
{
    return new (std::nothrow) TUnicodeToEUCSConverter;
}
