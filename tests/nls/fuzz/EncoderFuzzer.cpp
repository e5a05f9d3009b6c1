// Fuzz target: bytes as UCS-2 through every encoder of the built-in converters.
#include <cstdint>
#include <initializer_list>

#include "AlgorithmicFactories.h"
#include "ConverterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (NLS_ConverterFactory factory :
         {NEWUNICODETOLATIN1ENCODINGCONVERTER, NEWUNICODETOUTF8ENCODINGCONVERTER,
          NEWUNICODETOUCS4ENCODINGCONVERTER, NEWUNICODETOEUCSENCODINGCONVERTER,
          NEWUNICODETOUTF7ENCODINGCONVERTER, NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER})
        nlsfuzz::fuzzConverter(factory, data, size);
    return 0;
}
