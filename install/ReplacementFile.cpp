/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target.
 * The constructor creates that file and gives it a mode and owner, write and the setters work on
 * its descriptor, and commit syncs, closes and renames it. A failed write or setter marks the
 * object as failed, and commit then refuses. replaceFileContents runs this sequence, but sends
 * devices and pipes to writeInPlace.
 */
#include "ReplacementFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace installer {

namespace {

// The temporary file must share the target's folder because rename cannot cross file systems.
// "/etc/a.conf" gives "/etc", "a.conf" gives "." and "/a.conf" gives "/".
std::string folderOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask()
{
    // The mask can only be read by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns zero sets no errno, so one is supplied for the caller.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

ReplacementFile::ReplacementFile(const std::string& target, mode_t newMode) : target_(target)
{
    // For "/etc/a.conf" this is "/etc/.a.conf.XXXXXX"; mkostemp fills in the last six characters,
    // which is why it gets a writable copy.
    std::string pattern = folderOf(target) + "/." + baseOf(target) + ".XXXXXX";
    temporaryPath_ = pattern;
    // A file this process could not open for writing is not replaced behind its back.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) {
        return;
    }
    // Renaming over a device, a pipe or a folder would put a plain file in its place.
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return;
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    temporaryPath_ = name.data();
    created_ = true;

    struct stat old;
    bool keepOld = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // mkostemp creates the file with mode 0600, so the mode is set explicitly. For a new target,
    // 0666 under a umask of 022 becomes 0644.
    mode_t mode = keepOld ? (old.st_mode & 07777) : (newMode & ~currentUmask());
    // The owner is changed before the mode because a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (keepOld && geteuid() == 0) {
        if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
            failed_ = true;
        }
    }
    if (fchmod(fd_, mode) != 0) {
        failed_ = true;
    }
}

ReplacementFile::~ReplacementFile()
{
    if (fd_ >= 0) {
        close(fd_);
    }
    // created_ keeps the bare pattern from being unlinked, and errno is kept so that the caller
    // still sees why the replacement failed.
    if (!committed_ && created_) {
        int saved = errno;
        unlink(temporaryPath_.c_str());
        errno = saved;
    }
}

bool ReplacementFile::write(const std::string& bytes)
{
    if (fd_ < 0 || failed_) {
        return false;
    }
    if (!writeAll(fd_, bytes)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ReplacementFile::setMode(mode_t mode)
{
    if (fd_ < 0 || failed_) {
        return false;
    }
    if (fchmod(fd_, mode) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ReplacementFile::setOwner(uid_t uid, gid_t gid)
{
    if (fd_ < 0 || failed_) {
        return false;
    }
    if (fchown(fd_, uid, gid) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (fd_ < 0 || failed_) {
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on incomplete contents.
    bool ok = fsync(fd_) == 0;
    int closed = close(fd_);
    // Cleared whatever close returned, so the destructor does not close the number again and later
    // calls are refused.
    fd_ = -1;
    if (!ok || closed != 0) {
        return false;
    }
    if (rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        return false;
    }
    committed_ = true;
    return true;
}

namespace {

// Writes into something that is not a plain file (a device such as /dev/stdout, a pipe) as it
// stands. A pipe that nobody reads fails at once instead of waiting for a reader.
int writeInPlace(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Blocking mode is restored before writing, since writeAll would treat a full pipe's EAGAIN as
    // a failure.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !writeAll(fd, bytes)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return close(fd) == 0 ? 0 : -1;
}

}  // namespace

int replaceFileContents(const std::string& path, const std::string& bytes, mode_t newMode)
{
    struct stat existing;
    // Folders are left to ReplacementFile, which refuses them with EISDIR.
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        return writeInPlace(path, bytes);
    }
    ReplacementFile file(path, newMode);
    if (!file.isOpen() || !file.write(bytes) || !file.commit()) {
        return -1;
    }
    return 0;
}

}  // namespace installer
