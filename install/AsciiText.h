// ASCII-only character tests and comparisons. The installer may switch the process's
// character-type locale, so the <ctype.h> functions are not used for file syntax.
#pragma once

#include <string>

namespace installer {

inline bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive equality of two NUL-terminated texts (ASCII letters only); null equals
// nothing, not even null.
inline bool equalsIgnoringCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

inline bool equalsIgnoringCase(const std::string& a, const char* b)
{
    return equalsIgnoringCase(a.c_str(), b);
}

// The text with trailing ASCII white space removed.
inline std::string trimRight(const std::string& text)
{
    std::string::size_type end = text.size();
    while (end > 0 && isAsciiSpace(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace installer
