// formatError, printWarning, printError.
#include "httpconf.h"

#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <string>

const char* formatError(const char* format, ...)
{
    // Every call reuses this string, so the returned pointer shows only the latest message.
    static std::string message;
    va_list args;
    va_start(args, format);
    // Formatted into a separate string first, because an argument may be an earlier result that
    // points into message.
    std::string text = installer::vformatText(format, args);
    va_end(args);
    message = text;
    return message.c_str();
}

void printWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void printError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
