/*
 * Turns broken-down times into text and back by walking a format string in which Y, m, d, H, M, S
 * and u stand for fields and other characters for themselves. Formatting pads the fields with
 * zeros and collects them in a small stack buffer. Parsing also takes shorter fields, fills the
 * caller's time as it goes and checks the ranges only once the whole text has matched.
 */
#include "JXLocale.h"

#include <cstdlib>
#include <cstring>

namespace {

// Writes value with at least `width` digits at out (room for 24 bytes); returns the length.
size_t writeDigits(char* out, long long value, int width) {
    // The fields of dates as they are mostly written: exactly `width` digits.
    if (width >= 2 && width <= 4 && value >= 0 && value < (width == 2 ? 100 : width == 3 ? 1000 : 10000)) {
        // Filled from the right, so 7 at width 2 becomes "07".
        for (int i = width - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        return static_cast<size_t>(width);
    }
    char buffer[24];
    bool negative = value < 0;
    // Negated in unsigned arithmetic, because -value would overflow for the most negative long
    // long.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    int n = 0;
    // Runs at least once, so that 0 still gives a digit. The digits come lowest first and are
    // turned round when copied to out.
    do {
        buffer[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width) buffer[n++] = '0';
    size_t length = 0;
    // The sign is not counted in width: -5 at width 4 gives "-0005".
    if (negative) out[length++] = '-';
    while (n) out[length++] = buffer[--n];
    return length;
}

// Reads between `minDigits` and `maxDigits` digits at text[pos]; advances pos.
bool readNumber(const JXCString& text, size_t& pos, int minDigits, int maxDigits, long long& value) {
    int n = 0;
    long long v = 0;
    // Stopping at maxDigits lets fields stand side by side: "20240131" read with "Ymd" gives 2024,
    // 1 and 31.
    while (pos < text.length() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        ++pos;
        ++n;
    }
    if (n < minDigits) return false;
    value = v;
    return true;
}

}  // namespace

const JXLocale& JXLocale::global() noexcept {
    static const JXLocale locale;
    return locale;
}

JXCString JXLocale::format(const char* format, const JXCivilTime& c) const {
    JXCString out;
    if (!format) return out;
    out.reserve(std::strlen(format) + 8);
    appendFormatted(out, format, c);
    return out;
}

void JXLocale::appendFormatted(JXCString& out, const char* format, const JXCivilTime& c) const {
    if (!format) return;
    // Written into a buffer and appended in pieces: dates are written by the thousand.
    char buffer[128];
    size_t n = 0;
    for (const char* p = format; *p; ++p) {
        // A field may take 24 bytes, so the buffer is emptied as soon as fewer than 25 are free,
        // that is from n = 104.
        if (n + 25 > sizeof buffer) {
            out.append(buffer, n);
            n = 0;
        }
        switch (*p) {
        case 'Y': n += writeDigits(buffer + n, c.year, 4); break;
        case 'm': n += writeDigits(buffer + n, c.month, 2); break;
        case 'd': n += writeDigits(buffer + n, c.day, 2); break;
        case 'H': n += writeDigits(buffer + n, c.hour, 2); break;
        case 'M': n += writeDigits(buffer + n, c.minute, 2); break;
        case 'S': n += writeDigits(buffer + n, c.second, 2); break;
        case 'u': n += writeDigits(buffer + n, c.millisecond, 3); break;
        default: buffer[n++] = *p;
        }
    }
    out.append(buffer, n);
}

// Fields are stored as they are read, so c may be partly changed when this returns false. Fields
// the format does not name keep the caller's values and are range-checked too: for "H:M", c must
// come in with a valid date.
bool JXLocale::parse(const JXCString& text, const char* format, JXCivilTime& c) const {
    if (!format) return false;
    size_t pos = 0;
    for (const char* p = format; *p; ++p) {
        long long v = 0;
        switch (*p) {
        case 'Y': {
            bool negative = pos < text.length() && text[pos] == '-';
            if (negative) ++pos;
            if (!readNumber(text, pos, 1, 4, v)) return false;
            c.year = static_cast<int>(negative ? -v : v);
            break;
        }
        case 'm': if (!readNumber(text, pos, 1, 2, v)) return false; c.month = static_cast<unsigned>(v); break;
        case 'd': if (!readNumber(text, pos, 1, 2, v)) return false; c.day = static_cast<unsigned>(v); break;
        case 'H': if (!readNumber(text, pos, 1, 2, v)) return false; c.hour = static_cast<unsigned>(v); break;
        case 'M': if (!readNumber(text, pos, 1, 2, v)) return false; c.minute = static_cast<unsigned>(v); break;
        case 'S': if (!readNumber(text, pos, 1, 2, v)) return false; c.second = static_cast<unsigned>(v); break;
        // The digits are a count of milliseconds, not a decimal fraction: "5" means 5 ms, not 500.
        case 'u': if (!readNumber(text, pos, 1, 3, v)) return false; c.millisecond = static_cast<unsigned>(v); break;
        default:
            if (pos >= text.length() || text[pos] != *p) return false;
            ++pos;
        }
    }
    // Text left over after the format is used up makes the parse fail.
    if (pos != text.length()) return false;
    // Checked last because the day's limit needs both year and month, which may come in any order:
    // 29 February passes for 2024 but not for 2023.
    return c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= JXZone::daysInMonth(c.year, c.month) &&
           c.hour <= 23 && c.minute <= 59 && c.second <= 59 && c.millisecond <= 999;
}
