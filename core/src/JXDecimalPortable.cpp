/*
 * Keeps a decimal number as plain text, so it can carry digits a double would lose. Text, doubles
 * and integers all go through parse, which applies any exponent and rebuilds the number in one
 * canonical form. Refused input leaves the text empty, which asDouble reads as 0.0. Trailing
 * fraction zeros are kept: they count in scale but not in equality.
 */
#include "JXDecimalPortable.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// An exponent beyond this would only spell out long runs of zeros; such texts are refused.
constexpr long kMaxExponent = 400;

inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

JXDecimalPortable::JXDecimalPortable(const JXCString& text) { parse(text.data(), text.length()); }

// to_chars gives the shortest text that reads back as the same double, so 0.1 stays "0.1". It may
// use an exponent, but a double's range stays within kMaxExponent.
JXDecimalPortable::JXDecimalPortable(double value) {
    if (!std::isfinite(value)) return;
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    parse(buffer, static_cast<size_t>(r.ptr - buffer));
}

JXDecimalPortable::JXDecimalPortable(long long value) {
    std::string s = std::to_string(value);
    parse(s.data(), s.size());
}

// The text is cleared first, so every early return below leaves the value empty rather than
// half-built.
void JXDecimalPortable::parse(const char* p, size_t n) {
    text_.clear();
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    while (n > i && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    std::string digits;  // all digits, point removed
    long pointAt = -1;   // digits before the point
    for (; i < n && (isDigit(p[i]) || p[i] == '.'); ++i) {
        if (p[i] == '.') {
            if (pointAt >= 0) return;
            pointAt = static_cast<long>(digits.size());
        } else {
            digits.push_back(p[i]);
        }
    }
    if (digits.empty()) return;
    if (pointAt < 0) pointAt = static_cast<long>(digits.size());
    long exponent = 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (p[i] == '+' || p[i] == '-')) expNegative = p[i++] == '-';
        if (i >= n || !isDigit(p[i])) return;
        for (; i < n && isDigit(p[i]); ++i) {
            exponent = exponent * 10 + (p[i] - '0');
            // Checked at each digit, so a long exponent is refused before it can overflow.
            if (exponent > kMaxExponent) return;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return;

    // Where the point falls in digits once the exponent is applied. "12.5e-3" has digits 125 and
    // point 2 - 3 = -1, so one zero goes in front and the result is 0.0125; "1.5e3" has point 4
    // and is padded to 1500.
    long point = pointAt + exponent;
    std::string integerPart, fraction;
    if (point <= 0) {
        fraction.assign(static_cast<size_t>(-point), '0');
        fraction += digits;
    } else if (point >= static_cast<long>(digits.size())) {
        integerPart = digits;
        integerPart.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, static_cast<size_t>(point));
        fraction = digits.substr(static_cast<size_t>(point));
    }
    size_t lead = integerPart.find_first_not_of('0');
    integerPart = lead == std::string::npos ? "0" : integerPart.substr(lead);
    // Zero never keeps a minus sign, so "-0.00" becomes "0.00" and compares equal to "0".
    bool zero = integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos;

    std::string out;
    out.reserve(integerPart.size() + fraction.size() + 2);
    if (negative && !zero) out.push_back('-');
    out += integerPart;
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    text_ = JXCString(std::move(out));
}

double JXDecimalPortable::asDouble() const noexcept {
    if (text_.isEmpty()) return 0.0;
    double v = 0.0;
    std::from_chars(text_.data(), text_.data() + text_.length(), v);
    return v;
}

unsigned JXDecimalPortable::scale() const noexcept {
    size_t dot = text_.first('.');
    return dot == JXCString::npos ? 0 : static_cast<unsigned>(text_.length() - dot - 1);
}

bool operator==(const JXDecimalPortable& a, const JXDecimalPortable& b) noexcept {
    // Canonical texts differ only in trailing fraction zeros.
    auto significant = [](const JXCString& t) {
        size_t n = t.length();
        // Only texts with a point are trimmed, otherwise 100 would equal 1. "2.00" shrinks to "2."
        // and then to "2".
        if (t.first('.') != JXCString::npos) {
            while (n > 0 && t[n - 1] == '0') --n;
            if (n > 0 && t[n - 1] == '.') --n;
        }
        return n;
    };
    // An empty value has length 0 here, so it equals another empty value but not "0".
    size_t an = significant(a.text_), bn = significant(b.text_);
    return an == bn && std::memcmp(a.text_.data(), b.text_.data(), an) == 0;
}
