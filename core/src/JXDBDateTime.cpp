/*
 * Keeps a moment as one count of milliseconds, ms_, and converts to and from calendar fields only
 * at the edges, through a JXZone. The same value can therefore print as different dates in
 * different zones. Parsing tries fixed year-first forms and goes through the same conversion.
 */
#include "JXDBDateTime.h"

#include <ctime>

#include "JXDate.h"
#include "JXDateText.h"


JXDBDateTime::JXDBDateTime() {
    std::timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Whole seconds are scaled to milliseconds and the nanoseconds are cut, not rounded: 1,999,999
    // ns adds 1 ms.
    ms_ = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

JXDBDateTime::JXDBDateTime(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second,
                           unsigned millisecond, const JXZone& zone)
    : ms_(zone.toMillis(JXCivilTime{year, month, day, hour, minute, second, millisecond})) {}

JXDBDateTime::JXDBDateTime(const JXCivilTime& civil, const JXZone& zone) : ms_(zone.toMillis(civil)) {}

JXDBDateTime::JXDBDateTime(const JXDate& date, const JXZone& zone) : ms_(zone.toMillis(date.civil())) {}

// The Raw tag selects the constructor that stores the count as it is, with no zone involved.
JXDBDateTime JXDBDateTime::fromMillis(int64_t millis) noexcept { return JXDBDateTime(Raw(), millis); }

JXDate JXDBDateTime::date(const JXZone& zone) const { return JXDate(*this, zone); }

JXCString JXDBDateTime::asString(const char* format, const JXZone& zone, const JXLocale& locale) const {
    return locale.format(format, zone.toCivil(ms_));
}

JXCString JXDBDateTime::asString(const JXCString& format, const JXZone& zone, const JXLocale& locale) const {
    return locale.format(format.data(), zone.toCivil(ms_));
}

// Returns false and leaves result unchanged when no form fits.
bool JXDBDateTime::parse(const JXCString& text, JXDBDateTime& result, const JXZone& zone) {
    static const char* const forms[] = {"Y/m/d H:M:S:u", "Y/m/d H:M:S", "Y/m/d H:M", "Y/m/d"};
    JXCString t = normalisedDateText(text, true);
    // A fraction of a second (".5", ".123456") is read as milliseconds: three digits, padded or cut.
    size_t dot = t.last('.');
    // Only a dot after the first space is a fraction, so dots inside the date part are left alone.
    if (dot != JXCString::npos && t.first(' ') != JXCString::npos && dot > t.first(' ')) {
        JXCString digits = t.subString(dot + 1);
        if (digits.isEmpty() || digits.length() > 9) return false;
        // Growing the text leaves null characters, which the loop turns into zeros: ".5" becomes
        // "500", and ".123456" becomes "123".
        digits.resize(3);
        for (size_t i = 0; i < 3; ++i) {
            if (digits[i] == '\0') digits[i] = '0';
        }
        t.resize(dot);
        // The fraction is joined on with a colon to suit the first form: "10:20:30.5" ends as
        // "10:20:30:500".
        t.append(':').append(digits);
    }
    for (const char* form : forms) {
        // Declared inside the loop so that fields filled by a form that failed cannot leak into
        // the next try.
        JXCivilTime c;
        if (JXLocale::global().parse(t, form, c)) {
            result = JXDBDateTime(c, zone);
            return true;
        }
    }
    return false;
}
