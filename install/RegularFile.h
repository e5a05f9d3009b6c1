// Opening a file that the installer reads, or appends to in place, without being led elsewhere:
// a symbolic link at the path is never followed, anything but a regular file (a device, a pipe,
// a folder) is refused at once, without blocking, and the descriptor is closed on exec, so no
// program the installer starts inherits it. Use these for every file under the server root that
// is opened in place (logs, lists, configuration files read before they are replaced).
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace installer {

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...; O_NOFOLLOW and
// O_CLOEXEC are always added) and, for a file it creates, `mode` less the umask. Returns the
// descriptor, or -1 with errno set: ENOENT when nothing is there (and O_CREAT was not given),
// ELOOP for a symbolic link, EISDIR for a folder, EINVAL for any other file that is not regular.
// Something already at the path that is not a regular file is refused before it is opened, so a
// device is not opened at all; one swapped in between is opened without blocking and refused.
// When `info` is given it receives the opened file's status.
int openRegularFile(const std::string& path, int flags, mode_t mode = 0666, struct stat* info = nullptr);

// Reads up to `limit` bytes of the regular file at `path` (opened as openRegularFile does) into
// `contents`. Returns 0, or -1 with errno set as openRegularFile sets it, or as the read failed;
// `contents` is then empty.
int readRegularFile(const std::string& path, std::string* contents, size_t limit = static_cast<size_t>(-1));

}  // namespace installer
