/*
 * Combines surrogate pairs into single 32-bit values and widens every other unit unchanged. Input
 * advances by 2 or 4 bytes only after the value is written, so a pair is never half consumed when
 * the loop stops.
 */
#include "TUnicodeToUCS4Converter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

TUnicodeToUCS4Converter::TUnicodeToUCS4Converter()
    : TEncodingConverter(nls::kUCS2Name, nls::kUCS4Name, nullptr, nullptr, nullptr,
                         nls::kUCS4CharsetId, 4, nullptr, 0, kFromUnicode)
{
}

TUnicodeToUCS4Converter::~TUnicodeToUCS4Converter() = default;

int TUnicodeToUCS4Converter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    nls::OutputBuffer out(output, outputSize);
    size_t position = 0;
    int status = NLS_STATUS_OK;
    while (inputLength - position >= 2) {
        uint32_t unit = nls::loadUnit(input + position);
        size_t length = 2;
        if (nls::isHighSurrogate(unit)) {
            // The other half may arrive with the next input, so the high surrogate is left
            // unconsumed.
            if (inputLength - position < 4) {
                status = NLS_STATUS_CHARACTER_SPLIT;
                break;
            }
            uint32_t low = nls::loadUnit(input + position + 2);
            // 0xD83D 0xDE00 combine to 0x1F600. If no low surrogate follows, the high one is
            // written by itself and the next unit gets its own pass.
            if (nls::isLowSurrogate(low)) {
                unit = nls::combineSurrogates(unit, low);
                length = 4;
            }
        }
        // Four bytes for the value and four for the 0 value after it.
        if (!out.fits(8))
            break;
        out.putUnit32(unit);
        position += length;
    }
    out.terminateUnits32();
    *written = out.written();
    *used = position;
    // The split is reported only if another value would still have fitted; otherwise the status
    // follows from the input left over.
    if (status != NLS_STATUS_OK && out.fits(8))
        return status;
    return nls::unitCompletionStatus(position, inputLength, 2);
}

TEncodingConverter* NEWUNICODETOUCS4ENCODINGCONVERTER()
{
    return new (std::nothrow) TUnicodeToUCS4Converter;
}
