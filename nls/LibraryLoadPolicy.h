#ifndef NLS_LIBRARYLOADPOLICY_H
#define NLS_LIBRARYLOADPOLICY_H

#include <string>

/*
 * Which converter libraries may be loaded. A converter library is code that the process runs,
 * named by a registry file; it is loaded only
 *  - by a name of letters, digits, '_', '-' and '.' that does not begin with '.' and has at most
 *    kMaxLibraryNameLength characters (so no path can be formed from it),
 *  - from the converter directory fixed as an absolute path when the registry was built,
 *  - when that directory and the library file are owned by root or by the effective user and
 *    cannot be written by group or others, the file is a regular file (not a link), and every
 *    folder above the directory is owned by root or the effective user and, where others may
 *    write it, has the sticky bit.
 */
namespace nls {

constexpr size_t kMaxLibraryNameLength = 55;

bool isLoadableLibraryName(const char* name);

/* The directory as an absolute path: a relative one is taken from the current directory now.
 * Ends with '/'. Empty when the current directory cannot be read. */
std::string absoluteDirectory(const char* directory);

/* The file name of a library: directory + "lib" + name + "30" + ".so". */
std::string libraryFilePath(const std::string& directory, const char* name);

/* Whether the directory and the file pass the ownership and permission checks above. */
bool isTrustedLibraryFile(const std::string& directory, const std::string& file);

}  // namespace nls

#endif
