#ifndef JXCSTRING_H
#define JXCSTRING_H

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

// The general class library's byte string: the type of every name, SQL text and message that
// crosses the core's interface. It holds bytes, not characters: embedded NUL bytes are kept and no
// encoding is assumed. data() is always NUL-terminated. An empty string counts as null.
//
// Short texts (up to 15 bytes) live inside the object; copies and moves of them never allocate, and
// assigning into a string whose capacity suffices reuses its buffer.
class JXCString {
public:
    // How two strings are compared: byte for byte, or ignoring ASCII case.
    enum caseCompare { exact = 0, IgnoreCase = 1 };

    static constexpr size_t npos = std::string::npos;

    JXCString() noexcept = default;
    // A null pointer gives the empty string.
    JXCString(const char* text) : s_(text ? text : "") {}
    // Exactly `length` bytes from `text` (which may hold NUL bytes); null text gives the empty string.
    JXCString(const char* text, size_t length) : s_(text ? std::string(text, length) : std::string()) {}
    JXCString(size_t count, char c) : s_(count, c) {}
    JXCString(const std::string& text) : s_(text) {}
    JXCString(std::string&& text) noexcept : s_(std::move(text)) {}
    JXCString(const JXCString&) = default;
    JXCString(JXCString&&) noexcept = default;
    JXCString& operator=(const JXCString&) = default;
    JXCString& operator=(JXCString&&) noexcept = default;
    JXCString& operator=(const char* text) { s_.assign(text ? text : ""); return *this; }

    // Number of bytes.
    size_t length() const noexcept { return s_.size(); }
    // True for the empty string, which counts as null.
    bool isNull() const noexcept { return s_.empty(); }
    bool isEmpty() const noexcept { return s_.empty(); }
    // The bytes, NUL-terminated; valid until the string is next changed.
    const char* data() const noexcept { return s_.c_str(); }
    // Writable bytes (length() of them, then the terminator, which must stay).
    char* data() noexcept { return &s_[0]; }
    size_t capacity() const noexcept { return s_.capacity(); }
    void reserve(size_t n) { s_.reserve(n); }
    // Cut or extend (with NUL bytes) to n bytes.
    void resize(size_t n) { s_.resize(n); }
    void clear() noexcept { s_.clear(); }

    char operator[](size_t i) const { return s_[i]; }
    char& operator[](size_t i) { return s_[i]; }

    // Replace the contents with `length` bytes from `text`, reusing the buffer when it is large enough.
    JXCString& assign(const char* text, size_t length) { s_.assign(text, length); return *this; }

    JXCString& append(const JXCString& text) { s_.append(text.s_); return *this; }
    JXCString& append(const char* text) { if (text) s_.append(text); return *this; }
    JXCString& append(const char* text, size_t length) { s_.append(text, length); return *this; }
    JXCString& append(char c) { s_.push_back(c); return *this; }
    JXCString& append(size_t count, char c) { s_.append(count, c); return *this; }
    JXCString& prepend(const JXCString& text) { s_.insert(0, text.s_); return *this; }
    JXCString& operator+=(const JXCString& text) { return append(text); }
    JXCString& operator+=(const char* text) { return append(text); }
    JXCString& operator+=(char c) { return append(c); }

    // Position of the first occurrence of `pattern` at or after `start`, or npos.
    size_t index(const JXCString& pattern, size_t start = 0, caseCompare cmp = exact) const;
    size_t index(const char* pattern, size_t start = 0, caseCompare cmp = exact) const;
    // Position of the first / last byte `c`, or npos.
    size_t first(char c) const noexcept { return s_.find(c); }
    size_t last(char c) const noexcept { return s_.rfind(c); }
    bool contains(const JXCString& pattern, caseCompare cmp = exact) const { return index(pattern, 0, cmp) != npos; }
    bool contains(const char* pattern, caseCompare cmp = exact) const { return index(pattern, 0, cmp) != npos; }
    // Up to `count` bytes from `start` (empty when start is past the end).
    JXCString subString(size_t start, size_t count = npos) const;

    // Negative, zero or positive as this string sorts before, with or after `other` (bytes compared
    // as unsigned; with IgnoreCase, ASCII letters compare as upper case).
    int compareTo(const JXCString& other, caseCompare cmp = exact) const noexcept;
    int compareTo(const char* other, caseCompare cmp = exact) const noexcept;
    bool isEqual(const JXCString& other, caseCompare cmp) const noexcept { return compareTo(other, cmp) == 0; }
    // A hash of the bytes; with IgnoreCase, equal to the hash of the upper-cased string.
    unsigned hash(caseCompare cmp = exact) const noexcept;

    // Change ASCII letters in place; other bytes are kept. Return *this.
    JXCString& toUpper() noexcept;
    JXCString& toLower() noexcept;

    const std::string& str() const noexcept { return s_; }
    std::string& str() noexcept { return s_; }

    friend bool operator==(const JXCString& a, const JXCString& b) noexcept { return a.s_ == b.s_; }
    friend bool operator!=(const JXCString& a, const JXCString& b) noexcept { return a.s_ != b.s_; }
    friend bool operator<(const JXCString& a, const JXCString& b) noexcept { return a.s_ < b.s_; }
    friend bool operator==(const JXCString& a, const char* b) noexcept { return a.compareTo(b) == 0; }
    friend bool operator!=(const JXCString& a, const char* b) noexcept { return a.compareTo(b) != 0; }
    friend bool operator==(const char* a, const JXCString& b) noexcept { return b.compareTo(a) == 0; }
    friend bool operator!=(const char* a, const JXCString& b) noexcept { return b.compareTo(a) != 0; }

private:
    std::string s_;
};

JXCString operator+(const JXCString& a, const JXCString& b);
JXCString operator+(const JXCString& a, const char* b);
JXCString operator+(const char* a, const JXCString& b);
JXCString operator+(JXCString&& a, const JXCString& b);
JXCString operator+(JXCString&& a, const char* b);

// Writes the bytes of `text` (NUL bytes included).
std::ostream& operator<<(std::ostream& out, const JXCString& text);

// A copy of `text` with ASCII letters upper-cased. Locale-independent, so that catalog names
// compare the same everywhere; bytes of 0x80 and above are kept.
JXCString toUpper(const JXCString& text);
// A copy of `text` with ASCII letters lower-cased.
JXCString toLower(const JXCString& text);

namespace std {
template <> struct hash<JXCString> {
    size_t operator()(const JXCString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
}

#endif
