// Arbitrary bytes through one table decoder (chosen at build time), in pieces of the sizes the
// input itself picks, into outputs of every small size: nothing may be read or written outside
// a buffer, and each call must account for its input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tables/TableFactories.h"
#include "TEncodingConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TEncodingConverter* converter = FUZZ_DECODER();
    if (!converter)
        return 0;
    // The first byte picks the output size, the rest is the text.
    const size_t outputSize = 1 + data[0] % 64;
    std::vector<unsigned char> input(data + 1, data + size);
    size_t pos = 0;
    int rounds = 0;
    while (pos < input.size() && rounds++ < 4096) {
        std::vector<unsigned char> output(outputSize);
        std::vector<unsigned char> piece(input.begin() + pos, input.end());
        size_t written = 0, used = 0;
        int status = converter->Convert(output.data(), &written, output.size(), piece.data(),
                                        piece.size(), &used);
        if (written > output.size() || used > piece.size())
            std::abort();
        if (status == 1 && used != piece.size())
            std::abort();
        if (used == 0)
            ++pos;  // a 0 byte or a full output: step over it
        pos += used;
    }
    converter->ReleaseEncodingConverter();
    return 0;
}
