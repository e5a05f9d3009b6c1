// Fuzz target: arbitrary bytes as a registry file (records of five and of two words).
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "RegistryFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int words : {5, 2}) {
        std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (!file)
            return 0;
        char fields[5][64];
        char* const pointers[] = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        while (nls::readRegistryRecord(file, words, pointers)) {
            for (int i = 0; i < words; ++i) {
                if (std::strlen(fields[i]) > nls::kMaxRegistryWordLength)
                    __builtin_trap();
            }
        }
        std::fclose(file);
    }
    return 0;
}
