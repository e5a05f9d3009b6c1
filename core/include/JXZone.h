#ifndef JXZONE_H
#define JXZONE_H

#include <cstdint>

// A date and time of day as read on a clock: the fields the date functions work with.
// month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-59, millisecond 0-999.
struct JXCivilTime {
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned millisecond = 0;
};

// A time zone: turns instants into clock readings and back. local() is the C library's local zone
// (TZ), utc() is Coordinated Universal Time.
class JXZone {
public:
    static const JXZone& local() noexcept;
    static const JXZone& utc() noexcept;

    bool isLocal() const noexcept { return kind_ == Local; }

    // The clock reading in this zone of the instant `millis` (milliseconds since
    // 1970-01-01 00:00:00 UTC).
    JXCivilTime toCivil(int64_t millis) const;
    // The instant of a clock reading in this zone. Fields out of range carry over (month 13 is
    // January of the next year). A local reading that a clock change skips is read with the
    // offset in force before the change (02:30 on a spring-forward night becomes 03:30); one that
    // a change repeats gives one of its two instants.
    int64_t toMillis(const JXCivilTime& civil) const;

    // Days since 1970-01-01 of a date in the proleptic Gregorian calendar (month 1-12) and back.
    static int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) noexcept;
    static void civilFromDays(int64_t days, int& year, unsigned& month, unsigned& day) noexcept;
    // Days of a month (1-12) in a year; 0 for a month out of range.
    static unsigned daysInMonth(int year, unsigned month) noexcept;

private:
    enum Kind { Local, Utc };
    explicit JXZone(Kind kind) noexcept : kind_(kind) {}
    Kind kind_;
};

#endif
