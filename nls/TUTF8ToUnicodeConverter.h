#ifndef NLS_TUTF8TOUNICODECONVERTER_H
#define NLS_TUTF8TOUNICODECONVERTER_H

#include "TEncodingConverter.h"

/*
 * UTF-8 to UCS-2. Only well-formed UTF-8 is decoded: code points above U+FFFF become a
 * surrogate pair; each ill-formed part (an overlong form, a surrogate, a value above
 * U+10FFFF, a stray or missing continuation byte, a byte that cannot start a sequence) becomes
 * one U+FFFD per maximal subpart and is consumed.
 *
 * Results: 1 when all input was decoded; -1304 when a well-formed beginning of a sequence is
 * cut by the end of the input (those bytes stay unconsumed); 2 when the output ran out. A 0
 * unit follows the output when 2 bytes of room are left.
 */
class TUTF8ToUnicodeConverter : public TEncodingConverter {
public:
    TUTF8ToUnicodeConverter();
    ~TUTF8ToUnicodeConverter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
