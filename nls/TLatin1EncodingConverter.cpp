/*
 * Converts between Latin-1 and UCS-2 without tables, as every Latin-1 byte value equals its
 * Unicode code point. Each factory creates an object for one direction, by which the base class's
 * Convert chooses the method to run. Both methods hold back room for a terminator and report how
 * much input they consumed, so a caller can continue from there.
 */
#include "TLatin1EncodingConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "ConversionSupport.h"
#include "EncodingNames.h"

TLatin1EncodingConverter::TLatin1EncodingConverter(const char* fromName, const char* toName,
                                                   uint16_t charsetId, uint16_t characterSize,
                                                   char direction)
    : TEncodingConverter(fromName, toName, nullptr, nullptr, nullptr, charsetId, characterSize,
                         nullptr, 0, direction)
{
}

TLatin1EncodingConverter::~TLatin1EncodingConverter() = default;

int TLatin1EncodingConverter::ConvertToUnicode(unsigned char* output, size_t* written,
                                               size_t outputSize, const unsigned char* input,
                                               size_t inputLength, size_t* used)
{
    // Empty input or a zero output size is refused here with the same status as a null pointer;
    // ConvertFromUnicode does not test for them.
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used) ||
        outputSize == 0 || inputLength == 0)
        return NLS_STATUS_NULL_ARGUMENT;
    // Room for n units and the 0 unit after them.
    size_t units = outputSize >= 4 ? (outputSize - 2) / 2 : 0;
    // With 10 output bytes there is room for (10 - 2) / 2 = 4 units, so 4 of 6 input bytes are
    // converted.
    size_t count = inputLength < units ? inputLength : units;
    nls::OutputBuffer out(output, outputSize);
    for (size_t i = 0; i < count; ++i)
        out.putUnit(input[i]);
    out.terminateUnits();
    *written = out.written();
    *used = count;
    return nls::completionStatus(count, inputLength);
}

int TLatin1EncodingConverter::ConvertFromUnicode(unsigned char* output, size_t* written,
                                                 size_t outputSize, const unsigned char* input,
                                                 size_t inputLength, size_t* used)
{
    if (!nls::conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    // Room for n bytes and the NUL after them.
    size_t room = outputSize >= 2 ? outputSize - 1 : 0;
    // An odd last byte is left out: 5 input bytes give 2 units and at most 4 bytes used.
    size_t units = inputLength / 2;
    size_t count = units < room ? units : room;
    for (size_t i = 0; i < count; ++i) {
        // 0x00E9 becomes the byte 0xE9, while 0x20AC becomes the substitute. A surrogate pair
        // yields two substitutes, one per unit.
        uint16_t unit = nls::loadUnit(input + 2 * i);
        output[i] = unit <= 0xFF ? static_cast<unsigned char>(unit) : nls::kSubstituteByte;
    }
    if (count < outputSize)
        output[count] = 0;
    *written = count;
    *used = 2 * count;
    return nls::unitCompletionStatus(*used, inputLength, 2);
}

TEncodingConverter* NEWLATIN1TOUNICODEENCODINGCONVERTER()
{
    // Size 2 makes TargetBufferSize ask for 2n + 2 bytes, exactly n units and the terminator.
    return new (std::nothrow) TLatin1EncodingConverter(
        nls::kLatin1Name, nls::kUCS2Name, nls::kLatin1CharsetId, 2,
        TEncodingConverter::kToUnicode);
}

TEncodingConverter* NEWUNICODETOLATIN1ENCODINGCONVERTER()
{
    return new (std::nothrow) TLatin1EncodingConverter(
        nls::kUCS2Name, nls::kLatin1Name, nls::kLatin1CharsetId, 1,
        TEncodingConverter::kFromUnicode);
}
