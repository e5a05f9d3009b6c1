// setup/installed.pkg: eight "<flag>:" fields in component order, with no line end.
#include "server_config.h"

#include "RegularFile.h"
#include "ReplacementFile.h"
#include "TextFormat.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const cannotRegister = "Cannot register package";

std::string setupFolder(const char* serverRoot)
{
    return installer::formatText("%s/setup", serverRoot != nullptr ? serverRoot : "");
}

std::string packageListPath(const char* serverRoot)
{
    return setupFolder(serverRoot) + "/installed.pkg";
}

int parseFlags(const std::string& text, int installed[COMPONENT_COUNT])
{
    for (int i = 0; i < COMPONENT_COUNT; ++i) {
        installed[i] = 0;
    }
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

// The list is one short line, so anything past this is not read. Only a regular file is read: a
// link, a device or a pipe in its place (a pipe would block for ever) counts as no list. Returns
// the number of flags read, or -1 (every flag 0) when something other than a regular file is
// there or it cannot be read; no list at all reads as no flags.
int readList(const char* serverRoot, int installed[COMPONENT_COUNT])
{
    std::string text;
    if (installer::readRegularFile(packageListPath(serverRoot), &text, 511) != 0 && errno != ENOENT) {
        parseFlags("", installed);
        return -1;
    }
    return parseFlags(text, installed);
}

// Held from reading the list to renaming its replacement over it, so that installers running at
// once each add their flag to what the others wrote. The lock is on the setup folder, not on the
// list: the rename puts a new file in the list's place, and a lock on the old one would no longer
// exclude anybody, while the folder stays the same. flock needs no write access and ends with the
// process.
class SetupFolderLock {
public:
    explicit SetupFolderLock(const std::string& folder)
        : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
            }
        }
    }
    ~SetupFolderLock()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    SetupFolderLock(const SetupFolderLock&) = delete;
    SetupFolderLock& operator=(const SetupFolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

int read_installed_packages(const char* serverRoot, int installed[COMPONENT_COUNT])
{
    int count = readList(serverRoot, installed);
    return count < 0 ? 0 : count;
}

const char* registerPackage(server_config_s* record, int index)
{
    if (index < 0 || index >= COMPONENT_COUNT) {
        return cannotRegister;
    }
    record->installed[index] = 1;
    SetupFolderLock lock(setupFolder(record->serverRoot));
    if (!lock.held()) {
        return cannotRegister;
    }
    // What other installers registered since the record was filled is kept.
    int current[COMPONENT_COUNT];
    if (readList(record->serverRoot, current) < 0) {
        return cannotRegister;
    }
    std::string text;
    for (int i = 0; i < COMPONENT_COUNT; ++i) {
        if (record->installed[i] == 0) {
            record->installed[i] = current[i];
        }
        text += installer::formatText("%d:", record->installed[i]);
    }
    installer::ReplacementFile list(packageListPath(record->serverRoot), 0666);
    if (!list.isOpen() || !list.write(text) || !list.commit()) {
        return cannotRegister;
    }
    return nullptr;
}
