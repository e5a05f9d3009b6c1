/*
 * Turns numbers into the server's text and fits exact numbers to a declared NUMBER type. The
 * buffer versions do the formatting and the string versions wrap them, so both give the same text.
 * Each buffer must hold kNumberTextSize bytes.
 */
#include "number_text.h"

#include <ocidfn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace oci7 {

namespace {

// NUMBER keeps 38 significant digits of magnitudes below 1E126; smaller ones than 1E-130 are 0.
const int kMaxNumberDigits = 38;
const int kOverflowExponent = 126;
const int kUnderflowExponent = -130;

}  // namespace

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
        // Fifteen digits keep 0.1 short; a value they do not read back exactly, such as 0.1 + 0.2,
        // gets seventeen.
        if (std::strtod(buf, nullptr) != value) n = std::snprintf(buf, kNumberTextSize, "%.17g", value);
    } else {
        int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
        for (int significant : {15, 17}) {
            // For 0.00001234 the exponent is -5, so 15 significant digits need 14 + 5 = 19
            // decimals; the zeros at the end are cut afterwards.
            int digits = std::min(60, significant - 1 - exponent);
            n = std::snprintf(buf, kNumberTextSize, "%.*f", digits, value);
            if (std::strtod(buf, nullptr) == value) break;
        }
        while (n > 0 && buf[n - 1] == '0') buf[--n] = 0;
    }
    size_t length = n < 0 ? 0 : std::min(static_cast<size_t>(n), kNumberTextSize - 1);
    size_t zero = buf[0] == '-' ? 1 : 0;
    if (buf[zero] == '0' && buf[zero + 1] == '.') {
        // The ranges overlap, hence memmove; the count includes the terminator. "-0.5" becomes
        // "-.5".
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

std::string formatNumber(const decimaltext::Number& n) { return decimaltext::format(n, -1, false); }

Failure fitNumber(decimaltext::Number& n, int precision, int scale) {
    if (precision == 0) {
        decimaltext::roundToDigits(n, kMaxNumberDigits);
        if (!n.below(kOverflowExponent)) return {OCI7_NUMERIC_OVERFLOW, "numeric overflow"};
        if (n.below(kUnderflowExponent)) n = decimaltext::Number();
        return {};
    }
    // Rounding comes before the range check because it can add a digit: in NUMBER(5,2), 999.995
    // becomes 1000 and is refused, while 999.994 fits as 999.99.
    decimaltext::roundToScale(n, scale);
    if (!n.below(precision - scale))
        return {OCI7_PRECISION_EXCEEDED, "value larger than NUMBER(" + std::to_string(precision) + "," + std::to_string(scale) + ") allows"};
    return {};
}

}  // namespace oci7
