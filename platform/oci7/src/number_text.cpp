#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace oci7 {

size_t formatIntegerInto(long long value, char* buf) {
    return static_cast<size_t>(std::snprintf(buf, kNumberTextSize, "%lld", value));
}

size_t formatDoubleInto(double value, char* buf) {
    // Plain decimal notation, as the server writes numbers: no exponent, no zero before the point.
    double magnitude = std::fabs(value);
    int n;
    if (value == std::floor(value) && magnitude < 1e40) {
        n = std::snprintf(buf, kNumberTextSize, "%.0f", value);
    } else if (magnitude >= 1e-4 || magnitude == 0) {
        n = std::snprintf(buf, kNumberTextSize, "%.15g", value);
        if (std::strtod(buf, nullptr) != value) n = std::snprintf(buf, kNumberTextSize, "%.17g", value);
    } else {
        int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
        for (int significant : {15, 17}) {
            int digits = std::min(60, significant - 1 - exponent);
            n = std::snprintf(buf, kNumberTextSize, "%.*f", digits, value);
            if (std::strtod(buf, nullptr) == value) break;
        }
        while (n > 0 && buf[n - 1] == '0') buf[--n] = 0;
    }
    size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), kNumberTextSize - 1);
    size_t zero = buf[0] == '-' ? 1 : 0;
    if (buf[zero] == '0' && buf[zero + 1] == '.') {
        std::memmove(buf + zero, buf + zero + 1, length - zero);
        --length;
    }
    return length;
}

std::string formatDouble(double value) {
    char buf[kNumberTextSize];
    return std::string(buf, formatDoubleInto(value, buf));
}

std::string formatInteger(long long value) {
    char buf[kNumberTextSize];
    return std::string(buf, formatIntegerInto(value, buf));
}

bool parseNumber(const char* text, size_t length, double& out) {
    std::string s(text, length);
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    s = s.substr(b, e - b + 1);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    // strtod also reads hex and "inf"; the server only knows decimal numbers.
    for (char c : s) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    out = v;
    return true;
}

}  // namespace oci7
