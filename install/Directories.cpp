// httpconf_mkdir, httpconf_mkdir_p.
#include "httpconf.h"

#include "TextFormat.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

int httpconf_mkdir(const char* path, mode_t mode)
{
    struct stat info;
    if (stat(path, &info) != 0 && mkdir(path, mode) != 0) {
        return -1;
    }
    // mkdir's mode is cut by the umask: 0777 under 022 gives 0755, and chmod restores 0777. A
    // directory already there gets the mode too.
    chmod(path, mode);
    return 0;
}

const char* httpconf_mkdir_p(const char* path, mode_t mode)
{
    static std::string message;
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    std::string whole = path;
    // Searching from position 1 skips a leading slash, so "/a/b" tries "/a" and then "/a/b".
    std::string::size_type slash = whole.find('/', 1);
    for (;;) {
        std::string prefix = slash == std::string::npos ? whole : whole.substr(0, slash);
        struct stat info;
        // Testing first keeps httpconf_mkdir from changing the mode of parents that already exist.
        if (stat(prefix.c_str(), &info) != 0 && httpconf_mkdir(prefix.c_str(), mode) != 0) {
            message = installer::formatText("mkdir %s failed (%s)", prefix.c_str(), std::strerror(errno));
            return message.c_str();
        }
        if (slash == std::string::npos) {
            return nullptr;
        }
        slash = whole.find('/', slash + 1);
    }
}
