/*
 * Converts dates between broken-down fields and three outside forms: the stored text, the 7-byte
 * DATE and text laid out by a format string. Each reader fills a local DateFields, checks it with
 * validDate and writes the caller's only on success, so a failed read leaves the output untouched.
 * Reading by format has two steps, so that many texts can share one parsed format: readDateFormat
 * turns the format into a list of elements, and parseDateWithFormat walks that list along the
 * text. Writing by format scans the format string directly.
 */
#include "date_codec.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace oci7 {

const char* const kDefaultDateFormat = "DD-MON-YY";

namespace {

// Upper case, because matchUpper folds only the text it examines. The first three letters of each
// name also serve as the abbreviation.
const char* const kMonthNames[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// 2000 is a leap year by the 400 rule; 1900 is not, being divisible by 100 only.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
int daysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `digits` decimal digits (fewer when the text ends or a non-digit follows,
// but at least one).
bool readNumber(std::string_view s, size_t& pos, int maxDigits, int& value) {
    size_t start = pos;
    value = 0;
    // The digit limit lets fields stand without separators: by YYYYMMDD, "19980305" splits into
    // 1998, 03 and 05. The cast keeps negative char values out of isdigit, where they are
    // undefined.
    while (pos < s.size() && pos - start < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(s[pos]))) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    return pos > start;
}

// Tests for a prefix at pos, ignoring the case of the text; `word` must be upper case. As "YY"
// also matches the start of "YYYY", callers have to try the longer word first.
bool matchUpper(std::string_view s, size_t pos, const char* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= s.size() || std::toupper(static_cast<unsigned char>(s[pos + i])) != word[i]) return false;
    }
    return true;
}

size_t wordLength(const char* w) {
    size_t n = 0;
    while (w[n]) ++n;
    return n;
}

}  // namespace

bool validDate(const DateFields& d) {
    // The order matters: the month's range is tested before daysInMonth uses it as an index.
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= daysInMonth(d.year, d.month) && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 &&
           d.minute <= 59 && d.second >= 0 && d.second <= 59;
}

namespace {

// Reads `count` digits at text[at]; false on anything else.
bool digitsAt(const char* text, size_t at, size_t count, int& value) {
    value = 0;
    // Does no bounds check of its own; the caller has already settled the length.
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

// Runs for every fetched DATE, so it reads the text in place.
bool parseStoredDate(const char* text, size_t length, DateFields& out) {
    // Just these two lengths pass, which keeps every fixed offset below inside the text. With 10
    // characters the time keeps its defaults, midnight.
    if (length != 10 && length != 19) return false;
    DateFields d;
    if (!digitsAt(text, 0, 4, d.year) || text[4] != '-' || !digitsAt(text, 5, 2, d.month) || text[7] != '-' ||
        !digitsAt(text, 8, 2, d.day))
        return false;
    if (length == 19) {
        if ((text[10] != ' ' && text[10] != 'T') || !digitsAt(text, 11, 2, d.hour) || text[13] != ':' ||
            !digitsAt(text, 14, 2, d.minute) || text[16] != ':' || !digitsAt(text, 17, 2, d.second))
            return false;
    }
    if (!validDate(d)) return false;
    out = d;
    return true;
}

size_t formatStoredDateInto(const DateFields& d, char* out) {
    // Checks only that each field fits its fixed number of digits, not that the date is real.
    // Anything wider or negative would spoil the digit arithmetic below and goes through snprintf
    // instead.
    bool plain = d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99 &&
                 d.hour >= 0 && d.hour <= 99 && d.minute >= 0 && d.minute <= 99 && d.second >= 0 && d.second <= 99;
    if (!plain)
        return static_cast<size_t>(std::snprintf(out, kStoredDateSize, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month,
                                                 d.day, d.hour, d.minute, d.second));
    // Written by hand: dates are bound by the thousand.
    auto two = [](char* p, int v) {
        p[0] = static_cast<char>('0' + v / 10);
        p[1] = static_cast<char>('0' + v % 10);
    };
    // The year is written as two pairs: 1998 gives 19 and 98.
    two(out, d.year / 100);
    two(out + 2, d.year % 100);
    out[4] = '-';
    two(out + 5, d.month);
    out[7] = '-';
    two(out + 8, d.day);
    out[10] = ' ';
    two(out + 11, d.hour);
    out[13] = ':';
    two(out + 14, d.minute);
    out[16] = ':';
    two(out + 17, d.second);
    // The terminating NUL is not counted in the returned 19.
    out[19] = 0;
    return 19;
}

std::string formatStoredDate(const DateFields& d) {
    char buf[kStoredDateSize];
    return std::string(buf, formatStoredDateInto(d, buf));
}

// Century and year of century are stored plus 100, the time fields plus 1. For example, 1998-03-05
// 14:30:00 becomes 119, 198, 3, 5, 15, 31, 1. Nothing is checked here, so the fields should
// already be valid.
void encodeDate(const DateFields& d, unsigned char out[7]) {
    out[0] = static_cast<unsigned char>(d.year / 100 + 100);
    out[1] = static_cast<unsigned char>(d.year % 100 + 100);
    out[2] = static_cast<unsigned char>(d.month);
    out[3] = static_cast<unsigned char>(d.day);
    out[4] = static_cast<unsigned char>(d.hour + 1);
    out[5] = static_cast<unsigned char>(d.minute + 1);
    out[6] = static_cast<unsigned char>(d.second + 1);
}

bool decodeDate(const unsigned char in[7], DateFields& out) {
    DateFields d;
    d.year = (in[0] - 100) * 100 + (in[1] - 100);
    d.month = in[2];
    d.day = in[3];
    d.hour = in[4] - 1;
    d.minute = in[5] - 1;
    d.second = in[6] - 1;
    // The second byte needs its own test because validDate sees only the combined year: 119 and 50
    // would give 1850, and 119 and 200 would give 2000, both plausible. A zero time byte turns
    // into -1 and is refused by validDate.
    if (in[1] < 100 || in[1] > 199 || !validDate(d)) return false;
    out = d;
    return true;
}

// Tries the words at each position, longer ones before their own prefixes: YYYY before YY, MONTH
// before MON, HH24 and HH12 before HH. "DD-MON-YY" yields Day, Separator, MonthAbbreviation,
// Separator, Year2. Keep the order in step with formatDateWithFormat, which repeats it.
void readDateFormat(const std::string& format, DateFormat& out) {
    using E = DateFormat::Element;
    out.text = format;
    out.elements.clear();
    out.known = true;
    size_t f = 0;
    while (f < format.size()) {
        if (matchUpper(format, f, "YYYY")) {
            out.elements.push_back(E::Year4);
            f += 4;
        } else if (matchUpper(format, f, "YY") || matchUpper(format, f, "RR")) {
            out.elements.push_back(matchUpper(format, f, "RR") ? E::RoundYear2 : E::Year2);
            f += 2;
        } else if (matchUpper(format, f, "MONTH") || matchUpper(format, f, "MON")) {
            bool full = matchUpper(format, f, "MONTH");
            out.elements.push_back(full ? E::MonthName : E::MonthAbbreviation);
            f += full ? 5 : 3;
        } else if (matchUpper(format, f, "MM")) {
            out.elements.push_back(E::Month);
            f += 2;
        } else if (matchUpper(format, f, "MI")) {
            out.elements.push_back(E::Minute);
            f += 2;
        } else if (matchUpper(format, f, "DD")) {
            out.elements.push_back(E::Day);
            f += 2;
        } else if (matchUpper(format, f, "HH24")) {
            out.elements.push_back(E::Hour24);
            f += 4;
        } else if (matchUpper(format, f, "HH12") || matchUpper(format, f, "HH")) {
            out.elements.push_back(E::Hour12);
            f += matchUpper(format, f, "HH12") ? 4 : 2;
        } else if (matchUpper(format, f, "SS")) {
            out.elements.push_back(E::Second);
            f += 2;
        } else if (matchUpper(format, f, "AM") || matchUpper(format, f, "PM")) {
            out.elements.push_back(E::Meridian);
            f += 2;
        } else if (std::isalnum(static_cast<unsigned char>(format[f]))) {
            out.known = false;  // a format element this server does not know: no text matches
            return;
        } else {
            // Each punctuation character or blank gives an element of its own, so ", " becomes two
            // separators.
            out.elements.push_back(E::Separator);
            ++f;
        }
    }
}

namespace {

// The field that a two-digit element other than a year or a 12-hour clock's hour reads.
int DateFields::*twoDigitField(DateFormat::Element element) {
    // Returns a pointer to member, so that one case in the parser can serve five elements. Second
    // is reached through the default.
    switch (element) {
        case DateFormat::Element::Month: return &DateFields::month;
        case DateFormat::Element::Minute: return &DateFields::minute;
        case DateFormat::Element::Day: return &DateFields::day;
        case DateFormat::Element::Hour24: return &DateFields::hour;
        default: return &DateFields::second;
    }
}

}  // namespace

// Consumes the text from left to right, one element at a time. Fields the format does not mention
// keep their defaults, so "HH24:MI" alone gives a time on 1 January of year 1.
bool parseDateWithFormat(std::string_view text, const DateFormat& format, DateFields& out) {
    using E = DateFormat::Element;
    DateFields d;
    bool pm = false;
    bool twelveHour = false;
    size_t t = 0;
    auto skipSpaces = [&]() {
        while (t < text.size() && text[t] == ' ') ++t;
    };
    for (E element : format.elements) {
        int v = 0;
        switch (element) {
            case E::Year4:
                // Fewer digits are accepted and taken literally: "98" read by YYYY is the year 98.
                if (!readNumber(text, t, 4, v)) return false;
                d.year = v;
                break;
            case E::Year2:
            case E::RoundYear2:
                if (!readNumber(text, t, 2, v)) return false;
                // RR splits at 50: 49 gives 2049 and 50 gives 1950. YY adds 2000 whatever the
                // value, so 98 becomes 2098.
                d.year = (element == E::RoundYear2 && v >= 50 ? 1900 : 2000) + v;
                break;
            case E::MonthName:
            case E::MonthAbbreviation: {
                bool full = element == E::MonthName;
                bool found = false;
                for (int m = 0; m < 12 && !found; ++m) {
                    size_t len = full ? wordLength(kMonthNames[m]) : 3;
                    // Copied to get a NUL-terminated prefix, which matchUpper needs to stop after
                    // three letters for an abbreviation.
                    std::string name(kMonthNames[m], len);
                    if (matchUpper(text, t, name.c_str())) {
                        d.month = m + 1;
                        t += len;
                        found = true;
                    }
                }
                if (!found) return false;
                break;
            }
            case E::Month:
            case E::Minute:
            case E::Day:
            case E::Hour24:
            case E::Second:
                if (!readNumber(text, t, 2, v)) return false;
                d.*twoDigitField(element) = v;
                break;
            case E::Hour12:
                if (!readNumber(text, t, 2, v) || v < 1 || v > 12) return false;
                // 12 becomes 0, so that adding 12 for PM gives noon as 12, while 12 AM stays 0.
                d.hour = v % 12;
                twelveHour = true;
                break;
            case E::Meridian:
                // Either word is accepted whether the format says AM or PM; the text decides.
                if (matchUpper(text, t, "PM")) {
                    pm = true;
                } else if (!matchUpper(text, t, "AM")) {
                    return false;
                }
                t += 2;
                break;
            case E::Separator:
                // Separators match any run of punctuation or blanks in the text.
                skipSpaces();
                // Takes at most one punctuation character, with blanks around it, and may take
                // nothing at all: "19980305" also matches YYYY-MM-DD.
                if (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t]))) ++t;
                skipSpaces();
                break;
        }
    }
    // Text left over after the last element is a mismatch, not ignored.
    if (!format.known || t != text.size()) return false;
    // Applied after the loop because the meridian may come before the hour in the format. With
    // HH24 the PM mark has no effect.
    if (twelveHour && pm) d.hour += 12;
    if (!validDate(d)) return false;
    out = d;
    return true;
}

bool parseDateWithFormat(const std::string& text, const std::string& format, DateFields& out) {
    DateFormat read;
    readDateFormat(format, read);
    return parseDateWithFormat(text, read, out);
}

// The month must be 1 to 12 when the format names it, as it indexes kMonthNames. Names come out in
// upper case even for a format such as "Mon".
std::string formatDateWithFormat(const DateFields& d, const std::string& format) {
    std::string out;
    char buf[16];
    size_t f = 0;
    while (f < format.size()) {
        if (matchUpper(format, f, "YYYY")) {
            std::snprintf(buf, sizeof buf, "%04d", d.year);
            f += 4;
        } else if (matchUpper(format, f, "YY") || matchUpper(format, f, "RR")) {
            std::snprintf(buf, sizeof buf, "%02d", d.year % 100);
            f += 2;
        } else if (matchUpper(format, f, "MONTH")) {
            // Pads to nine characters, the length of SEPTEMBER, so MAY is followed by six blanks.
            std::snprintf(buf, sizeof buf, "%-9s", kMonthNames[d.month - 1]);
            f += 5;
        } else if (matchUpper(format, f, "MON")) {
            std::snprintf(buf, sizeof buf, "%.3s", kMonthNames[d.month - 1]);
            f += 3;
        } else if (matchUpper(format, f, "MM")) {
            std::snprintf(buf, sizeof buf, "%02d", d.month);
            f += 2;
        } else if (matchUpper(format, f, "MI")) {
            std::snprintf(buf, sizeof buf, "%02d", d.minute);
            f += 2;
        } else if (matchUpper(format, f, "DD")) {
            std::snprintf(buf, sizeof buf, "%02d", d.day);
            f += 2;
        } else if (matchUpper(format, f, "HH24")) {
            std::snprintf(buf, sizeof buf, "%02d", d.hour);
            f += 4;
        } else if (matchUpper(format, f, "HH12") || matchUpper(format, f, "HH")) {
            // Hours 0 and 12 both show as 12, and 13 shows as 01.
            std::snprintf(buf, sizeof buf, "%02d", d.hour % 12 == 0 ? 12 : d.hour % 12);
            f += matchUpper(format, f, "HH12") ? 4 : 2;
        } else if (matchUpper(format, f, "SS")) {
            std::snprintf(buf, sizeof buf, "%02d", d.second);
            f += 2;
        } else if (matchUpper(format, f, "AM") || matchUpper(format, f, "PM")) {
            // The hour picks the word, whichever of the two the format holds.
            std::snprintf(buf, sizeof buf, "%s", d.hour < 12 ? "AM" : "PM");
            f += 2;
        } else {
            // Letters that form no known element are copied as they are, whereas reading refuses
            // such a format.
            buf[0] = format[f];
            buf[1] = 0;
            ++f;
        }
        out += buf;
    }
    return out;
}

DateFields currentDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateFields d;
    // The tm structure counts years from 1900 and months from 0.
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    return d;
}

}  // namespace oci7
