/*
 * Holds a calendar date as a single day number and works out year, month and day from it on
 * demand. Building from fields goes through UTC milliseconds, while building from a date-time
 * takes the calendar day its zone shows, so one instant can give different dates in different
 * zones.
 */
#include "JXDate.h"

#include "JXDBDateTime.h"
#include "JXDateText.h"

JXDate::JXDate() : days_(JXDate(JXDBDateTime()).days_) {}

JXDate::JXDate(int year, unsigned month, unsigned day) noexcept {
    const JXCivilTime c{year, month, day};
    // Midnight UTC of the reading, in whole days: the same carrying rules as date-times.
    int64_t ms = JXZone::utc().toMillis(c);
    // Rounds down where plain division would round toward zero: -1 ms gives day -1, not day 0.
    days_ = ms / 86400000 - (ms % 86400000 < 0);
}

JXDate::JXDate(const JXDBDateTime& dateTime, const JXZone& zone) {
    JXCivilTime c = dateTime.civil(zone);
    days_ = JXZone::daysFromCivil(c.year, c.month, c.day);
}

JXDate JXDate::fromDayNumber(int64_t days) noexcept { return JXDate(Raw(), days); }

JXCivilTime JXDate::civil() const noexcept {
    JXCivilTime c;
    JXZone::civilFromDays(days_, c.year, c.month, c.day);
    return c;
}

int JXDate::year() const noexcept { return civil().year; }
unsigned JXDate::month() const noexcept { return civil().month; }
unsigned JXDate::dayOfMonth() const noexcept { return civil().day; }

JXCString JXDate::asString(const char* format, const JXLocale& locale) const { return locale.format(format, civil()); }

// Writes result only after the text has parsed, so a failed call leaves the caller's date
// unchanged.
bool JXDate::parse(const JXCString& text, JXDate& result) {
    const JXCString t = normalisedDateText(text, false);
    JXCivilTime c;
    if (!JXLocale::global().parse(t, "Y/m/d", c)) return false;
    result = JXDate(c.year, c.month, c.day);
    return true;
}
