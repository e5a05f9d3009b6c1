/*
 * Formats in two passes over copies of the argument list, one to measure and one to write, so the
 * result can be any length.
 */
#include "TextFormat.h"

#include <cstdio>
#include <vector>

namespace installer {

std::string vformatText(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0) {
        return std::string();
    }
    // The extra byte holds the NUL: "abc" measures 3 and needs 4.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    va_list fill;
    va_copy(fill, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, fill);
    va_end(fill);
    return std::string(buffer.data(), static_cast<size_t>(needed));
}

std::string formatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    return text;
}

}  // namespace installer
