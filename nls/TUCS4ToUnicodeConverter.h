#ifndef NLS_TUCS4TOUNICODECONVERTER_H
#define NLS_TUCS4TOUNICODECONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-4 (32-bit units in the machine's byte order) to UCS-2. Values up to 0xFFFF are one unit,
 * values up to 0x10FFFF a surrogate pair, larger values U+FFFD. A unit is written while room
 * for it and the 0 unit after it remains; an incomplete last 32-bit unit is never consumed
 * (-1304 when nothing else is left: it waits for the rest of the unit).
 */
class TUCS4ToUnicodeConverter : public TEncodingConverter {
public:
    TUCS4ToUnicodeConverter();
    ~TUCS4ToUnicodeConverter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
