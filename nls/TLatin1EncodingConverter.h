#ifndef NLS_TLATIN1ENCODINGCONVERTER_H
#define NLS_TLATIN1ENCODINGCONVERTER_H

#include "TEncodingConverter.h"

/*
 * ISO 8859-1 with UCS-2, in the direction its factory gives. To UCS-2 every byte (NUL
 * included) is the unit of the same value. From UCS-2 units up to 0xFF are their byte and
 * every other unit is '?'.
 */
class TLatin1EncodingConverter : public TEncodingConverter {
public:
    TLatin1EncodingConverter(const char* fromName, const char* toName, uint16_t charsetId,
                             uint16_t characterSize, char direction);
    ~TLatin1EncodingConverter() override;

    /* -1009 for a null pointer or an input length of 0. One unit per byte while 4 bytes of
     * room remain (the unit and the 0 unit after it). 1 when all input was consumed, else 2. */
    int ConvertToUnicode(unsigned char* output, size_t* written, size_t outputSize,
                         const unsigned char* input, size_t inputLength, size_t* used) override;
    /* -1009 for a null pointer. One byte per unit while 2 bytes of room remain; an odd last
     * byte is never consumed. 1 when all input was consumed; -1304 when only that byte is
     * left (half a unit, waiting for the rest); else 2. */
    int ConvertFromUnicode(unsigned char* output, size_t* written, size_t outputSize,
                           const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
