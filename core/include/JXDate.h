#ifndef JXDATE_H
#define JXDATE_H

#include <cstdint>

#include "JXCString.h"
#include "JXLocale.h"
#include "JXZone.h"

class JXDBDateTime;

// A calendar date without a time of day, kept as days since 1970-01-01 (proleptic Gregorian).
class JXDate {
public:
    // Today in the local zone.
    JXDate();
    // The date (month 1-12; a day or month out of range carries over, as 2000/02/30 is 2000/03/01).
    JXDate(int year, unsigned month, unsigned day) noexcept;
    // The date of `dateTime` in `zone`.
    explicit JXDate(const JXDBDateTime& dateTime, const JXZone& zone = JXZone::local());
    // The date `days` days after 1970-01-01.
    static JXDate fromDayNumber(int64_t days) noexcept;

    int64_t dayNumber() const noexcept { return days_; }
    int year() const noexcept;
    unsigned month() const noexcept;
    unsigned dayOfMonth() const noexcept;
    // The fields as a clock reading at midnight.
    JXCivilTime civil() const noexcept;

    // Written by the format letters of JXLocale (H, M, S and u read as midnight).
    JXCString asString(const char* format, const JXLocale& locale = JXLocale::global()) const;
    // Read a date from the forms Y/m/d or Y-m-d (blanks around allowed); true and `result` set on
    // success, else false and `result` unchanged.
    static bool parse(const JXCString& text, JXDate& result);

    friend bool operator==(JXDate a, JXDate b) noexcept { return a.days_ == b.days_; }
    friend bool operator!=(JXDate a, JXDate b) noexcept { return a.days_ != b.days_; }
    friend bool operator<(JXDate a, JXDate b) noexcept { return a.days_ < b.days_; }

private:
    struct Raw {};
    JXDate(Raw, int64_t days) noexcept : days_(days) {}
    int64_t days_;
};

#endif
