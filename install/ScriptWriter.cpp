// gen_script.
#include "httpconf.h"

#include "ReplacementFile.h"
#include "TextFormat.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Builds the whole file in memory first, a "#!/bin/sh" line, a blank line and then the formatted
// text. Returns null on success, else formatError's message.
const char* gen_script(const char* directory, const char* name, const char* format, ...)
{
    std::string path = installer::formatText("%s/%s", directory, name);
    va_list args;
    va_start(args, format);
    std::string body = "#!/bin/sh\n\n" + installer::vformatText(format, args);
    va_end(args);

    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0755);
    if (fd < 0) {
        return formatError("Could not write to %s (%s).", path.c_str(), std::strerror(errno));
    }
    // The mode given to open is cut by the umask and ignored for a file that exists, so fchmod
    // sets it exactly.
    bool ok = installer::writeAll(fd, body) && fchmod(fd, 0755) == 0;
    int failure = errno;
    // close can report a late write error. It counts only when nothing failed before, which keeps
    // the first failure's errno.
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        return formatError("Could not write to %s (%s).", path.c_str(), std::strerror(failure));
    }
    return nullptr;
}
