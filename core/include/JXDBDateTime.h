#ifndef JXDBDATETIME_H
#define JXDBDATETIME_H

#include <cstdint>

#include "JXCString.h"
#include "JXDBDuration.h"
#include "JXLocale.h"
#include "JXZone.h"

#include "JXDate.h"

// The core's date-time value: an instant, kept as milliseconds since 1970-01-01 00:00:00 UTC.
// Field accessors and formatting read it in a zone (the local zone unless told otherwise).
class JXDBDateTime {
public:
    // The current time.
    JXDBDateTime();
    // The instant of a clock reading in `zone` (month 1-12; fields out of range carry over).
    JXDBDateTime(int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0,
                 unsigned second = 0, unsigned millisecond = 0, const JXZone& zone = JXZone::local());
    JXDBDateTime(const JXCivilTime& civil, const JXZone& zone = JXZone::local());
    // Midnight at the start of `date` in `zone`.
    explicit JXDBDateTime(const JXDate& date, const JXZone& zone = JXZone::local());
    // The instant `millis` milliseconds after 1970-01-01 00:00:00 UTC.
    static JXDBDateTime fromMillis(int64_t millis) noexcept;

    int64_t millis() const noexcept { return ms_; }

    // The clock reading in `zone`.
    JXCivilTime civil(const JXZone& zone = JXZone::local()) const { return zone.toCivil(ms_); }
    int year(const JXZone& zone = JXZone::local()) const { return civil(zone).year; }
    unsigned month(const JXZone& zone = JXZone::local()) const { return civil(zone).month; }
    unsigned dayOfMonth(const JXZone& zone = JXZone::local()) const { return civil(zone).day; }
    unsigned hour(const JXZone& zone = JXZone::local()) const { return civil(zone).hour; }
    unsigned minute(const JXZone& zone = JXZone::local()) const { return civil(zone).minute; }
    unsigned second(const JXZone& zone = JXZone::local()) const { return civil(zone).second; }
    unsigned millisecond(const JXZone& zone = JXZone::local()) const { return civil(zone).millisecond; }
    // The date of this instant in `zone`.
    JXDate date(const JXZone& zone = JXZone::local()) const;

    // Written by the format letters of JXLocale (Y m d H M S u) as read in `zone`.
    JXCString asString(const char* format, const JXZone& zone = JXZone::local(),
                       const JXLocale& locale = JXLocale::global()) const;
    JXCString asString(const JXCString& format, const JXZone& zone = JXZone::local(),
                       const JXLocale& locale = JXLocale::global()) const;

    // Read a date-time in `zone` from the core's text forms: Y/m/d, Y/m/d H:M, Y/m/d H:M:S and
    // Y/m/d H:M:S:u, with '-' allowed for '/', 'T' for the blank, blanks around the text, and a
    // fraction of a second after a '.' (".5" is 500 milliseconds; digits past three are cut).
    // Returns true and sets `result` when the text is one of them with fields in range; otherwise
    // false and `result` is unchanged.
    static bool parse(const JXCString& text, JXDBDateTime& result, const JXZone& zone = JXZone::local());

    JXDBDateTime& operator+=(JXDBDuration d) noexcept { ms_ += d.milliseconds(); return *this; }
    friend JXDBDuration operator-(JXDBDateTime a, JXDBDateTime b) noexcept { return JXDBDuration(a.ms_ - b.ms_); }
    friend bool operator==(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ == b.ms_; }
    friend bool operator!=(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ != b.ms_; }
    friend bool operator<(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ < b.ms_; }
    friend bool operator<=(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ <= b.ms_; }
    friend bool operator>(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ > b.ms_; }
    friend bool operator>=(JXDBDateTime a, JXDBDateTime b) noexcept { return a.ms_ >= b.ms_; }

private:
    struct Raw {};
    JXDBDateTime(Raw, int64_t millis) noexcept : ms_(millis) {}
    int64_t ms_;
};

#endif
