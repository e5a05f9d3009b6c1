// Values written into generated shell scripts.
#pragma once

#include <string>

namespace installer {

// The value as one shell word: unchanged when it consists only of letters, digits and
// _ . / : @ % + = , - (so ordinary paths and names give exactly their text), else in single
// quotes with each ' written as '\''. The empty value becomes ''.
std::string quoteForShell(const std::string& value);

}  // namespace installer
