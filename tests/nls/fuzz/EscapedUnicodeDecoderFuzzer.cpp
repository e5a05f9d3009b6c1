// Fuzz target: bytes through the EscapedUnicode decoder.
#include "AlgorithmicFactories.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    nlsfuzz::fuzzConverter(NEWEUCSTOUNICODEENCODINGCONVERTER, data, size);
    return 0;
}
