/*
 * Turns a value into text that a shell reads back as exactly one word.
 */
#include "ShellQuote.h"

#include "AsciiText.h"

#include <cstring>

namespace installer {

std::string quoteForShell(const std::string& value)
{
    bool plain = !value.empty();
    for (char c : value) {
        // strchr also finds the terminating NUL, so '\0' needs its own test.
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && (c == '\0' || std::strchr("_./:@%+=,-", c) == nullptr)) {
            plain = false;
            break;
        }
    }
    if (plain) {
        return value;
    }
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

}  // namespace installer
