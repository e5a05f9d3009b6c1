// copy_file, httpconf_copy and the group-copy placeholders.
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class CopyFailure { None, OpenSource, NotRegular, OpenTarget, Read, Write };

// Closes the file on every return path and keeps errno, which httpconf_copy reads afterwards for
// its message.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) {
            int saved = errno;
            close(fd);
            errno = saved;
        }
    }
};

CopyFailure copyRegularFile(const char* source, const char* target, mode_t mode)
{
    // Applies to the whole process and stays set after the copy; a new target asked for with 0666
    // gets 0644.
    umask(022);
    Descriptor in;
    in.fd = open(source, O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        return CopyFailure::OpenSource;
    }
    struct stat info;
    // Tested on the open descriptor, so the answer is about the very file that will be read.
    if (fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return CopyFailure::NotRegular;
    }
    Descriptor out;
    // Opened without O_TRUNC because the contents must survive until the same-file test below. The
    // mode counts only when the file is created.
    out.fd = open(target, O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (out.fd < 0) {
        return CopyFailure::OpenTarget;
    }
    // Truncating a target that is the source itself (the same path, a link) would lose it.
    struct stat targetInfo;
    if (fstat(out.fd, &targetInfo) != 0) {
        return CopyFailure::OpenTarget;
    }
    if (targetInfo.st_dev == info.st_dev && targetInfo.st_ino == info.st_ino) {
        return CopyFailure::None;
    }
    // Only a regular file is emptied; a target such as /dev/null is written as it is.
    if (S_ISREG(targetInfo.st_mode) && ftruncate(out.fd, 0) != 0) {
        return CopyFailure::OpenTarget;
    }
    char block[4096];
    // The size at opening limits the copy, so bytes appended meanwhile are left out. A 10000-byte
    // file goes in blocks of 4096, 4096 and 1808.
    off_t left = info.st_size;
    while (left > 0) {
        size_t want = left < static_cast<off_t>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
        ssize_t got = read(in.fd, block, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return CopyFailure::Read;
        }
        if (got == 0) {
            break;  // the source shrank while it was copied
        }
        ssize_t put = write(out.fd, block, static_cast<size_t>(got));
        if (put != got) {
            // A short write sets no errno, so one is supplied for the message.
            if (put >= 0) {
                errno = ENOSPC;
            }
            return CopyFailure::Write;
        }
        left -= got;
    }
    // Closed by hand because close can report a late write error. Clearing out.fd first keeps the
    // destructor from closing the number again.
    int fd = out.fd;
    out.fd = -1;
    if (close(fd) != 0) {
        return CopyFailure::Write;
    }
    return CopyFailure::None;
}

}  // namespace

int copy_file(const char* source, const char* target, mode_t mode)
{
    switch (copyRegularFile(source, target, mode)) {
    // A source that isn't a regular file counts as success here, while httpconf_copy reports it.
    case CopyFailure::None:
    case CopyFailure::NotRegular:
        return 0;
    default:
        return -1;
    }
}

const char* httpconf_copy(const char* source, const char* target, mode_t mode)
{
    CopyFailure failure = copyRegularFile(source, target, mode);
    // Taken before formatError runs, whose work could change errno.
    const char* reason = std::strerror(errno);
    switch (failure) {
    case CopyFailure::None:
        return nullptr;
    case CopyFailure::OpenSource:
        return formatError("Cannot open %s for reading (%s)", source, reason);
    case CopyFailure::NotRegular:
        return formatError("%s is not a regular file", source);
    case CopyFailure::OpenTarget:
        return formatError("Cannot open file %s for writing (%s)", target, reason);
    case CopyFailure::Read:
        return formatError("Cannot read from file %s (%s)", source, reason);
    case CopyFailure::Write:
        return formatError("Error writing to file %s from copy of %s (%s)", target, source, reason);
    }
    return nullptr;
}

int copy_group_files(const char*, const char*, const char*)
{
    return 0;
}

int copy_group_bins(const char*, const char*, const char*)
{
    return 0;
}

int copy_group_files_using_mode(const char*, const char*, const char*, mode_t)
{
    return 0;
}
