#ifndef NLS_TUNICODETOMODIFIEDUTF7CONVERTER_H
#define NLS_TUNICODETOMODIFIEDUTF7CONVERTER_H

#include "TEncodingConverter.h"

/*
 * UCS-2 to IMAP modified UTF-7. 0x20-0x7E other than '&' are written as themselves, '&' as
 * "&-", every other unit in a base64 run ("&...-", alphabet with ','). Every call ends with
 * its run closed: room for closing is kept, and when the output fills the run is closed and
 * the conversion stops (2, no NUL); else 1 and a NUL, or -1304 and a NUL when an odd last
 * byte (half a unit, never consumed) is left.
 */
class TUnicodeToModifiedUTF7Converter : public TEncodingConverter {
public:
    TUnicodeToModifiedUTF7Converter();
    ~TUnicodeToModifiedUTF7Converter() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

private:
    int fShifted;  /* inside a run; 0 whenever a call returns */
};

#endif
