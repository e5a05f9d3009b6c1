/*
 * Copies a file in two stages: the constructor reads the source block by block into a new file,
 * and commit() puts that in the target's place. The first failure is kept as an error number with
 * its step, and commit() then returns it without renaming.
 */
#include "StagedCopy.h"

#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace installer {

namespace {

// Closes the source on each return path and keeps errno as it was.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) {
            int saved = errno;
            close(fd);
            errno = saved;
        }
    }
};

}  // namespace

// A failure must not return 0, which means success, so the fallback stands in when errno is not
// set.
int StagedCopy::failAt(Step step, int fallback)
{
    failedStep_ = step;
    return errno != 0 ? errno : fallback;
}

StagedCopy::StagedCopy(const std::string& source, const std::string& target, mode_t newMode)
{
    error_ = copyInto(source, target, newMode);
}

int StagedCopy::copyInto(const std::string& source, const std::string& target, mode_t newMode)
{
    errno = 0;
    Descriptor in{openRegularFile(source, O_RDONLY, 0666, &sourceInfo_)};
    if (in.fd < 0) {
        return failAt(Step::OpenSource, EIO);
    }
    // 0644 asked for a source of 0600 gives 0600; 07777 drops the file type bits.
    file_ = std::make_unique<ReplacementFile>(target, newMode & sourceInfo_.st_mode & 07777);
    if (!file_->isOpen()) {
        return failAt(Step::CreateTarget, EIO);
    }
    char block[8192];
    for (;;) {
        ssize_t got = read(in.fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failAt(Step::Read, EIO);
        }
        if (got == 0) {
            return 0;
        }
        // Clears what earlier calls left, so a failed write does not report an old error.
        errno = 0;
        if (!file_->write(std::string(block, static_cast<size_t>(got)))) {
            return failAt(Step::Write, EIO);
        }
    }
}

int StagedCopy::commit()
{
    if (error_ != 0) {
        return error_;
    }
    errno = 0;
    if (!file_->commit()) {
        error_ = failAt(Step::Write, EIO);
    }
    return error_;
}

}  // namespace installer
