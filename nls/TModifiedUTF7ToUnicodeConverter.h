#ifndef NLS_TMODIFIEDUTF7TOUNICODECONVERTER_H
#define NLS_TMODIFIEDUTF7TOUNICODECONVERTER_H

#include "TEncodingConverter.h"
#include "UTF7Codec.h"

/*
 * IMAP modified UTF-7 to UCS-2: as UTF-7 with '&' as the shift character ("&-" is '&') and
 * ',' in place of '/'. The shift state, with the bits of the run, lives in the object, so a
 * run cut between two calls goes on; Reset forgets it.
 */
class TModifiedUTF7ToUnicodeConverter : public TEncodingConverter {
public:
    TModifiedUTF7ToUnicodeConverter();
    ~TModifiedUTF7ToUnicodeConverter() override;
    void Reset() override;
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

private:
    nls::UTF7DecoderState fState;
};

#endif
