// Fuzz target: any bytes read as a name/value file in each format, written back, read again and
// queried through the list operations.
#include "ADM_piTree.h"
#include "NVPair.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Empty until the first input arrives; after that it holds the one folder whose two files every
// later input overwrites.
std::string folder;

void removeFolder()
{
    // Both files go first because rmdir removes only an empty folder.
    unlink((folder + "/input").c_str());
    unlink((folder + "/output").c_str());
    rmdir(folder.c_str());
}

const std::string& workFolder()
{
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-install-fuzz.XXXXXX";
        // mkdtemp writes the real name over the six X's in place, so the pattern has to be a
        // writable string, and folder is set only once the call has succeeded.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        std::atexit(removeFolder);
    }
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input = workFolder() + "/input";
    std::string output = workFolder() + "/output";
    FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, file);
    }
    std::fclose(file);

    // Every format reads; the one the first byte names also writes (a write is the slow part).
    int writtenFormat = size > 0 ? data[0] % 3 : 0;
    // A first byte of 0x04 gives 4 % 3 = 1: formats 0 and 2 are then only read, and format 1 also
    // goes through the write, the second read and the copy.
    for (int format = 0; format < 3; ++format) {
        ADM_piTree* tree = ADM_pi_init(input.c_str(), format);
        if (format == writtenFormat && ADM_pi_write(tree, output.c_str()) == 0) {
            ADM_piTree* again = ADM_pi_init(output.c_str(), format);
            ADM_piTree* copy = ADM_pi_init(nullptr, format);
            ADM_pi_copy(copy, again);
            ADM_pi_done(again);
            ADM_pi_done(copy);
        }
        ADM_pi_done(tree);
    }

    NVPair pairs(input.c_str());
    for (int i = 0; i < pairs.numName(); ++i) {
        std::string name = pairs.name(i);
        pairs.inList(name.c_str(), "ssjsdb");
        char** items = pairs.getListItems(name.c_str());
        NVPair::freeListItems(items);
    }
    for (int i = 0; i < pairs.numSections(); ++i) {
        // An index that gives no section is skipped; otherwise the section is freed at the end of
        // this block.
        if (std::unique_ptr<NVPair> section = pairs.getSection(i)) {
            section->inList("Components", "SSJSDB");
        }
    }
    return 0;
}
