// Fuzz target: bytes through the Ucs4 decoder.
#include "AlgorithmicFactories.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nlsfuzz::fuzzConverter(NEWUCS4TOUNICODEENCODINGCONVERTER, data, size);
    return 0;
}
