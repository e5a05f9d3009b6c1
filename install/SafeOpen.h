// Opening a file that must be a regular file, never through a symbolic link at its last
// component, with close-on-exec.
#pragma once

#include <string>
#include <sys/stat.h>

namespace installer {

// open(2) of `path` with `flags` (O_RDONLY or O_RDWR) and O_NOFOLLOW | O_CLOEXEC; `*info` gets
// the file's status. -1 with errno set when it cannot be opened (ELOOP for a link) or is not a
// regular file (EINVAL; EISDIR for a directory).
int openRegularFile(const std::string& path, int flags, struct stat* info);

}  // namespace installer
