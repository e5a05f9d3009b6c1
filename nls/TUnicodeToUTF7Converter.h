#ifndef NLS_TUNICODETOUTF7CONVERTER_H
#define NLS_TUNICODETOUTF7CONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to UTF-7 ("UNICODE-1-1-UTF-7"). The directly encoded and the optionally direct
 * characters are written as themselves; '+' as "+-"; every other unit in a base64 run opened
 * by '+'. A run is closed before a direct character with '-' only when that character is a
 * base64 character or '-', and always with '-' at the end of a call, so that the outputs of
 * successive calls can be joined. When the output fills, the run is closed and the conversion
 * stops (2, no NUL); else 1 and a NUL, or -1304 and a NUL when an odd last byte (half a
 * unit, never consumed) is left.
 */
class TUnicodeToUTF7Converter : public TEncodingConverter {
public:
    TUnicodeToUTF7Converter();
    ~TUnicodeToUTF7Converter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
