// Fuzz target: bytes through the Utf7 decoder.
#include "AlgorithmicFactories.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nlsfuzz::fuzzConverter(NEWUTF7TOUNICODEENCODINGCONVERTER, data, size);
    return 0;
}
