#include "TModifiedUTF7ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "EncodingNames.h"

// Recorded with direction 1 and character size 6, as this converter is described; Convert is
// overridden, so nothing depends on them.
TModifiedUTF7ToUnicodeConverter::TModifiedUTF7ToUnicodeConverter()
    : UTF7DecodingConverter(nls::kModifiedUTF7Name, nls::kModifiedUTF7CharsetId, 6,
                            kFromUnicode, nls::modifiedUTF7Alphabet())
{
}

TModifiedUTF7ToUnicodeConverter::~TModifiedUTF7ToUnicodeConverter() = default;

TEncodingConverter* NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TModifiedUTF7ToUnicodeConverter;
}
