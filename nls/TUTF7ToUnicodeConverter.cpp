#include "TUTF7ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "EncodingNames.h"

namespace {

constexpr uint16_t kUTF7DecoderCharsetId = 547;

}  // namespace

TUTF7ToUnicodeConverter::TUTF7ToUnicodeConverter()
    : TEncodingConverter(nls::kUTF7Name, nls::kUCS2Name, nullptr, nullptr, nullptr,
                         kUTF7DecoderCharsetId, 2, nullptr, 0, kToUnicode)
{
    nls::standardUTF7Alphabet();
}

TUTF7ToUnicodeConverter::~TUTF7ToUnicodeConverter() = default;

void TUTF7ToUnicodeConverter::Reset()
{
    fState = nls::UTF7DecoderState{};
}

int TUTF7ToUnicodeConverter::Convert(unsigned char* output, size_t* written, size_t outputSize,
                                     const unsigned char* input, size_t inputLength,
                                     size_t* used)
{
    return nls::decodeUTF7(nls::standardUTF7Alphabet(), fState, output, written,
                           outputSize, input, inputLength, used);
}

TEncodingConverter* NEWUTF7TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TUTF7ToUnicodeConverter;
}
