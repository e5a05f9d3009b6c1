/*
 * Binds decodeUTF7 to one alphabet and one state that lives in the object. Each Convert updates
 * that state, so a converter can serve only one text at a time.
 */
#include "UTF7DecodingConverter.h"

#include "EncodingNames.h"

namespace nls {

UTF7DecodingConverter::UTF7DecodingConverter(const char* fromName, uint16_t charsetId,
                                             uint16_t characterSize, char direction,
                                             const UTF7Alphabet& alphabet)
    : TEncodingConverter(fromName, kUCS2Name, nullptr, nullptr, nullptr, charsetId,
                         characterSize, nullptr, 0, direction),
      fAlphabet(alphabet)
{
}

UTF7DecodingConverter::~UTF7DecodingConverter() = default;

// Needed before an unrelated text: if the last one ended inside a run, the new text's first bytes
// would be decoded as base64.
void UTF7DecodingConverter::Reset()
{
    fState = UTF7DecoderState{};
}

int UTF7DecodingConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                   const unsigned char* input, size_t inputLength, size_t* used)
{
    return decodeUTF7(fAlphabet, fState, output, written, outputSize, input, inputLength, used);
}

}  // namespace nls
