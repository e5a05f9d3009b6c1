// The changes to a backup tree: files put under backup, new copies and tags, expiry, restoring
// and committing.
#include "ADM_bkTree.h"

#include "BackupTreeSupport.h"
#include "StagedCopy.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using installer::StagedCopy;
using installer::backupCopyPath;
using installer::countChange;
using installer::underServerRoot;

namespace {

// Copies and restored files are made as fopen "w" makes files; committed files with 0644.
const mode_t copyMode = 0666;
const mode_t committedMode = 0644;

bool holdsAny(const char* text, const char* characters)
{
    return text != nullptr && std::strpbrk(text, characters) != nullptr;
}

// A comment is stored on the tag's one line: line ends inside it become blanks.
std::string commentLine(const char* comment)
{
    // A null comment becomes the empty text. Characters are replaced one for one, so "\r\n" gives
    // two blanks.
    std::string text = comment != nullptr ? comment : "";
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Records every file at its present version, so versions must be raised before the call: files at
// versions 3 and 1 give the items (0, 3) and (1, 1). New tags go to the end, which keeps the
// oldest in front. It does not count a change; that is left to the caller.
void addTag(ADM_bkTree* tree, long time, const char* comment)
{
    ADM_bkTag tag;
    tag.time = time;
    for (size_t i = 0; i < tree->files.size(); ++i) {
        tag.items.push_back(ADM_bkTagItem{static_cast<int>(i), tree->files[i].version});
    }
    tag.comment = commentLine(comment);
    tree->tags.push_back(std::move(tag));
}

// Removes the copies named by the tags just dropped that neither a remaining tag nor a file's
// newest version names.
void removeUnnamedCopies(ADM_bkTree* tree, const std::vector<ADM_bkTag>& dropped)
{
    std::set<std::pair<int, int>> kept;
    for (const ADM_bkTag& tag : tree->tags) {
        for (const ADM_bkTagItem& item : tag.items) {
            kept.insert({item.file, item.version});
        }
    }
    // A file's newest version stays even if no tag names it, because the file entry itself still
    // refers to that copy.
    for (size_t i = 0; i < tree->files.size(); ++i) {
        kept.insert({static_cast<int>(i), tree->files[i].version});
    }
    for (const ADM_bkTag& tag : dropped) {
        for (const ADM_bkTagItem& item : tag.items) {
            // insert succeeds only for a pair not seen before, so a copy named by several dropped
            // tags is removed once.
            if (kept.insert({item.file, item.version}).second) {
                unlink(backupCopyPath(*tree, item.file, item.version).c_str());
            }
        }
    }
}

// Takes tags from the front, where the oldest are. The count must not exceed the number of tags.
void dropOldestTags(ADM_bkTree* tree, size_t count)
{
    std::vector<ADM_bkTag> dropped(std::make_move_iterator(tree->tags.begin()),
                                   std::make_move_iterator(tree->tags.begin() + static_cast<long>(count)));
    // The tags must be gone from the tree before the copies are sorted out, as removeUnnamedCopies
    // takes all tags still in it as reasons to keep a copy.
    tree->tags.erase(tree->tags.begin(), tree->tags.begin() + static_cast<long>(count));
    removeUnnamedCopies(tree, dropped);
    countChange(tree);
}

// Kilobytes taken by the copies the tags name, each counted once, in whole blocks.
long diskUsage(const ADM_bkTree& tree)
{
    // The version last counted for each file; 0 means none yet, as versions begin at 1. This is
    // enough to count a copy once because versions only rise from tag to tag, so equal ones follow
    // each other.
    std::vector<int> lastCounted(tree.files.size(), 0);
    long long bytes = 0;
    for (const ADM_bkTag& tag : tree.tags) {
        for (const ADM_bkTagItem& item : tag.items) {
            int& last = lastCounted[static_cast<size_t>(item.file)];
            if (item.version == last) {
                continue;
            }
            last = item.version;
            struct stat info;
            // A copy that is missing adds nothing to the sum.
            if (lstat(backupCopyPath(tree, item.file, item.version).c_str(), &info) != 0) {
                continue;
            }
            long long block = info.st_blksize > 0 ? info.st_blksize : 1;
            // Rounds up to whole blocks: 5000 bytes with a block of 4096 count as 8192, which the
            // return value turns into 8 kilobytes.
            bytes += (static_cast<long long>(info.st_size) + block - 1) / block * block;
        }
    }
    return static_cast<long>((bytes + 1023) / 1024);
}

// Commits every staged copy in turn; the first failure is returned.
int commitAll(std::vector<std::unique_ptr<StagedCopy>>& copies)
{
    // Copies committed before the failure stay in place; undoing them is up to the caller.
    for (auto& copy : copies) {
        if (int failure = copy->commit()) {
            return failure;
        }
    }
    return 0;
}

}  // namespace

// Compares names exactly and returns the index, or -1 when there is no such file or an argument is
// null.
int instADM_bk_findFile(const ADM_bkTree* tree, const char* name)
{
    if (tree == nullptr || name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < tree->files.size(); ++i) {
        if (tree->files[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Puts a file under backup: picks a free name, makes copy number 1, and only then adds the file
// and a tag to the tree, so a failed copy leaves the tree unchanged. Returns 0 or an error number.
int instADM_bk_addFile(ADM_bkTree* tree, const char* name, const char* path, const char* extra,
                       const char* comment)
{
    if (tree == nullptr || path == nullptr) {
        return EINVAL;
    }
    // A count of 0 marks a tree that was opened read-only.
    if (tree->changeCount == 0) {
        return EACCES;
    }
    // Fields of the list are separated by ':' and entries by line ends.
    if (*path == '\0' || holdsAny(path, ":\n\r") || holdsAny(extra, ":\n\r")) {
        return EINVAL;
    }
    std::string fullPath = underServerRoot(tree->serverRoot, path);
    struct stat info;
    if (stat(fullPath.c_str(), &info) != 0) {
        return errno;
    }
    std::string base = name != nullptr ? name : path;
    // Only a name taken from the path is cut to its last part: "https-a/config/obj.conf" gives
    // "obj.conf". A given name that holds "/" is refused below.
    if (name == nullptr && base.rfind('/') != std::string::npos) {
        base.erase(0, base.rfind('/') + 1);
    }
    for (char& c : base) {
        if (c == ':') {
            c = '_';
        }
    }
    if (base.empty() || base.find_first_of("/\n\r") != std::string::npos) {
        return EINVAL;
    }
    std::string candidate = base;
    // Tries "obj.conf", then "obj.conf.1", "obj.conf.2" and so on until a name is free.
    for (int suffix = 1;; ++suffix) {
        int present = instADM_bk_findFile(tree, candidate.c_str());
        if (present < 0) {
            break;
        }
        // The same path is already under backup, so the call succeeds without a new copy or tag.
        if (tree->files[static_cast<size_t>(present)].path == path) {
            return 0;
        }
        candidate = installer::formatText("%s.%d", base.c_str(), suffix);
    }

    ADM_bkFile file{candidate, path, fullPath, 1, 0, extra != nullptr, extra != nullptr ? extra : ""};
    // Built by hand because backupCopyPath needs an index, which the file does not have until it
    // is in the tree.
    std::string copyPath = installer::formatText("%s/%s.1", tree->backupDir.c_str(), candidate.c_str());
    StagedCopy copy(fullPath, copyPath, copyMode);
    if (int failure = copy.commit()) {
        return failure;
    }
    struct stat copied;
    if (lstat(copyPath.c_str(), &copied) != 0) {
        return errno;
    }
    // The file's time is that of the source, while the tag below takes the time of the copy.
    file.modified = static_cast<long>(copy.sourceInfo().st_mtime);
    tree->files.push_back(std::move(file));
    countChange(tree);
    addTag(tree, static_cast<long>(copied.st_mtime), comment);
    return 0;
}

// Works in stages so that the versions in the tree and the copies on disk agree: all copies are
// staged, then all committed, and only then are versions raised and a tag added. For a read-only
// tree it makes no copies and only checks that each file exists.
int instADM_bk_doBackups(ADM_bkTree* tree, const char* comment)
{
    if (tree == nullptr) {
        return EINVAL;
    }
    bool writable = tree->changeCount > 0;
    std::vector<std::unique_ptr<StagedCopy>> copies;
    for (size_t i = 0; i < tree->files.size(); ++i) {
        const ADM_bkFile& file = tree->files[i];
        if (!writable) {
            struct stat info;
            if (stat(file.fullPath.c_str(), &info) != 0) {
                return errno;
            }
            continue;
        }
        // The next version number would not fit an int.
        if (file.version == INT_MAX) {
            return EOVERFLOW;
        }
        // In a writable tree each file gets one copy, so copies[i] belongs to files[i]; the loops
        // below depend on it.
        copies.push_back(std::make_unique<StagedCopy>(file.fullPath,
                                                      backupCopyPath(*tree, static_cast<int>(i), file.version + 1),
                                                      copyMode));
        // A staging error ends the work before any copy has been committed.
        if (int failure = copies.back()->error()) {
            return failure;
        }
    }
    if (int failure = commitAll(copies)) {
        // Some copies may already be in place. The versions are not raised yet, so version + 1
        // still names the new copies, and unlinking one that was never committed does no harm.
        for (size_t i = 0; i < copies.size(); ++i) {
            unlink(backupCopyPath(*tree, static_cast<int>(i), tree->files[i].version + 1).c_str());
        }
        return failure;
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        ++tree->files[i].version;
        tree->files[i].modified = static_cast<long>(copies[i]->sourceInfo().st_mtime);
        countChange(tree);
    }
    // Comes after the versions are raised, so that the tag names the new copies.
    if (!tree->files.empty()) {
        addTag(tree, static_cast<long>(time(nullptr)), comment);
    }
    // Runs last so that the new tag and its copies count towards the limits.
    instADM_bk_expire(tree);
    return 0;
}

// Returns -1 when the list cannot be loaded, otherwise 0 or an error number.
int instADM_bk_makeBackups(const char* listPath, const char* serverRoot, const char* comment)
{
    ADM_bkTree* tree = instADM_bk_initTree(serverRoot, listPath, 0);
    if (tree == nullptr) {
        return -1;
    }
    int failure = instADM_bk_doBackups(tree, comment);
    // Called even after a failed backup, because it also frees the tree. The backup's own error is
    // the one reported first.
    int closed = instADM_bk_done(tree);
    return failure != 0 ? failure : closed;
}

// Puts a numbered copy back over the live file. The tree is not changed, so the file's current
// version number stays as it was.
int instADM_bk_restoreFile(ADM_bkTree* tree, int index, int version)
{
    if (tree == nullptr || index < 0 || static_cast<size_t>(index) >= tree->files.size() || version < 1) {
        return EINVAL;
    }
    StagedCopy copy(backupCopyPath(*tree, index, version), tree->files[static_cast<size_t>(index)].fullPath,
                    copyMode);
    return copy.commit();
}

int instADM_bk_restoreToTime(ADM_bkTree* tree, long time, ADM_bkRestoreCallback failure,
                             ADM_bkRestoreCallback success, void* userData)
{
    // With no tags, or with all of them older than the given time, nothing is restored and the
    // result is 0.
    if (tree == nullptr || tree->tags.empty() || tree->tags.back().time < time) {
        return 0;
    }
    size_t chosen = 0;
    for (size_t i = tree->tags.size() - 1; i-- > 1;) {
        if (tree->tags[i].time == time) {
            chosen = i;
            break;
        }
        if (tree->tags[i].time < time) {
            chosen = i - 1;
            break;
        }
    }
    // One failure does not stop the others: every item is tried, and the result is 1 if at least
    // one failed.
    int failed = 0;
    // A copy: a callback may look at the tree.
    std::vector<ADM_bkTagItem> items = tree->tags[chosen].items;
    for (const ADM_bkTagItem& item : items) {
        if (instADM_bk_restoreFile(tree, item.file, item.version) != 0) {
            failed = 1;
            if (failure != nullptr) {
                failure(userData, tree, item.file, item.version);
            }
        } else if (success != nullptr) {
            success(userData, tree, item.file, item.version);
        }
    }
    return failed;
}

// Applies the quota first and the tag maximum second, and at least one tag is left by both. A
// read-only tree is returned untouched, so its copies stay on disk. The result is the same tree
// that was passed in.
ADM_bkTree* instADM_bk_expire(ADM_bkTree* tree)
{
    if (tree == nullptr || tree->changeCount == 0) {
        return tree;
    }
    if (tree->diskQuota > 0) {
        // Usage is measured again after each tag, as dropping one may free nothing while its
        // copies are still named by later tags.
        while (tree->tags.size() > 1 && diskUsage(*tree) > tree->diskQuota) {
            dropOldestTags(tree, 1);
        }
    }
    // With 12 tags and a maximum of 10, the two oldest go. A maximum of 0 sets no limit.
    if (tree->maxTags > 0 && static_cast<size_t>(tree->maxTags) < tree->tags.size()) {
        dropOldestTags(tree, tree->tags.size() - static_cast<size_t>(tree->maxTags));
    }
    return tree;
}

// A quota of 0 turns the limit off, and a negative one is ignored. Nothing is removed until
// instADM_bk_expire next runs.
ADM_bkTree* instADM_bk_setQuota(ADM_bkTree* tree, long kilobytes)
{
    if (tree != nullptr && kilobytes >= 0) {
        tree->diskQuota = kilobytes;
        countChange(tree);
    }
    return tree;
}

// Follows the same rules as the quota: 0 for no limit, negative values ignored, effect at the next
// expiry.
ADM_bkTree* instADM_bk_setMaxTags(ADM_bkTree* tree, int count)
{
    if (tree != nullptr && count >= 0) {
        tree->maxTags = count;
        countChange(tree);
    }
    return tree;
}

// Copies each live file that has an extra path to that place. Everything is staged before the
// first commit, so a file that cannot be read stops the work with no target replaced. Returns 0,
// or -1 for any failure.
int instADM_commitBackups(ADM_bkTree* tree)
{
    if (tree == nullptr) {
        return -1;
    }
    std::vector<std::unique_ptr<StagedCopy>> copies;
    // Pointers into the tree's files, which stay valid because the files are not added to or
    // removed here.
    std::vector<const ADM_bkFile*> committed;
    for (const ADM_bkFile& file : tree->files) {
        if (!file.hasExtraPath) {
            continue;
        }
        copies.push_back(std::make_unique<StagedCopy>(file.fullPath, underServerRoot(tree->serverRoot, file.extraPath),
                                                      committedMode));
        if (copies.back()->error() != 0) {
            return -1;
        }
        committed.push_back(&file);
    }
    if (commitAll(copies) != 0) {
        return -1;
    }
    for (const ADM_bkFile* file : committed) {
        // Gives the committed file the modification time recorded in the list, in whole seconds.
        // This has to follow the commit, since only then is the new file at that path.
        // AT_SYMLINK_NOFOLLOW keeps the change from reaching through a link.
        struct timespec times[2] = {{file->modified, 0}, {file->modified, 0}};
        if (utimensat(AT_FDCWD, underServerRoot(tree->serverRoot, file->extraPath).c_str(), times,
                      AT_SYMLINK_NOFOLLOW)
            != 0) {
            return -1;
        }
    }
    return 0;
}
