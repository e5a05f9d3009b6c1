// Writing, copying and registering the files the server-configuration routines generate for an
// instance.
#include "InstanceFiles.h"

#include "ADM_bkTree.h"
#include "StagedCopy.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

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

int writeConfigFile(const std::string& path, const std::string& text, mode_t newMode)
{
    errno = 0;
    ReplacementFile file(path, newMode);
    if (!file.isOpen() || !file.write(text) || !file.commit()) {
        return errorOr(EIO);
    }
    return 0;
}

int writeFileWithMode(const std::string& path, const std::string& text, mode_t mode, const char* owner)
{
    errno = 0;
    ReplacementFile file(path, mode);
    if (!file.isOpen() || !file.setMode(mode)) {
        return errorOr(EIO);
    }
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
    if (copy.error() == 0 && exactMode != 0) {
        copy.setMode(exactMode);
    }
    if (copy.commit() == 0) {
        return nullptr;
    }
    const char* reason = std::strerror(copy.error());
    switch (copy.failedStep()) {
    case StagedCopy::Step::OpenSource:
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

const char* writeClusterFilter(const std::string& livePath, const char* filter, const char* failureFormat)
{
    std::string path = livePath + ".clfilter";
    std::string text = "#\n# Filter specification for receiving cluster file transfer\n#\nFILTER=";
    text += filter;
    text += " %OLDFILE% %NEWFILE%\n";
    if (int failure = writeConfigFile(path, text)) {
        return formatError(failureFormat, path.c_str(), std::strerror(failure));
    }
    return nullptr;
}

std::string prepareGeneratedAcl(const std::string& root, const std::string& instanceDir, const std::string& text,
                                bool writeWhenMissing, const char* mkdirWarning, ADM_bkTree* tree)
{
    std::string folder = root + "/httpacl";
    std::string generated = folder + "/generated." + instanceDir + ".acl";
    std::string working = folder + "/genwork." + instanceDir + ".acl";
    if (writeWhenMissing && !present(generated)) {
        if (httpconf_mkdir(folder.c_str(), 0755) != 0) {
            printWarning(mkdirWarning, folder.c_str());
        }
        if (writeConfigFile(generated, text) != 0) {
            printWarning("failed open  ACLFile %s\n", generated.c_str());
        }
    }
    if (!present(working)) {
        copyConfigFile(generated, working, 0644);
    }
    std::string name = instanceDir + ".acl";
    std::string listed = "httpacl/genwork." + instanceDir + ".acl";
    std::string extra = "httpacl/generated." + instanceDir + ".acl";
    instADM_bk_addFile(tree, name.c_str(), listed.c_str(), extra.c_str(), nullptr);
    return generated;
}

GeneratedFile::GeneratedFile(const std::string& root, const std::string& instanceDir, const std::string& name)
    : livePath_(root + "/" + instanceDir + "/config/" + name),
      copyPath_(root + "/" + instanceDir + "/conf_bk/" + name),
      listPath_(instanceDir + "/conf_bk/" + name),
      extraPath_(instanceDir + "/config/" + name)
{
}

const char* GeneratedFile::begin(const char* filter, const char* failure)
{
    if (const char* message = writeClusterFilter(livePath_, filter, failure)) {
        return message;
    }
    errno = 0;
    file_ = std::make_unique<ReplacementFile>(livePath_, 0644);
    if (!file_->isOpen()) {
        error_ = errorOr(EIO);
        return this->failure(failure);
    }
    return nullptr;
}

const char* GeneratedFile::failure(const char* format) const
{
    return formatError(format, livePath_.c_str(), std::strerror(error_));
}

const char* GeneratedFile::finish(const std::string& text, ADM_bkTree* tree, const char* writeFailure,
                                  const char* registrationFailure)
{
    errno = 0;
    if (!file_ || !file_->write(text) || !file_->commit()) {
        error_ = errorOr(EIO);
        return failure(writeFailure);
    }
    if (const char* message = copyConfigFile(livePath_, copyPath_, 0644)) {
        return message;
    }
    if (instADM_bk_addFile(tree, nullptr, listPath_.c_str(), extraPath_.c_str(), nullptr) != 0) {
        return registrationFailure;
    }
    return nullptr;
}

}  // namespace installer
