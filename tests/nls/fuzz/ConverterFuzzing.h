// The common body of the decoder fuzz targets: the input goes through the converter in pieces
// and into output buffers of several sizes, each followed by guard bytes; any write past the
// size given, any count beyond what was given, and (under the sanitizers) any read outside
// the input fails the run.
#ifndef TESTS_NLS_FUZZ_CONVERTERFUZZING_H
#define TESTS_NLS_FUZZ_CONVERTERFUZZING_H

#include <cstddef>
#include <cstdint>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "TEncodingConverter.h"

namespace nlsfuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

/* One pass of the input through a converter from `factory`, with outputs of `outputSize`. */
inline void convertInPieces(NLS_ConverterFactory factory, const uint8_t* data, size_t size,
                            size_t outputSize)
{
    constexpr unsigned char kGuard = 0x5A;
    TEncodingConverter* converter = factory();
    check(converter != nullptr);
    size_t position = 0;
    int idleCalls = 0;
    while (position < size && idleCalls < 3) {
        // Pieces of varying length, each an exactly sized copy so that over-reads show.
        size_t piece = 1 + data[position] % 17;
        if (piece > size - position)
            piece = size - position;
        std::vector<unsigned char> input(data + position, data + position + piece);
        std::vector<unsigned char> output(outputSize + 8, kGuard);
        size_t written = 0;
        size_t used = 0;
        int status = converter->Convert(output.data(), &written, outputSize, input.data(),
                                        input.size(), &used);
        for (size_t i = outputSize; i < output.size(); ++i)
            check(output[i] == kGuard);
        if (status != NLS_STATUS_NULL_ARGUMENT) {
            check(written <= outputSize);
            check(used <= input.size());
        }
        // Input that was not used is passed again, as the stream interface does.
        position += used;
        idleCalls = used == 0 ? idleCalls + 1 : 0;
    }
    converter->ReleaseEncodingConverter();
}

inline void fuzzConverter(NLS_ConverterFactory factory, const uint8_t* data, size_t size)
{
    for (size_t outputSize : {size_t(0), size_t(1), size_t(3), size_t(7), size_t(64)})
        convertInPieces(factory, data, size, outputSize);
}

}  // namespace nlsfuzz

#endif
