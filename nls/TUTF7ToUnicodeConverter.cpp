/*
 * Hands its base class the names, charset id, direction and standard alphabet, and leaves all
 * converting to the inherited code; the factory returns null without memory.
 */
#include "TUTF7ToUnicodeConverter.h"

#include <new>

#include "AlgorithmicFactories.h"
#include "EncodingNames.h"

TUTF7ToUnicodeConverter::TUTF7ToUnicodeConverter()
    : UTF7DecodingConverter(nls::kUTF7Name, nls::kUTF7DecoderCharsetId, 2, kToUnicode,
                            nls::standardUTF7Alphabet())
{
}

TUTF7ToUnicodeConverter::~TUTF7ToUnicodeConverter() = default;

TEncodingConverter* NEWUTF7TOUNICODEENCODINGCONVERTER()
{
    return new (std::nothrow) TUTF7ToUnicodeConverter;
}
