// force_useLdap: rewrites the product's setup file through a fresh file beside it, never through
// a fixed temporary name.
#include "httpconf.h"

#include "ReplacementFile.h"
#include "TextFormat.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Each line containing "UseLdap" anywhere is replaced whole, so "UseLdap=FALSE" becomes
// "UseLdap=TRUE". A file without such a line gets none added.
void force_useLdap(const char* root)
{
    std::string path = installer::formatText("%s/setup/Brevenor/Brevenor.inf", root);
    FILE* in = std::fopen(path.c_str(), "re");
    if (in == nullptr) {
        printWarning("Cannot locate %s\n", path.c_str());
        return;
    }
    installer::ReplacementFile out(path, 0644);
    if (!out.isOpen()) {
        printWarning("Cannot open %s for writing.\n", out.temporaryPath().c_str());
        std::fclose(in);
        return;
    }
    std::string text;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    // getline keeps the line end, so other lines are copied byte for byte.
    while ((length = getline(&buffer, &capacity, in)) >= 0) {
        std::string line(buffer, static_cast<size_t>(length));
        text += line.find("UseLdap") != std::string::npos ? std::string("UseLdap=TRUE\n") : line;
    }
    std::free(buffer);
    // getline returns -1 at the end and on an error alike. Without this test, taken before fclose,
    // a partly read file would replace the complete one.
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed || !out.write(text) || !out.commit()) {
        printWarning("Cannot open %s for writing.\n", path.c_str());
    }
}
