#ifndef NLS_TUNICODETOEUCSCONVERTER_H
#define NLS_TUNICODETOEUCSCONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to escaped Unicode. Units 0x20-0x7E, TAB, LF and CR are written as their byte (a
 * backslash too, unchanged); every other unit as '\', 'u' and four upper-case hexadecimal
 * digits. Units are converted while more than 7 bytes of room remain; then a NUL.
 * 1 when all units were converted; -1304 when only an odd last byte is left (half a unit,
 * never consumed); else 2.
 */
class TUnicodeToEUCSConverter : public TEncodingConverter {
public:
    TUnicodeToEUCSConverter();
    ~TUnicodeToEUCSConverter() override;
    /* The hexadecimal digit of the low four bits of `value`. */
    virtual char toHex(unsigned value);
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
