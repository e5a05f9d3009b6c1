// Fuzz target: arbitrary bytes through every detection function, on an exactly sized copy.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "EncodingDetection.h"

// Runs one input through three detectors in turn. Only the id from detect_JCSID is checked,
// against a fixed set; the other calls can fail the run only by crashing or through a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // For empty input data() may be null, with length 0.
    std::vector<unsigned char> buffer(data, data + size);
    int length = static_cast<int>(buffer.size());
    _NLS_AUTO_DETECT_RESULT result{};
    int found = 0;
    NLS_DetectEncodingForBuffer(reinterpret_cast<const char*>(buffer.data()), length, &result,
                                nullptr, &found);
    AutoDetect_JIS(buffer.data(), length, &result);
    for (int preferred : {260, 261, 0}) {
        int id = detect_JCSID(preferred, buffer.data(), length);
        if (id != 0 && id != 1 && id != 260 && id != 261 && id != 515)
            std::abort();
    }
    return 0;
}
