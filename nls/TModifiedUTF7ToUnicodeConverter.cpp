#include "TModifiedUTF7ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "EncodingNames.h"

namespace {

constexpr uint16_t kModifiedUTF7CharsetId = 290;

}  // namespace

// Recorded with direction 1 and character size 6, as this converter is described; Convert is
// overridden, so nothing depends on them.
TModifiedUTF7ToUnicodeConverter::TModifiedUTF7ToUnicodeConverter()
    : TEncodingConverter(nls::kModifiedUTF7Name, nls::kUCS2Name, nullptr, nullptr, nullptr,
                         kModifiedUTF7CharsetId, 6, nullptr, 0, kFromUnicode)
{
    nls::modifiedUTF7Alphabet();
}

TModifiedUTF7ToUnicodeConverter::~TModifiedUTF7ToUnicodeConverter() = default;

void TModifiedUTF7ToUnicodeConverter::Reset()
{
    fState = nls::UTF7DecoderState{};
}

int TModifiedUTF7ToUnicodeConverter::Convert(unsigned char* output, size_t* written,
                                             size_t outputSize, const unsigned char* input,
                                             size_t inputLength, size_t* used)
{
    return nls::decodeUTF7(nls::modifiedUTF7Alphabet(), fState, output, written,
                           outputSize, input, inputLength, used);
}

TEncodingConverter* NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TModifiedUTF7ToUnicodeConverter;
}
