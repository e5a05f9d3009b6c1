/*
 * Prints one soft-assertion line to standard error, cutting the path at its last slash.
 */
#include "NLSAssert.h"

#include <cstdio>
#include <cstring>

extern "C" void NLS_SoftAssert(int line, const char* file)
{
    const char* name = file ? file : "";
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;
    std::fprintf(stderr, "assert: line %d, file %s%c\n", line, name, 7);
}
