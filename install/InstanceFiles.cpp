// Files with a fixed mode, copies of the server's files, the generated ACL file and the cluster
// filters of the configuration files.
#include "InstanceFiles.h"

#include "ADM_bkTree.h"
#include "ReplacementFile.h"
#include "StagedCopy.h"
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

// A helper can fail without setting errno. The fallback keeps such a failure from returning 0,
// which callers read as success.
int errorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// Whether anything, a symbolic link included, is at the path.
bool present(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Mode, owner and content are all set on the replacement before commit puts it at the path, so no
// reader finds the new file there half written or with the wrong mode. Returns 0 or an error
// number.
int writeFileWithMode(const std::string& path, const std::string& text, mode_t mode, const char* owner)
{
    // Clears any older error, which errorOr would otherwise report as the cause.
    errno = 0;
    ReplacementFile file(path, mode);
    if (!file.isOpen() || !file.setMode(mode)) {
        return errorOr(EIO);
    }
    // Changing a file's owner needs root. Without it, or when the owner has no password entry, the
    // file keeps its creator as owner and this is no failure.
    if (owner != nullptr && geteuid() == 0) {
        setpwent();
        if (const passwd* user = getpwnam(owner)) {
            if (!file.setOwner(user->pw_uid, user->pw_gid)) {
                return errorOr(EIO);
            }
        }
    }
    if (!file.write(text) || !file.commit()) {
        return errorOr(EIO);
    }
    return 0;
}

const char* copyConfigFile(const std::string& source, const std::string& target, mode_t newMode, mode_t exactMode)
{
    StagedCopy copy(source, target, newMode);
    // An exact mode of 0 means that none is asked for, and newMode alone applies.
    if (copy.error() == 0 && exactMode != 0) {
        copy.setMode(exactMode);
    }
    if (copy.commit() == 0) {
        return nullptr;
    }
    const char* reason = std::strerror(copy.error());
    switch (copy.failedStep()) {
    case StagedCopy::Step::OpenSource:
        // For these errors the message says what is wrong with the source itself instead of
        // reporting a failed open.
        if (copy.error() == ELOOP || copy.error() == EISDIR || copy.error() == EINVAL) {
            return formatError("%s is not a regular file", source.c_str());
        }
        return formatError("Cannot open %s for reading (%s)", source.c_str(), reason);
    case StagedCopy::Step::CreateTarget:
        return formatError("Cannot open file %s for writing (%s)", target.c_str(), reason);
    case StagedCopy::Step::Read:
        return formatError("Cannot read from file %s (%s)", source.c_str(), reason);
    case StagedCopy::Step::None:
    case StagedCopy::Step::Write:
        break;
    }
    return formatError("Error writing to file %s from copy of %s (%s)", target.c_str(), source.c_str(), reason);
}

// For the instance folder "https-web1" the files are generated.https-web1.acl and
// genwork.https-web1.acl. Problems with the folder or the generated file only print a warning, and
// the generated path is returned in any case.
std::string prepareGeneratedAcl(const std::string& root, const std::string& instanceDir, const std::string& text,
                                bool writeWhenMissing, const char* mkdirWarning, ADM_bkTree* tree)
{
    std::string folder = root + "/httpacl";
    std::string generated = folder + "/generated." + instanceDir + ".acl";
    std::string working = folder + "/genwork." + instanceDir + ".acl";
    // An ACL file already there is kept, and a link at its path counts as one.
    if (writeWhenMissing && !present(generated)) {
        if (httpconf_mkdir(folder.c_str(), 0755) != 0) {
            printWarning(mkdirWarning, folder.c_str());
        }
        if (writeWholeFile(generated, text, 0644) != 0) {
            printWarning("failed open  ACLFile %s\n", generated.c_str());
        }
    }
    // This follows the step above because the generated file is the source of the copy. An
    // existing working copy is not overwritten, so changes made in it survive another run.
    if (!present(working)) {
        copyConfigFile(generated, working, 0644);
    }
    std::string name = instanceDir + ".acl";
    std::string listed = "httpacl/genwork." + instanceDir + ".acl";
    std::string extra = "httpacl/generated." + instanceDir + ".acl";
    // The tree gets paths relative to the server root, with the working copy as the listed file
    // and the generated one as its extra.
    instADM_bk_addFile(tree, name.c_str(), listed.c_str(), extra.c_str(), nullptr);
    return generated;
}

const char* writeClusterFilterOf(const std::string& root, const std::string& instanceDir, const std::string& name,
                                 const char* filter, WriteFailureText form)
{
    std::string live = root + "/" + instanceDir + "/config/" + name;
    if (int error = writeClusterFilter(live, filter)) {
        // The message names the filter file, for example obj.conf.clfilter, since that is the file
        // being written and not the configuration file beside it.
        return cannotWriteTo(live + ".clfilter", error, form);
    }
    return nullptr;
}

}  // namespace installer
