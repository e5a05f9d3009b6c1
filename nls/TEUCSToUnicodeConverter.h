#ifndef NLS_TEUCSTOUNICODECONVERTER_H
#define NLS_TEUCSTOUNICODECONVERTER_H

#include "TEncodingConverter.h"

/*
 * Escaped Unicode ("\uXXXX") to UCS-2. A backslash followed by one or more 'u' and up to four
 * hexadecimal digits (either case) is the unit of that value; when fewer than four digits
 * come, the character that ended them is dropped. A backslash followed by any other character
 * gives both as units; any other byte is its own unit. An escape cut by the end of the input
 * is converted as far as it goes. Units are written while 4 bytes of room remain.
 * 1 when the whole input was converted, else 2.
 */
class TEUCSToUnicodeConverter : public TEncodingConverter {
public:
    TEUCSToUnicodeConverter();
    ~TEUCSToUnicodeConverter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
