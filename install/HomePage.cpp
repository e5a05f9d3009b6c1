// make_homepage, copy_homepage_file, create_keys, create_certs.
#include "InstanceConfig.h"

#include "InstanceFiles.h"
#include "RegularFile.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using installer::formatText;
using installer::textOf;

namespace {

// Both arguments go into the format as C strings, so callers pass the root through textOf first.
std::string pagePath(const char* root, const std::string& name)
{
    return formatText("%s/bin/https/install/misc/%s", root, name.c_str());
}

// lstat looks at the entry itself, so even a dangling link named index.html counts as a page and
// keeps make_homepage from filling the folder.
bool present(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Because lstat does not follow links, a link or a folder among the default pages is not regular,
// and make_homepage passes over it.
bool isRegularFile(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Makes the empty file when nothing is at the path yet; a file there (or a link) is kept.
const char* createEmptyList(const std::string& path)
{
    int failure = installer::createMissingFile(path, "", 0644);
    // EEXIST is a success here: running the installer again must keep the keys or certificates
    // already listed.
    if (failure != 0 && failure != EEXIST) {
        return installer::cannotWriteTo(path, failure, installer::WriteFailureText::Plain);
    }
    return nullptr;
}

}  // namespace

const char* copy_homepage_file(const char* root, server_config_s* record, const char* name)
{
    std::string target = formatText("%s/%s", textOf(record->docRoot), textOf(name));
    return installer::copyConfigFile(pagePath(textOf(root), textOf(name)), target, 0644);
}

const char* make_homepage(const char* root, server_config_s* record)
{
    const char* docRoot = textOf(record->docRoot);
    // A relative or empty document root would put the pages beside the installer or under "/".
    if (docRoot[0] != '/') {
        return "Document root must be an absolute path.";
    }
    // Remembers whether this call created the folder, since only then is its ownership changed at
    // the end.
    bool made = false;
    struct stat info;
    // stat follows links, so a document root that is a link to an existing directory is used as it
    // is.
    if (stat(docRoot, &info) != 0) {
        if (const char* message = httpconf_mkdir_p(docRoot, 0755)) {
            return message;
        }
        made = true;
    }
    // Either page marks a site already in use. Returning before the first copy keeps its files
    // from being mixed with the default ones.
    if (present(formatText("%s/home.html", docRoot)) || present(formatText("%s/index.html", docRoot))) {
        return nullptr;
    }

    std::string list = formatText("%s/bin/https/install/misc/docs.lst", textOf(root));
    std::string contents;
    if (installer::readRegularFile(list, &contents) != 0) {
        return formatError("Cannot open %s for reading (%s)", list.c_str(), std::strerror(errno));
    }
    std::istringstream lines(contents);
    std::string name;
    while (std::getline(lines, name)) {
        // getline removes only the line feed. In a list with CR LF line ends, "index.html\r" would
        // name no file and the page would be skipped.
        if (!name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        // A page the server does not have is passed over; a copy that cannot be written is not.
        if (name.empty() || name[0] == '#' || !isRegularFile(pagePath(textOf(root), name))) {
            continue;
        }
        if (const char* message = copy_homepage_file(root, record, name.c_str())) {
            return message;
        }
    }
    // A document root that was there before keeps its owner, because it may belong to somebody
    // other than the server user.
    if (made) {
        chown_to_user(record->serverUser, docRoot);
    }
    return nullptr;
}

const char* create_keys(const char* directory, server_config_s*)
{
    return createEmptyList(formatText("%s/Keys/keys.conf", textOf(directory)));
}

const char* create_certs(const char* directory, server_config_s*)
{
    return createEmptyList(formatText("%s/Certs/certs.conf", textOf(directory)));
}
