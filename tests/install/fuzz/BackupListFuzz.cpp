// Fuzz target: any bytes read as backups.conf; a list that is read is written back, and the
// text written reads again into the same list.
#include "ADM_bkTree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string folder;

void removeFolder()
{
    unlink((folder + "/backups.conf").c_str());
    rmdir(folder.c_str());
}

const std::string& workFolder()
{
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-backups-fuzz.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        std::atexit(removeFolder);
    }
    return folder;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens the list, marks it changed without touching any copy and closes it, which writes it.
bool rewrite(const std::string& list)
{
    ADM_bkTree* tree = instADM_bk_initTree(folder.c_str(), list.c_str(), 0);
    if (tree == nullptr) {
        return false;
    }
    instADM_bk_setQuota(tree, tree->diskQuota);
    return instADM_bk_done(tree) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string list = workFolder() + "/backups.conf";
    FILE* file = std::fopen(list.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    if (size > 0) {
        std::fwrite(data, 1, size, file);
    }
    std::fclose(file);

    if (!rewrite(list)) {
        return 0;
    }
    std::string written = contents(list);
    if (!rewrite(list) || contents(list) != written) {
        std::abort();
    }
    return 0;
}
