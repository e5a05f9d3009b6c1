// Rewrites a file whole without ever leaving it half written: the new contents go to a fresh
// file beside the old one, which is renamed over it only once everything was written.
#pragma once

#include <string>
#include <sys/types.h>

namespace installer {

// Writes all of `bytes` to the descriptor, going on after interruptions and short writes.
// Returns false (errno set) when they could not all be written.
bool writeAll(int fd, const std::string& bytes);

class ReplacementFile {
public:
    // Creates the new file (mkostemp, close-on-exec, in the target's own folder) for `target`.
    // When the target already exists, the new file takes its mode and, when run as root, its
    // owner; otherwise it gets `newMode` less the process umask. A target that exists but that this process may
    // not write, or that is not a regular file, is refused. isOpen() tells whether that worked;
    // errno is set when it did not.
    ReplacementFile(const std::string& target, mode_t newMode);

    // Removes the new file unless commit() succeeded.
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // The path of the new file while it is being written (its pattern when it could not be
    // made).
    const std::string& temporaryPath() const { return temporaryPath_; }

    // Appends bytes; returns false (errno set) when they could not all be written.
    bool write(const std::string& bytes);

    // Gives the new file exactly `mode` (the umask does not apply), whatever the old file had;
    // false (errno set) when that failed, and commit() then fails too.
    bool setMode(mode_t mode);

    // Gives the new file to uid and gid; false (errno set) when that failed, and commit() then
    // fails too.
    bool setOwner(uid_t uid, gid_t gid);

    // Flushes and closes the new file and renames it over the target. Returns false (errno set)
    // when any step failed; the target is then untouched and the new file removed.
    bool commit();

private:
    std::string target_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool created_ = false;
    bool failed_ = false;
    bool committed_ = false;
};

// Writes `bytes` as the whole new contents of `path` through a ReplacementFile. A path that
// names a device or a pipe (such as /dev/stdout) is written into as it stands instead (a pipe
// without a reader is a failure, not a wait). Returns
// 0, or -1 with errno set; on failure an old regular file is untouched.
int replaceFileContents(const std::string& path, const std::string& bytes, mode_t newMode);

}  // namespace installer
