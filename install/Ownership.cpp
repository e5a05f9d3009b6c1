// chown_tree, chown_to_user, chownlogs, chownacl, chownwebpub. Owner changes never follow a
// symbolic link: a link planted in a tree the server user can write would otherwise hand the
// link's target to that user.
#include "httpconf.h"

#include "TextFormat.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using installer::formatText;

namespace {

bool runningAsRoot()
{
    return geteuid() == 0;
}

// The result points into storage that the C library reuses, so a later password lookup may
// overwrite it. Callers copy what they need or use it at once. Null means no name was given or no
// entry was found.
const passwd* lookUpUser(const char* user)
{
    if (user == nullptr) {
        return nullptr;
    }
    setpwent();
    return getpwnam(user);
}

// A link counts as present even when its target is missing, which suits the callers because they
// change the link itself.
bool present(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Every step goes through descriptors opened without following links, so a folder swapped for
// a link while the walk runs is not entered either.
int changeTreeAt(int parent, const char* name, uid_t uid, gid_t gid)
{
    struct stat info;
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (DIR* folder = fd >= 0 ? fdopendir(fd) : nullptr) {
            // The names are collected first, so no owner is changed and no subfolder entered while
            // this folder is still being read.
            std::vector<std::string> names;
            while (dirent* entry = readdir(folder)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    names.push_back(entry->d_name);
                }
            }
            for (const std::string& entry : names) {
                // An entry's result is not used: the walk goes on with its siblings, and the
                // return value speaks only for the path this call was given.
                changeTreeAt(dirfd(folder), entry.c_str(), uid, gid);
            }
            // closedir also closes fd, so the separate close below is needed only when fdopendir
            // failed.
            closedir(folder);
        } else if (fd >= 0) {
            close(fd);
        }
    }
    // The folder itself comes after its contents and keeps its old owner while they are walked.
    // This also runs when the folder could not be opened.
    return fchownat(parent, name, uid, gid, AT_SYMLINK_NOFOLLOW);
}

// Gives one path to the user; null or the ownership message.
const char* giveTo(const std::string& path, const passwd& user)
{
    if (lchown(path.c_str(), user.pw_uid, user.pw_gid) != 0) {
        return formatError("Could not change ownership of %s (%s)...", path.c_str(), std::strerror(errno));
    }
    return nullptr;
}

const char* unknownUser(const char* user)
{
    return formatError("Could not get system info about user %s...", user ? user : "");
}

}  // namespace

// Without root rights this returns 0 before looking at the path, so 0 does not prove that a change
// was made. A null or relative path gives -1.
int chown_tree(const char* path, uid_t uid, gid_t gid)
{
    if (!runningAsRoot()) {
        return 0;
    }
    if (path == nullptr || path[0] != '/') {
        return -1;
    }
    return changeTreeAt(AT_FDCWD, path, uid, gid);
}

// An unknown user or a failed change passes without any report.
void chown_to_user(const char* user, const char* path)
{
    if (!runningAsRoot()) {
        return;
    }
    if (const passwd* entry = lookUpUser(user)) {
        chown_tree(path, entry->pw_uid, entry->pw_gid);
    }
}

// Changes the logs folder alone, not the files in it. A missing folder yields a message, unlike
// the missing files in chownacl.
const char* chownlogs(const char* directory, const char* user)
{
    if (!runningAsRoot()) {
        return nullptr;
    }
    const passwd* entry = lookUpUser(user);
    if (entry == nullptr) {
        return unknownUser(user);
    }
    return giveTo(formatText("%s/logs", directory), *entry);
}

// Either file may be absent and is then skipped. For the id web1 the first is
// httpacl/generated.https-web1.acl under the root. The first failure ends the loop, leaving the
// second file as it was.
const char* chownacl(const char* root, const char* id, const char* user)
{
    if (!runningAsRoot()) {
        return nullptr;
    }
    const passwd* found = lookUpUser(user);
    if (found == nullptr) {
        return unknownUser(user);
    }
    // A copy keeps the user and group numbers steady across both files, whatever happens to the
    // library's record.
    passwd entry = *found;
    for (const char* form : {"%s/httpacl/generated.%s-%s.acl", "%s/httpacl/genwork.%s-%s.acl"}) {
        std::string path = formatText(form, root, "https", id);
        if (present(path)) {
            if (const char* message = giveTo(path, entry)) {
                return message;
            }
        }
    }
    return nullptr;
}

// Nothing is reported to the caller: an unknown user ends it quietly, and the results of the
// changes are not used.
void chownwebpub(const char* root, const char* user, const char* id)
{
    if (!runningAsRoot()) {
        return;
    }
    const passwd* found = lookUpUser(user);
    if (found == nullptr) {
        return;
    }
    uid_t uid = found->pw_uid;
    gid_t gid = found->pw_gid;
    std::string instance = formatText("https-%s", id);

    std::string collections = formatText("%s/%s/search/collections", root, instance.c_str());
    if (present(collections)) {
        lchown(collections.c_str(), uid, gid);
    }
    // These two are changed with all they contain; the collections folder above and the
    // content_mgr folders below are changed alone.
    for (const std::string& tree : {formatText("%s/%s/search/admin", root, instance.c_str()),
                                    formatText("%s/plugins/search/common/style", root)}) {
        if (present(tree)) {
            chown_tree(tree.c_str(), uid, gid);
        }
    }
    for (const char* form : {"%s/plugins/content_mgr/archive", "%s/plugins/content_mgr/tmp",
                             "%s/plugins/content_mgr/logs"}) {
        std::string path = formatText(form, root);
        if (present(path)) {
            lchown(path.c_str(), uid, gid);
        }
    }
}
