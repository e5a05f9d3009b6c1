#ifndef JXCTOKENIZER_H
#define JXCTOKENIZER_H

#include "JXCString.h"

// Splits a string into tokens. Each call of operator() returns the next token, delimited by any of
// the given delimiter bytes; delimiters before, between and after tokens are skipped, so a run of
// delimiters never yields an empty token ("d..t" gives "d" and "t"). Once the text is used up every
// further call returns the empty string.
class JXCTokenizer {
public:
    // The tokenizer keeps its own copy of `text`.
    explicit JXCTokenizer(const JXCString& text) : text_(text) {}

    // The next token delimited by any byte of `delimiters` (NUL-terminated; null or empty means
    // blank, tab and line feed), or the empty string at the end.
    JXCString operator()(const char* delimiters = " \t\n");
    // The same; `delimiters` may hold NUL bytes.
    JXCString operator()(const JXCString& delimiters);

    // Start again at the beginning.
    void reset() noexcept { position_ = 0; }

private:
    JXCString next(const char* delimiters, size_t count);

    JXCString text_;
    size_t position_ = 0;
};

#endif
