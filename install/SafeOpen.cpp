/*
 * Opens a file and keeps the descriptor only if it belongs to a regular file. The type is checked
 * with fstat after the open, so it is that of the very file opened.
 */
#include "SafeOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace installer {

int openRegularFile(const std::string& path, int flags, struct stat* info)
{
    // O_NONBLOCK: a pipe planted in the file's place must not stall the open.
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    int failure = 0;
    if (fstat(fd, info) != 0) {
        failure = errno;
    } else if (!S_ISREG(info->st_mode)) {
        failure = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
    } else {
        int status = fcntl(fd, F_GETFL);
        if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            failure = errno;
        }
    }
    // close may change errno, so the cause is held in failure and put back.
    if (failure != 0) {
        close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

}  // namespace installer
