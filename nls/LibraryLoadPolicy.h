#ifndef NLS_LIBRARYLOADPOLICY_H
#define NLS_LIBRARYLOADPOLICY_H

#include <string>

/*
 * Which files of the converter directory the library trusts. A converter library is code that
 * the process runs, named by a registry file, and a registry file says which library runs for
 * which pair; so both are trusted only
 *  - from the converter directory fixed as an absolute path when the registry was built,
 *  - when that directory and the file are owned by root or by the effective user and cannot be
 *    written by group or others, the file is a regular file (not a link), and every folder
 *    above the directory is owned by root or the effective user and, where others may write
 *    it, has the sticky bit.
 * A library is moreover loaded only by a name of letters, digits, '_', '-' and '.' that does
 * not begin with '.' and has at most kMaxLibraryNameLength characters (so no path can be
 * formed from it).
 */
namespace nls {

constexpr size_t kMaxLibraryNameLength = 55;

bool isLoadableLibraryName(const char* name);

/* The directory as an absolute path: a relative one is taken from the current directory now.
 * Ends with '/'. Empty when the current directory cannot be read. */
std::string absoluteDirectory(const char* directory);

/* The file name of a library: directory + "lib" + name + "30" + ".so". */
std::string libraryFilePath(const std::string& directory, const char* name);

/* Whether the directory and the file in it (a converter library or a registry file) pass the
 * ownership and permission checks above. False when the file is missing. */
bool isTrustedConverterFile(const std::string& directory, const std::string& file);

}  // namespace nls

#endif
