#include "JXZone.h"

#include <ctime>
#include <utility>

namespace {

inline int64_t floorDiv(int64_t a, int64_t b) noexcept { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
inline int64_t floorMod(int64_t a, int64_t b) noexcept { return a - floorDiv(a, b) * b; }
// floorDiv for a divisor above 0, cheaper for a constant one.
inline int64_t floorDivByPositive(int64_t a, int64_t b) noexcept { return a / b - (a % b < 0); }

// Days since 1970-01-01 of a date (month 1-12) in a year an int holds, counting eras of 400 years
// from one far enough before the earliest such year that the arithmetic stays unsigned.
inline int64_t daysFromCivilInRange(int64_t year, unsigned month, unsigned day) noexcept {
    // Shifting by whole eras changes nothing in the calendar: 146097 days per 400 years.
    constexpr uint64_t kEraShift = (uint64_t(1) << 42) / 400;
    const uint64_t y = static_cast<uint64_t>(year - (month <= 2) + static_cast<int64_t>(kEraShift * 400));
    const uint64_t era = y / 400;
    const uint64_t yoe = y - era * 400;
    const uint64_t mp = month > 2 ? month - 3 : month + 9;
    const uint64_t doy = (153 * mp + 2) / 5 + day - 1;
    const uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era * 146097 + doe) - static_cast<int64_t>(kEraShift * 146097) - 719468;
}

// Offset of local time from UTC, in seconds, at the UTC second `t`, straight from the C library.
long libraryOffset(int64_t t) noexcept {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return 0;
    return tm.tm_gmtoff;
}

// Reading many rows converts many instants; asking the C library each time costs a lock and a
// table walk. So each thread remembers, for about two thousand days, the offset of each day that
// keeps one offset throughout (checked at four points of the day, since no zone changes its clock
// twice within hours), and for a day with a clock change the one hour around the last instant
// asked for. The C library's zone settings are part of the key, so that a tzset() to another zone
// is seen.
constexpr int64_t kDaySeconds = 86400;
constexpr unsigned kDaySets = 1024;

// Two days per set, the one used last first.
struct DaySet {
    int32_t day[2] = {INT32_MIN, INT32_MIN};
    int32_t offset[2] = {0, 0};
};

struct OffsetCache {
    long zone = 0;
    const char* name = nullptr;
    int64_t hour = INT64_MIN;
    long hourOffset = 0;
    DaySet days[kDaySets];
};

// The thread's cache. Out of line, so that the compiler looks its address up once per use of
// offsetCache() instead of at each access.
__attribute__((noinline)) OffsetCache& threadOffsetCache() noexcept {
    thread_local OffsetCache cache;
    return cache;
}

// The cache, emptied first when the C library's zone is no longer the one it was filled in.
OffsetCache& offsetCache() noexcept {
    OffsetCache& cache = threadOffsetCache();
    if (cache.zone != ::timezone || cache.name != ::tzname[0]) {
        cache.hour = INT64_MIN;
        for (DaySet& set : cache.days) set = DaySet();
        cache.zone = ::timezone;
        cache.name = ::tzname[0];
    }
    return cache;
}

// The offset of a whole day when it keeps one throughout; false for a day with a clock change.
bool dayOffset(int64_t day, long& offset) noexcept {
    const int64_t dayStart = day * kDaySeconds;
    offset = libraryOffset(dayStart);
    return libraryOffset(dayStart + 8 * 3600) == offset && libraryOffset(dayStart + 16 * 3600) == offset &&
           libraryOffset(dayStart + kDaySeconds - 1) == offset;
}

// The offset of the UTC day `day` when the cache knows it as one that keeps one offset throughout.
inline bool cachedDayOffset(OffsetCache& cache, int64_t day, long& offset) noexcept {
    // Days that do not fit the cache's 32 bits (and the one it uses for an empty slot) are not kept.
    if (day <= INT32_MIN || day > INT32_MAX) return false;
    DaySet& set = cache.days[static_cast<uint64_t>(day) % kDaySets];
    const auto key = static_cast<int32_t>(day);
    if (set.day[0] == key) {
        offset = set.offset[0];
        return true;
    }
    if (set.day[1] == key) {
        std::swap(set.day[0], set.day[1]);
        std::swap(set.offset[0], set.offset[1]);
        offset = set.offset[0];
        return true;
    }
    return false;
}

long localOffset(OffsetCache& cache, int64_t t) noexcept {
    const int64_t day = floorDiv(t, kDaySeconds);
    const bool cacheable = day > INT32_MIN && day <= INT32_MAX;
    DaySet& set = cache.days[static_cast<uint64_t>(day) % kDaySets];
    long cached = 0;
    if (cachedDayOffset(cache, day, cached)) return cached;
    const int64_t hour = floorDiv(t, 3600);
    if (cache.hour == hour) return cache.hourOffset;
    long offset = 0;
    if (dayOffset(day, offset)) {
        if (cacheable) {
            set.day[1] = set.day[0];
            set.offset[1] = set.offset[0];
            set.day[0] = static_cast<int32_t>(day);
            set.offset[0] = static_cast<int32_t>(offset);
        }
        return offset;
    }
    long atStart = libraryOffset(hour * 3600);
    long atEnd = libraryOffset(hour * 3600 + 3599);
    if (atStart != atEnd) return libraryOffset(t);
    cache.hour = hour;
    cache.hourOffset = atStart;
    return atStart;
}

long localOffset(int64_t t) noexcept { return localOffset(offsetCache(), t); }

// Local offsets lie within a day of UTC; a reading beyond what the C library can convert gets 0.
constexpr int64_t kSecondsLimit = INT64_C(1) << 55;

}  // namespace

const JXZone& JXZone::local() noexcept {
    static const JXZone zone(Local);
    return zone;
}

const JXZone& JXZone::utc() noexcept {
    static const JXZone zone(Utc);
    return zone;
}

int64_t JXZone::daysFromCivil(int64_t year, unsigned month, unsigned day) noexcept {
    // Howard Hinnant's days_from_civil, in eras of 400 years.
    int64_t y = year - (month <= 2);
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (static_cast<int64_t>(month) + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + static_cast<int64_t>(day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void JXZone::civilFromDays(int64_t days, int& year, unsigned& month, unsigned& day) noexcept {
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

unsigned JXZone::daysInMonth(int year, unsigned month) noexcept {
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return days[month - 1];
}

JXCivilTime JXZone::toCivil(int64_t millis) const {
    int64_t seconds = floorDiv(millis, 1000);
    JXCivilTime c;
    c.millisecond = static_cast<unsigned>(floorMod(millis, 1000));
    if (kind_ == Local && seconds > -kSecondsLimit && seconds < kSecondsLimit) seconds += localOffset(seconds);
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t rest = floorMod(seconds, 86400);
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<unsigned>(rest / 3600);
    c.minute = static_cast<unsigned>(rest / 60 % 60);
    c.second = static_cast<unsigned>(rest % 60);
    return c;
}

int64_t JXZone::toMillis(const JXCivilTime& civil) const {
    int64_t days = 0;
    if (civil.month >= 1 && civil.month <= 12) {
        // The days of a date are linear in its day of the month, so a day out of range carries over too.
        days = daysFromCivilInRange(civil.year, civil.month, 1) + static_cast<int64_t>(civil.day) - 1;
    } else {
        int64_t month0 = static_cast<int64_t>(civil.month) - 1;
        int64_t year = civil.year + floorDiv(month0, 12);
        month0 = floorMod(month0, 12);
        days = daysFromCivil(year, static_cast<unsigned>(month0 + 1), 1) + static_cast<int64_t>(civil.day) - 1;
    }
    int64_t seconds = days * 86400 + static_cast<int64_t>(civil.hour) * 3600 +
                      static_cast<int64_t>(civil.minute) * 60 + static_cast<int64_t>(civil.second);
    if (kind_ == Local && seconds > -kSecondsLimit && seconds < kSecondsLimit) {
        OffsetCache& cache = offsetCache();
        // Mostly the reading and its instant fall on days the cache knows with one offset: that
        // offset is then the reading's own, as the checks below would find.
        long near = 0;
        long own = 0;
        if (cachedDayOffset(cache, floorDivByPositive(seconds, kDaySeconds), near) &&
            cachedDayOffset(cache, floorDivByPositive(seconds - near, kDaySeconds), own) && own == near)
            return (seconds - own) * 1000 + static_cast<int64_t>(civil.millisecond);
        // The reading's own offset: take the offset near it, then check it against the instant it gives.
        long offset = localOffset(cache, seconds - localOffset(cache, seconds));
        long check = localOffset(cache, seconds - offset);
        // A skipped reading: the two offsets are those before and after a forward change; the one
        // before is the smaller, whichever side of the change the first guess fell on.
        if (check != offset) offset = check < offset ? check : offset;
        seconds -= offset;
    }
    return seconds * 1000 + static_cast<int64_t>(civil.millisecond);
}
