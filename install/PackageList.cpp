// setup/installed.pkg: eight "<flag>:" fields in component order, with no line end.
#include "server_config.h"

#include "ReplacementFile.h"
#include "TextFormat.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

std::string packageListPath(const char* serverRoot)
{
    return installer::formatText("%s/setup/installed.pkg", serverRoot != nullptr ? serverRoot : "");
}

// The file's first bytes; the list is one short line, so anything past this is not read.
std::string readStart(const std::string& path)
{
    std::string text;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return text;
    }
    char buffer[512];
    size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = '\0';
    return buffer;
}

}  // namespace

int read_installed_packages(const char* serverRoot, int installed[COMPONENT_COUNT])
{
    for (int i = 0; i < COMPONENT_COUNT; ++i) {
        installed[i] = 0;
    }
    std::string text = readStart(packageListPath(serverRoot));
    const char* at = text.c_str();
    int count = 0;
    while (count < COMPONENT_COUNT) {
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(at, &end, 10);
        if (end == at) {
            break;
        }
        if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
            value = 1;  // still non-zero: installed
        }
        installed[count++] = static_cast<int>(value);
        if (*end != ':') {
            break;
        }
        at = end + 1;
    }
    return count;
}

const char* registerPackage(server_config_s* record, int index)
{
    if (index < 0 || index >= COMPONENT_COUNT) {
        return "Cannot register package";
    }
    record->installed[index] = 1;
    std::string text;
    for (int flag : record->installed) {
        text += installer::formatText("%d:", flag);
    }
    if (installer::replaceFileContents(packageListPath(record->serverRoot), text, 0666) != 0) {
        return "Cannot register package";
    }
    return nullptr;
}
