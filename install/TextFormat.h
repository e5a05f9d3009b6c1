// printf-style formatting into std::string, with no fixed-size buffer anywhere.
#pragma once

#include <cstdarg>
#include <string>

namespace installer {

// Returns the text that vsnprintf would produce for `format` and `args`; `args` is left unused
// (a copy is consumed). An invalid format gives the empty text.
std::string vformatText(const char* format, va_list args);

// Returns the text that snprintf would produce for `format` and the arguments.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace installer
