#ifndef NLS_REGISTRYFILEREADER_H
#define NLS_REGISTRYFILEREADER_H

#include <cstdio>

/*
 * Reads the records of the registry files (encreg.txt, aliasreg.txt, javareg.txt): words
 * separated by any white space, line ends included, a fixed number of words per record. A '/'
 * where a record would begin makes the rest of that line a comment.
 */
namespace nls {

/* A word holds at most this many characters (plus the NUL of its 64-byte field). */
constexpr size_t kMaxRegistryWordLength = 63;

/*
 * Reads the next record of `wordCount` words into words[0..wordCount), each a buffer of
 * kMaxRegistryWordLength + 1 bytes. A record with a longer word, or one cut short by the end
 * of the file, is dropped with a soft assertion, and reading goes on behind it.
 * Returns true with a record read, false at the end of the file.
 */
bool readRegistryRecord(std::FILE* file, int wordCount, char* const* words);

}  // namespace nls

#endif
