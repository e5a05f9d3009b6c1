/*
 * Opens a file only if it is a regular one, and reads such a file into a string. The type is
 * checked by path before the open and again on the descriptor after it, because the path may name
 * something else by then. Errors are reported through errno, so cleanup must not disturb it.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

int refusal(mode_t type)
{
    if (S_ISLNK(type)) {
        return ELOOP;
    }
    return S_ISDIR(type) ? EISDIR : EINVAL;
}

void closeKeepingErrno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

}  // namespace

int openRegularFile(const std::string& path, int flags, mode_t mode, struct stat* opened)
{
    struct stat own;
    struct stat& info = opened != nullptr ? *opened : own;
    // A failed lstat does not end the call: with O_CREAT the file may not exist yet, and open
    // reports other errors itself.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = refusal(info.st_mode);
        return -1;
    }
    // Non-blocking, so that a pipe put in place meanwhile is refused instead of waited on.
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        return -1;
    }
    if (fstat(fd, &info) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        errno = refusal(info.st_mode);
        return -1;
    }
    // Non-blocking mode was needed only for the open, so it is removed unless the caller asked for
    // it.
    if ((flags & O_NONBLOCK) == 0) {
        int status = fcntl(fd, F_GETFL);
        if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            closeKeepingErrno(fd);
            return -1;
        }
    }
    return fd;
}

int readRegularFile(const std::string& path, std::string* contents, size_t limit)
{
    contents->clear();
    int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    char buffer[4096];
    while (contents->size() < limit) {
        // Keeps the total within the limit: with 5000, a full first read of 4096 leaves at most
        // 904 to ask for.
        size_t want = limit - contents->size() < sizeof buffer ? limit - contents->size() : sizeof buffer;
        ssize_t got = read(fd, buffer, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            contents->clear();
            closeKeepingErrno(fd);
            return -1;
        }
        if (got == 0) {
            break;
        }
        contents->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return 0;
}

}  // namespace installer
