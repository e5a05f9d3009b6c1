#ifndef NLS_UTF7DECODINGCONVERTER_H
#define NLS_UTF7DECODINGCONVERTER_H

#include "TEncodingConverter.h"
#include "UTF7Codec.h"

namespace nls {

/*
 * What the UTF-7 and the IMAP modified UTF-7 decoders share: decoding into UCS-2 with one
 * alphabet (decodeUTF7), the shift state and the bits of an open run kept in the object, so
 * that a run cut between two calls goes on. Reset forgets that state. The derived classes
 * give the alphabet and their description.
 */
class UTF7DecodingConverter : public TEncodingConverter {
public:
    ~UTF7DecodingConverter() override;
    void Reset() override;
    /* decodeUTF7 with this converter's alphabet and state; its results. */
    int Convert(unsigned char* output, size_t* written, size_t outputSize,
                const unsigned char* input, size_t inputLength, size_t* used) override;

protected:
    /* Decodes from `fromName` to UCS-2; `alphabet` outlives the converter. */
    UTF7DecodingConverter(const char* fromName, uint16_t charsetId, uint16_t characterSize,
                          char direction, const UTF7Alphabet& alphabet);

private:
    const UTF7Alphabet& fAlphabet;
    UTF7DecoderState fState;
};

}  // namespace nls

#endif
