/*
 * Decides by name, ownership and permissions whether a file may be used as a converter, and builds
 * the paths for that decision. The pieces depend on each other: libraryFilePath adds no separator,
 * and ancestorsSafe skips the last character, so both need the closing '/' that absoluteDirectory
 * supplies.
 */
#include "LibraryLoadPolicy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace nls {

namespace {

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-' || c == '.';
}

bool ownedByUs(const struct stat& info)
{
    return info.st_uid == 0 || info.st_uid == geteuid();
}

bool ownedSafely(const struct stat& info)
{
    return ownedByUs(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/* The folders above the converter directory: nobody else may replace what lies below them.
 * A folder that others may write is accepted only with the sticky bit (as /tmp has it). */
bool ancestorsSafe(const std::string& directory)
{
    // Starts left of the closing '/', so the directory itself is not tested here: "/opt/conv/"
    // gives "/opt" and then "/", after which the loop ends.
    for (size_t slash = directory.rfind('/', directory.size() - 2); slash != std::string::npos;
         slash = slash == 0 ? std::string::npos : directory.rfind('/', slash - 1)) {
        std::string ancestor = slash == 0 ? "/" : directory.substr(0, slash);
        struct stat info;
        if (stat(ancestor.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !ownedByUs(info))
            return false;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return false;
    }
    return true;
}

}  // namespace

bool isLoadableLibraryName(const char* name)
{
    if (!name || !*name || *name == '.')
        return false;
    size_t length = 0;
    for (const char* c = name; *c; ++c, ++length) {
        // The length is tested before it is incremented, so 55 characters pass and the 56th fails.
        if (!isNameCharacter(*c) || length >= kMaxLibraryNameLength)
            return false;
    }
    return true;
}

std::string absoluteDirectory(const char* directory)
{
    std::string path = directory ? directory : "";
    if (path.empty() || path[0] != '/') {
        std::vector<char> buffer(4096);
        // ERANGE means the path did not fit, so the buffer doubles from 4096 to 8192 and so on;
        // other errors give the empty string.
        while (!getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE)
                return std::string();
            buffer.resize(buffer.size() * 2);
        }
        std::string base(buffer.data());
        // In the root folder the path is already "/", and a second slash must not follow.
        if (base.empty() || base.back() != '/')
            base += '/';
        // "./conv30/" reads better as "<cwd>/conv30/".
        if (path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        path = base + path;
    }
    // The path cannot be empty here; a null or empty argument has become the current directory.
    if (path.back() != '/')
        path += '/';
    return path;
}

std::string libraryFilePath(const std::string& directory, const char* name)
{
    return directory + "lib" + name + "30" + ".so";
}

bool isTrustedConverterFile(const std::string& directory, const std::string& file)
{
    struct stat directoryInfo;
    struct stat fileInfo;
    if (stat(directory.c_str(), &directoryInfo) != 0 || !S_ISDIR(directoryInfo.st_mode))
        return false;
    // lstat does not follow a link, so a link fails the regular-file test even when its target
    // would pass.
    if (lstat(file.c_str(), &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode))
        return false;
    return ownedSafely(directoryInfo) && ownedSafely(fileInfo) && ancestorsSafe(directory);
}

}  // namespace nls
