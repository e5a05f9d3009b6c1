/*
 * Splits number text into a sign, significant digits and a power of ten, rounds on those digits,
 * and turns them back into text, an integer or a double. Text goes through scan, which only marks
 * where the parts lie: parse copies the digits from there into a Number, while compareText walks
 * the two texts in place. Doubles also enter as text through parse, and both rounding calls end in
 * cut. Since first and last digits are kept non-zero, equal values have equal digits and exponent,
 * which the comparisons and the integer test rely on. No state is kept between calls.
 */
#include "decimal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace decimaltext {

namespace {

// Written exponents stop growing here: far beyond any number a server keeps.
const long kExponentLimit = 1000000;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the parts of a number text lie: the digits and point of the mantissa, its first
// significant digit, and the exponent of that digit (value = 0.D1... * 10^exponent).
struct Scan {
    bool negative = false;
    const char* first = nullptr;  // first non-zero digit, or mantissaEnd for zero
    const char* mantissaEnd = nullptr;
    long exponent = 0;
    bool zero() const { return first == mantissaEnd; }
};

// Marks the parts of the text without copying digits, so it has no limit on their number. It sets
// negative only when it meets a sign, so s must come in fresh.
bool scan(const char* p, size_t size, Scan& s) {
    const char* end = p + size;
    while (p < end && isBlank(*p)) ++p;
    while (end > p && isBlank(end[-1])) --end;
    if (p < end && (*p == '+' || *p == '-')) {
        s.negative = *p == '-';
        ++p;
    }
    bool digits = false, point = false;
    long integerDigits = 0;  // digits before the point
    long leading = 0;        // zero digits before the first significant one
    s.first = nullptr;
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            digits = true;
            if (!point) ++integerDigits;
            if (s.first == nullptr) {
                if (*p != '0') s.first = p;
                else ++leading;
            }
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Rejects empty text, a lone sign and a lone point.
    if (!digits) return false;
    s.mantissaEnd = p;
    // No significant digit was found, so first meets mantissaEnd, which is how zero() knows the
    // value is zero.
    if (s.first == nullptr) s.first = p;
    long written = 0;
    if (p < end) {
        if (*p != 'e' && *p != 'E') return false;
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end) return false;
        for (; p < end; ++p) {
            if (!isDigit(*p)) return false;
            // Once the limit is reached further digits are checked but not added, so a very long
            // exponent cannot overflow written.
            if (written < kExponentLimit) written = written * 10 + (*p - '0');
        }
        if (negativeExponent) written = -written;
    }
    // "120.5" gives 3 - 0 + 0 = 3, meaning 0.1205 * 10^3; "0.05" has one integer digit and two
    // leading zeros, so 1 - 2 = -1, meaning 0.5 * 10^-1.
    s.exponent = integerDigits - leading + written;
    return true;
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void cut(Number& n, int keep) {
    if (keep >= n.length) return;
    // The first digit lies at least one place below the rounding position, so the value is under a
    // tenth of a unit and becomes zero.
    if (keep < 0) {
        n = Number();
        return;
    }
    // keep may be 0 here: 0.5 rounded to an integer looks at its first digit and becomes 1.
    bool up = n.digits[keep] >= '5';
    n.length = keep;
    if (up) {
        int k = keep - 1;
        while (k >= 0 && n.digits[k] == '9') --k;
        if (k >= 0) {
            ++n.digits[k];
            n.length = k + 1;
        } else {
            // Every kept digit was 9, or none was kept, so the carry makes a new leading 1 one
            // place higher: 9.96 cut to two digits becomes 0.1 * 10^2, which is 10.
            n.digits[0] = '1';
            n.length = 1;
            ++n.exponent;
        }
    }
    while (n.length > 0 && n.digits[n.length - 1] == '0') --n.length;
    // Resetting the whole Number also clears sign and exponent, so a negative value rounded away
    // leaves plain zero.
    if (n.length == 0) n = Number();
}

// Both values must be non-zero. With no leading zeros the larger exponent wins; with no trailing
// zeros, a number whose digits merely continue the other's is the larger.
int compareMagnitude(const Number& a, const Number& b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    int common = a.length < b.length ? a.length : b.length;
    int c = std::memcmp(a.digits, b.digits, static_cast<size_t>(common));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

int sign(bool negative, bool zero) { return zero ? 0 : (negative ? -1 : 1); }

}  // namespace

bool parse(const char* text, size_t size, Number& out) {
    Scan s;
    // A text that is no number leaves out untouched; an exponent beyond the limit fails later,
    // after out was reset to zero.
    if (!scan(text, size, s)) return false;
    out = Number();
    if (s.zero()) return true;
    if (s.exponent > kExponentLimit || s.exponent < -kExponentLimit) return false;
    for (const char* p = s.first; p < s.mantissaEnd && out.length < Number::kMaxDigits; ++p) {
        if (*p != '.') out.digits[out.length++] = *p;
    }
    while (out.digits[out.length - 1] == '0') --out.length;
    out.negative = s.negative;
    out.exponent = static_cast<int>(s.exponent);
    return true;
}

Number fromInteger(int64_t value) {
    Number n;
    // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit
    // int64_t.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char reversed[24];
    int count = 0;
    for (; magnitude != 0; magnitude /= 10) reversed[count++] = static_cast<char>('0' + magnitude % 10);
    // The exponent is taken before trailing zeros go: 1200 becomes digits "12" with exponent 4.
    n.exponent = count;
    while (count > 0) n.digits[n.length++] = reversed[--count];
    while (n.length > 0 && n.digits[n.length - 1] == '0') --n.length;
    n.negative = value < 0;
    return n;
}

bool fromDouble(double value, Number& out) {
    if (!std::isfinite(value)) return false;
    char buffer[40];
    int size = std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return parse(buffer, static_cast<size_t>(size), out);
}

void roundToScale(Number& n, int scale) {
    if (n.length == 0) return;
    // Digits before the point plus the scale: 123.456 at scale 2 keeps 3 + 2 = 5 digits, giving
    // 123.46; at scale -2 it keeps 1, giving 100.
    long keep = static_cast<long>(n.exponent) + scale;
    cut(n, keep > Number::kMaxDigits ? Number::kMaxDigits : (keep < -1 ? -1 : static_cast<int>(keep)));
}

void roundToDigits(Number& n, int digits) { cut(n, digits); }

std::string format(const Number& n, int fractionDigits, bool leadingZero) {
    std::string out;
    if (n.negative) out += '-';
    if (n.exponent > 0 && n.length > 0) {
        int whole = n.exponent < n.length ? n.exponent : n.length;
        out.append(n.digits, static_cast<size_t>(whole));
        out.append(static_cast<size_t>(n.exponent - whole), '0');
    } else if (leadingZero || fractionDigits == 0 || n.length == 0) {
        out += '0';
    }
    long count = fractionDigits;
    // As many places as the last digit needs: 0.05 has one digit and exponent -1, so 1 + 1 = 2.
    if (count < 0) count = n.length > n.exponent ? static_cast<long>(n.length) - n.exponent : 0;
    if (count > 0) {
        out += '.';
        for (long k = 0; k < count; ++k) {
            // A negative index stands for a zero between the point and the first digit, one past
            // length for padding on the right.
            long index = static_cast<long>(n.exponent) + k;
            out += index >= 0 && index < n.length ? n.digits[index] : '0';
        }
    }
    return out;
}

bool heldByDouble(const char* literal, size_t size) {
    const int kDoubleDigits = 15;
    Number n;
    if (!parse(literal, size, n) || n.isZero()) return true;
    // Trailing zeros are already gone and do not count. The exponent bounds stay inside the range
    // where a double has full precision.
    return n.length <= kDoubleDigits && n.below(300) && !n.below(-300);
}

bool toInt64(const Number& n, int64_t& out) {
    if (n.length == 0) {
        out = 0;
        return true;
    }
    // More digits than the exponent means some lie right of the point; an exponent above 19 means
    // at least 10^19, too large for int64_t.
    if (n.length > n.exponent || n.exponent > 19) return false;
    uint64_t value = 0;
    for (int k = 0; k < n.exponent; ++k) {
        unsigned digit = k < n.length ? static_cast<unsigned>(n.digits[k] - '0') : 0;
        if (value > (UINT64_MAX - digit) / 10u) return false;
        value = value * 10u + digit;
    }
    // Negative values reach one further, so INT64_MIN is accepted.
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (n.negative ? 1u : 0u);
    if (value > limit) return false;
    out = n.negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

double toDouble(const Number& n) {
    if (n.length == 0) return 0;
    char buffer[Number::kMaxDigits + 24];
    // The digits have no terminating NUL, so their length is passed as the precision.
    int size = std::snprintf(buffer, sizeof buffer, "%s0.%.*se%d", n.negative ? "-" : "", n.length, n.digits, n.exponent);
    return size > 0 ? std::strtod(buffer, nullptr) : 0;
}

int compare(const Number& a, const Number& b) {
    int sa = sign(a.negative, a.length == 0), sb = sign(b.negative, b.length == 0);
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    int c = compareMagnitude(a, b);
    return sa < 0 ? -c : c;
}

// Compares the texts themselves rather than parsed Numbers, so digits beyond kMaxDigits still
// count.
int compareText(const char* a, size_t aSize, const char* b, size_t bSize) {
    Scan x, y;
    bool xNumber = scan(a, aSize, x), yNumber = scan(b, bSize, y);
    if (!xNumber || !yNumber) {
        if (xNumber != yNumber) return xNumber ? -1 : 1;
        size_t common = aSize < bSize ? aSize : bSize;
        int c = common ? std::memcmp(a, b, common) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
    }
    int sx = sign(x.negative, x.zero()), sy = sign(y.negative, y.zero());
    if (sx != sy) return sx < sy ? -1 : 1;
    if (sx == 0) return 0;
    int c = 0;
    if (x.exponent != y.exponent) {
        c = x.exponent < y.exponent ? -1 : 1;
    } else {
        // The significant digits side by side; past the end of one, the other's decide only if
        // one of them is not zero.
        const char* p = x.first;
        const char* q = y.first;
        for (;;) {
            while (p < x.mantissaEnd && *p == '.') ++p;
            while (q < y.mantissaEnd && *q == '.') ++q;
            bool pEnd = p == x.mantissaEnd, qEnd = q == y.mantissaEnd;
            if (pEnd || qEnd) {
                // "1.5" against "1.50" leaves only "0", so they are equal; against "1.501" it
                // leaves "01", so the shorter is smaller.
                const char* rest = pEnd ? q : p;
                const char* restEnd = pEnd ? y.mantissaEnd : x.mantissaEnd;
                while (rest < restEnd && (*rest == '0' || *rest == '.')) ++rest;
                if (rest < restEnd) c = pEnd ? -1 : 1;
                break;
            }
            if (*p != *q) {
                c = *p < *q ? -1 : 1;
                break;
            }
            ++p;
            ++q;
        }
    }
    return sx < 0 ? -c : c;
}

}  // namespace decimaltext
