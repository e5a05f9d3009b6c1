/*
 * Cuts a text into tokens, one per call, with position_ carrying the progress from call to call.
 */
#include "JXCTokenizer.h"

#include <cstring>

JXCString JXCTokenizer::operator()(const char* delimiters) {
    if (!delimiters || !*delimiters) delimiters = " \t\n";
    return next(delimiters, std::strlen(delimiters));
}

JXCString JXCTokenizer::operator()(const JXCString& delimiters) {
    if (delimiters.isEmpty()) return next(" \t\n", 3);
    return next(delimiters.data(), delimiters.length());
}

// Skips leading delimiters, then takes everything up to the next one: "a,,b" split at "," gives
// "a", "b" and then empty strings. No token is empty, so an empty result means the end.
JXCString JXCTokenizer::next(const char* delimiters, size_t count) {
    const size_t n = text_.length();
    auto isDelimiter = [&](char c) { return std::memchr(delimiters, c, count) != nullptr; };
    while (position_ < n && isDelimiter(text_[position_])) ++position_;
    size_t start = position_;
    while (position_ < n && !isDelimiter(text_[position_])) ++position_;
    return text_.subString(start, position_ - start);
}
