/*
 * Puts generated text on disk for the installers; the low-level routines report error numbers, and
 * writeInstanceFile turns them into messages. That routine writes the live file, then the backup
 * copy from the same text, then the tree entry. A failure stops the sequence but leaves finished
 * steps in place, so a live file may be new while its copy is old. The writers take the cause from
 * errno, so they clear it before the work starts.
 */
#include "GeneratedFiles.h"

#include "ADM_bkTree.h"
#include "ReplacementFile.h"
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

const mode_t generatedFileMode = 0644;

int errorOr(int fallback)
{
    // Keeps a failure from being returned as 0, which callers read as success, when the failing
    // step left errno unset.
    return errno != 0 ? errno : fallback;
}

}  // namespace

int writeWholeFile(const std::string& path, const std::string& text, mode_t mode)
{
    errno = 0;
    ReplacementFile file(path, mode);
    if (!file.isOpen() || !file.write(text) || !file.commit()) {
        return errorOr(EIO);
    }
    return 0;
}

int createMissingFile(const std::string& path, const std::string& text, mode_t mode)
{
    // O_EXCL fails on anything already there, a dangling link too, so nothing is replaced.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return errno;
    }
    errno = 0;
    bool written = writeAll(fd, text) && fsync(fd) == 0;
    // Saved before close, which may change errno; the value is used only if writing failed.
    int failure = errorOr(EIO);
    // A close error counts only when writing succeeded, so the first cause is the one reported.
    if (close(fd) != 0 && written) {
        written = false;
        failure = errorOr(EIO);
    }
    if (!written) {
        // Without this, the next call would find the partial file and stop with EEXIST.
        unlink(path.c_str());
        return failure;
    }
    return 0;
}

int writeClusterFilter(const std::string& livePath, const std::string& filterProgram)
{
    std::string text = "#\n# Filter specification for receiving cluster file transfer\n#\nFILTER=";
    text += filterProgram;
    text += " %OLDFILE% %NEWFILE%\n";
    return writeWholeFile(livePath + ".clfilter", text, generatedFileMode);
}

const char* cannotWriteTo(const std::string& path, int error, WriteFailureText form)
{
    const char* reason = std::strerror(error);
    if (form == WriteFailureText::FullStop) {
        return formatError("Cannot write to %s (%s).", path.c_str(), reason);
    }
    return formatError("Cannot write to %s (%s)", path.c_str(), reason);
}

const char* writeInstanceFile(const std::string& root, const std::string& instanceDir, const std::string& name,
                              const std::string& text, ADM_bkTree* tree, WriteFailureText form,
                              const char* registerFailure)
{
    std::string live = root + "/" + instanceDir + "/config/" + name;
    if (int error = writeWholeFile(live, text, generatedFileMode)) {
        return cannotWriteTo(live, error, form);
    }

    // The copy holds the bytes just written; it fails as httpconf_copy's copy would.
    std::string copy = root + "/" + instanceDir + "/conf_bk/" + name;
    errno = 0;
    ReplacementFile backup(copy, generatedFileMode);
    if (!backup.isOpen()) {
        return formatError("Cannot open file %s for writing (%s)", copy.c_str(), std::strerror(errorOr(EIO)));
    }
    if (!backup.write(text) || !backup.commit()) {
        return formatError("Error writing to file %s from copy of %s (%s)", copy.c_str(), live.c_str(),
                           std::strerror(errorOr(EIO)));
    }

    // Tree names are relative to the server root: for "/srv", "https-a" and "x.conf" the entry is
    // "https-a/conf_bk/x.conf".
    std::string listed = instanceDir + "/conf_bk/" + name;
    std::string extra = instanceDir + "/config/" + name;
    if (instADM_bk_addFile(tree, nullptr, listed.c_str(), extra.c_str(), nullptr) != 0) {
        return registerFailure;
    }
    return nullptr;
}

int settleDirectory(const std::string& path, bool make, mode_t mode, const passwd* owner)
{
    // EEXIST is no failure here: the tests below decide whether what is there is a folder.
    if (make && mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
        return errno;
    }
    struct stat info;
    // Tested by itself because opening a link with the flags below can give ENOTDIR rather than
    // ELOOP.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int failure = errno;
        // A link put there after the test above.
        if (failure == ENOTDIR && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            failure = ELOOP;
        }
        return failure;
    }
    int failure = 0;
    // mkdir's mode was reduced by the umask, so it is set again here. Working on fd keeps both
    // changes on the folder that was opened, even if the path is replaced meanwhile.
    if (fchmod(fd, mode) != 0 || (owner != nullptr && fchown(fd, owner->pw_uid, owner->pw_gid) != 0)) {
        failure = errno;
    }
    close(fd);
    return failure;
}

}  // namespace installer
