// Fuzz target: bytes through the Latin1 decoder.
#include "AlgorithmicFactories.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nlsfuzz::fuzzConverter(NEWLATIN1TOUNICODEENCODINGCONVERTER, data, size);
    return 0;
}
