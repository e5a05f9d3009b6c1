#include "RegistryFileReader.h"

#include "NLSAssert.h"

namespace nls {

namespace {

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int skipBlanks(std::FILE* file)
{
    int c;
    do {
        c = std::fgetc(file);
    } while (c != EOF && isBlank(c));
    return c;
}

void skipLine(std::FILE* file)
{
    int c;
    do {
        c = std::fgetc(file);
    } while (c != EOF && c != '\n');
}

/* Reads a word that starts with `first`; false when it is longer than the limit (the rest of
 * it is consumed all the same). */
bool readWord(std::FILE* file, int first, char* word)
{
    size_t length = 0;
    bool fits = true;
    for (int c = first; c != EOF && !isBlank(c); c = std::fgetc(file)) {
        if (length < kMaxRegistryWordLength)
            word[length++] = static_cast<char>(c);
        else
            fits = false;
    }
    word[length] = '\0';
    return fits;
}

}  // namespace

bool readRegistryRecord(std::FILE* file, int wordCount, char* const* words)
{
    for (;;) {
        int c = skipBlanks(file);
        if (c == EOF)
            return false;
        if (c == '/') {
            skipLine(file);
            continue;
        }
        bool fits = readWord(file, c, words[0]);
        int read = 1;
        for (; read < wordCount; ++read) {
            c = skipBlanks(file);
            if (c == EOF)
                break;
            fits = readWord(file, c, words[read]) && fits;
        }
        if (read < wordCount) {
            // Cut short by the end of the file: nothing sound to enter.
            NLS_SOFT_ASSERT();
            return false;
        }
        if (fits)
            return true;
        NLS_SOFT_ASSERT();
    }
}

}  // namespace nls
