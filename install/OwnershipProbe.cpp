/*
 * Finds out by trial whether an owner change works: it creates an empty temporary file, changes
 * its owner, and deletes it before reporting the outcome.
 */
#include "OwnershipProbe.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace installer {

ProbeResult probeOwnerChange(const char* prefix, uid_t uid, gid_t gid)
{
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') {
        folder = "/tmp";
    }
    std::string pattern = std::string(folder) + "/" + prefix + ".XXXXXX";
    // mkostemp replaces the X characters in place, so it needs a writable copy with a terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return ProbeResult::NotTested;
    }
    bool changed = fchown(fd, uid, gid) == 0;
    close(fd);
    unlink(name.data());
    return changed ? ProbeResult::Allowed : ProbeResult::Refused;
}

}  // namespace installer
