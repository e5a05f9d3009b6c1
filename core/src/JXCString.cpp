/*
 * Implements searching, comparing, hashing, case conversion and concatenation for a string held as
 * bytes in a std::string. Comparing and searching share two file-local helpers that take explicit
 * lengths, so zero bytes inside a string count, while a plain char pointer ends at its first zero.
 * Folding changes only the letters a-z and A-Z, so it does not depend on the C locale and leaves
 * bytes above 127 alone.
 */
#include "JXCString.h"

#include <cstring>
#include <ostream>

namespace {

inline unsigned char upperAscii(unsigned char c) noexcept { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
inline unsigned char lowerAscii(unsigned char c) noexcept { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// The common prefix decides first, then the length: "ab" comes before "abc", but "b" after "abc".
// Bytes compare as unsigned. In exact mode the result may be whatever memcmp gives, so only its
// sign has a meaning.
int compareBytes(const char* a, size_t an, const char* b, size_t bn, JXCString::caseCompare cmp) noexcept {
    size_t n = an < bn ? an : bn;
    if (cmp == JXCString::exact) {
        int r = n ? std::memcmp(a, b, n) : 0;
        if (r != 0) return r;
    } else {
        for (size_t i = 0; i < n; ++i) {
            unsigned char x = upperAscii(static_cast<unsigned char>(a[i]));
            unsigned char y = upperAscii(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return an == bn ? 0 : (an < bn ? -1 : 1);
}

size_t findBytes(const std::string& s, const char* p, size_t pn, size_t start, JXCString::caseCompare cmp) noexcept {
    if (cmp == JXCString::exact) return s.find(p, start, pn);
    // Testing start first keeps the subtraction from wrapping. An empty pattern is found at start,
    // even when start equals the size, just as std::string::find does.
    if (start > s.size() || pn > s.size() - start) return JXCString::npos;
    for (size_t i = start; i + pn <= s.size(); ++i) {
        if (compareBytes(s.data() + i, pn, p, pn, cmp) == 0) return i;
    }
    return JXCString::npos;
}

}  // namespace

size_t JXCString::index(const JXCString& pattern, size_t start, caseCompare cmp) const {
    return findBytes(s_, pattern.s_.data(), pattern.s_.size(), start, cmp);
}

size_t JXCString::index(const char* pattern, size_t start, caseCompare cmp) const {
    if (!pattern) pattern = "";
    return findBytes(s_, pattern, std::strlen(pattern), start, cmp);
}

JXCString JXCString::subString(size_t start, size_t count) const {
    // substr throws when start lies past the end; this gives an empty string instead.
    if (start >= s_.size()) return JXCString();
    return JXCString(s_.substr(start, count));
}

int JXCString::compareTo(const JXCString& other, caseCompare cmp) const noexcept {
    return compareBytes(s_.data(), s_.size(), other.s_.data(), other.s_.size(), cmp);
}

int JXCString::compareTo(const char* other, caseCompare cmp) const noexcept {
    if (!other) other = "";
    return compareBytes(s_.data(), s_.size(), other, std::strlen(other), cmp);
}

// Folds case the same way as compareBytes, so strings that compare equal under cmp also hash equal
// under it.
unsigned JXCString::hash(caseCompare cmp) const noexcept {
    // FNV-1a: cheap and spreads short names well.
    unsigned h = 2166136261u;
    for (unsigned char c : s_) {
        h ^= (cmp == exact) ? c : upperAscii(c);
        h *= 16777619u;
    }
    return h;
}

JXCString& JXCString::toUpper() noexcept {
    for (char& c : s_) c = static_cast<char>(upperAscii(static_cast<unsigned char>(c)));
    return *this;
}

JXCString& JXCString::toLower() noexcept {
    for (char& c : s_) c = static_cast<char>(lowerAscii(static_cast<unsigned char>(c)));
    return *this;
}

JXCString operator+(const JXCString& a, const JXCString& b) {
    JXCString r;
    r.reserve(a.length() + b.length());
    return r.append(a).append(b);
}

JXCString operator+(const JXCString& a, const char* b) {
    JXCString r(a);
    return r.append(b);
}

JXCString operator+(const char* a, const JXCString& b) {
    JXCString r(a);
    return r.append(b);
}

// Appends into the expiring left operand and moves it out, so a chain such as a + b + c can go on
// using one buffer.
JXCString operator+(JXCString&& a, const JXCString& b) { return std::move(a.append(b)); }

JXCString operator+(JXCString&& a, const char* b) { return std::move(a.append(b)); }

JXCString toUpper(const JXCString& text) {
    JXCString r(text);
    // toUpper gives a reference to r, which would be copied on return without the move.
    return std::move(r.toUpper());
}

JXCString toLower(const JXCString& text) {
    JXCString r(text);
    return std::move(r.toLower());
}

std::ostream& operator<<(std::ostream& out, const JXCString& text) {
    return out.write(text.data(), static_cast<std::streamsize>(text.length()));
}
