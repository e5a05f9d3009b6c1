#ifndef NLS_TUNICODETOUTF8CONVERTER_H
#define NLS_TUNICODETOUTF8CONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to UTF-8. A surrogate pair becomes one four-byte sequence; a lone surrogate becomes
 * EF BF BD (U+FFFD), so the output is always well-formed.
 *
 * Results: 1 when all units were converted; 2 when a character's bytes do not fit (it stays
 * unconsumed) or the output is exactly full (no NUL then); -1304 when the input ends with a
 * high surrogate, which stays unconsumed so that a pair cut between two buffers comes out
 * whole; the same for an odd last byte (half a unit) when nothing else is left. A NUL follows
 * the output when it fits.
 */
class TUnicodeToUTF8Converter : public TEncodingConverter {
public:
    TUnicodeToUTF8Converter();
    ~TUnicodeToUTF8Converter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;
};

#endif
