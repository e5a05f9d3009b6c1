#ifndef NLS_TUNICODETOUCS4CONVERTER_H
#define NLS_TUNICODETOUCS4CONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to UCS-4 (32-bit units in the machine's byte order). A surrogate pair becomes its
 * code point; any other unit is zero-extended. A unit is written while room for it and the
 * 32-bit 0 after it remains. A high surrogate that ends the input is left unconsumed with
 * -1304, so that a pair cut between two buffers comes out whole; an odd last byte is never
 * consumed and gives -1304 as well when nothing else is left.
 */
class TUnicodeToUCS4Converter : public TEncodingConverter {
public:
    TUnicodeToUCS4Converter();
    ~TUnicodeToUCS4Converter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
