// Dates, date-times, zones, the date letters, and decimals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "JXDBDateTime.h"
#include "JXDate.h"
#include "JXDecimalPortable.h"
#include "JXLocale.h"
#include "JXZone.h"

namespace {

// Sets TZ for one test and puts the old setting back afterwards.
class LocalZone {
public:
    // Takes effect for the whole process, so an object of this class has to live as long as the
    // readings that depend on it.
    explicit LocalZone(const char* zone) {
        const char* old = std::getenv("TZ");
        // A variable that is unset and one that is set to an empty text are different settings, so
        // a flag records which it was.
        had_ = old != nullptr;
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ now; localtime_r is not required to look at the
        // variable by itself.
        tzset();
    }
    ~LocalZone() {
        // Restoring an unset variable as an empty text would leave a different setting behind for
        // later tests.
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// Passes the fields on as given, without range checks or carrying over; time fields left out are
// zero.
JXCivilTime civil(int y, unsigned m, unsigned d, unsigned H = 0, unsigned M = 0, unsigned S = 0, unsigned u = 0) {
    return JXCivilTime{y, m, d, H, M, S, u};
}

struct FormatCase {
    const char* format;
    JXCivilTime time;
    const char* text;
};

// GoogleTest finds this by the argument's type and uses it to show the parameter, so a failing
// case is named by its format.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }

class DateLetters : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateLetters, WriteFixedWidthFields) {
    const FormatCase& c = GetParam();
    // The same text is expected by two routes: straight from the fields, and through an instant
    // that is turned back into fields. UTC on both sides of the second route keeps the machine's
    // own zone out of it.
    EXPECT_EQ(JXLocale::global().format(c.format, c.time), c.text);
    EXPECT_EQ(JXDBDateTime(c.time, JXZone::utc()).asString(c.format, JXZone::utc()), c.text);
}

// The cases fix the widths: year 5 gives 0005 and 7 milliseconds give 007. A letter may be
// repeated, and characters that are not date letters, such as T and the dash, are copied as they
// are.
INSTANTIATE_TEST_SUITE_P(Table, DateLetters,
                         ::testing::Values(FormatCase{"Y/m/d H:M:S", civil(1998, 7, 4, 13, 5, 9), "1998/07/04 13:05:09"},
                                           FormatCase{"m/d/Y H:M:S", civil(2001, 1, 2, 3, 4, 5), "01/02/2001 03:04:05"},
                                           FormatCase{"Y/m/d H:M:S:u", civil(1998, 7, 4, 0, 0, 0, 7),
                                                      "1998/07/04 00:00:00:007"},
                                           FormatCase{"Y", civil(5, 1, 1), "0005"},
                                           FormatCase{"YY-Tm", civil(1999, 12, 1), "19991999-T12"},
                                           FormatCase{"H:M", civil(2000, 1, 1, 23, 59), "23:59"},
                                           FormatCase{"", civil(2000, 1, 1), ""}));

struct ParseCase {
    const char* text;
    bool ok;
    JXCivilTime time;  // in UTC, when ok
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DateTimeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateTimeParse, ReadsTheCoreForms) {
    const ParseCase& c = GetParam();
    // A starting value that no row of the table describes, so a result left alone can be told from
    // one that was written.
    JXDBDateTime before = JXDBDateTime::fromMillis(42);
    JXDBDateTime result = before;
    EXPECT_EQ(JXDBDateTime::parse(c.text, result, JXZone::utc()), c.ok);
    if (c.ok) {
        EXPECT_EQ(result, JXDBDateTime(c.time, JXZone::utc()));
    } else {
        EXPECT_EQ(result, before) << "unchanged on failure";
    }
}

// What follows the seconds depends on the separator: ":007" is a count of 7 milliseconds, while
// ".5" is a fraction and gives 500. Digits past the third are cut off, so ".123456" gives 123.
// 2000 is a leap year and 1900 is not, hence the two different answers for 29 February.
INSTANTIATE_TEST_SUITE_P(Table, DateTimeParse,
                         ::testing::Values(ParseCase{"1998/07/04", true, civil(1998, 7, 4)},
                                           ParseCase{"1998/7/4", true, civil(1998, 7, 4)},
                                           ParseCase{"1998/07/04 13:05", true, civil(1998, 7, 4, 13, 5)},
                                           ParseCase{"1998/07/04 13:05:09", true, civil(1998, 7, 4, 13, 5, 9)},
                                           ParseCase{"1998/07/04 13:05:09:007", true, civil(1998, 7, 4, 13, 5, 9, 7)},
                                           ParseCase{"1998-07-04 13:05:09.5", true, civil(1998, 7, 4, 13, 5, 9, 500)},
                                           ParseCase{"1998-07-04T13:05:09.123456", true, civil(1998, 7, 4, 13, 5, 9, 123)},
                                           ParseCase{"  2000/02/29 00:00:00  ", true, civil(2000, 2, 29)},
                                           ParseCase{"1900/02/29", false, {}},
                                           ParseCase{"1998/13/01", false, {}},
                                           ParseCase{"1998/07/04 24:00:00", false, {}},
                                           ParseCase{"1998/07/04 13:60", false, {}},
                                           ParseCase{"1998/07/04 13:05:09 junk", false, {}},
                                           ParseCase{"1998/07/04 13:05:09.", false, {}},
                                           ParseCase{"04.07.1998", false, {}},
                                           ParseCase{"abc", false, {}},
                                           ParseCase{"", false, {}}));

TEST(JXDateTest, FieldsCarryOverAndParse) {
    // The constructor carries surplus fields over: February 2000 has 29 days, so day 30 becomes 1
    // March, and month 13 becomes January of the next year.
    EXPECT_EQ(JXDate(2000, 2, 30), JXDate(2000, 3, 1));
    EXPECT_EQ(JXDate(1999, 13, 1), JXDate(2000, 1, 1));
    EXPECT_EQ(JXDate(1970, 1, 1).dayNumber(), 0);
    EXPECT_EQ(JXDate(1969, 12, 31).dayNumber(), -1);
    // 28 years from 1970 with 7 leap days make 10227 days, and 4 July is 184 days after 1 January
    // 1998, which gives 10411.
    JXDate d = JXDate::fromDayNumber(10411);
    EXPECT_EQ(d.year(), 1998);
    EXPECT_EQ(d.month(), 7u);
    EXPECT_EQ(d.dayOfMonth(), 4u);
    EXPECT_EQ(d.asString("Y/m/d H:M:S"), "1998/07/04 00:00:00");
    JXDate parsed;
    EXPECT_TRUE(JXDate::parse(" 1998-07-04 ", parsed));
    EXPECT_EQ(parsed, d);
    // Parsing is stricter than the constructor: it refuses a time of day, and it refuses 30
    // February where the constructor would carry it over.
    EXPECT_FALSE(JXDate::parse("1998/07/04 10:00", parsed));
    EXPECT_FALSE(JXDate::parse("1998/02/30", parsed));
}

// The calendar arithmetic agrees with the C library over the range it covers, and with itself
// far beyond it.
TEST(JXZoneTest, CalendarArithmeticAgreesWithTheCLibrary) {
    // About 219 years either side of 1970, which takes in 1800 and 1900, both without a leap day,
    // and 2000, which has one. The step of 97 days lands on varying days and months.
    for (int64_t day = -80000; day < 80000; day += 97) {
        int y;
        unsigned m, d;
        JXZone::civilFromDays(day, y, m, d);
        EXPECT_EQ(JXZone::daysFromCivil(y, m, d), day);
        std::time_t t = static_cast<std::time_t>(day) * 86400;
        std::tm tm{};
        gmtime_r(&t, &tm);
        // The C library counts years from 1900 and months from 0.
        EXPECT_EQ(y, tm.tm_year + 1900);
        EXPECT_EQ(m, static_cast<unsigned>(tm.tm_mon + 1));
        EXPECT_EQ(d, static_cast<unsigned>(tm.tm_mday));
    }
    int y;
    unsigned m, d;
    // Checked by going there and back only, since this year lies far outside the range compared
    // above.
    JXZone::civilFromDays(JXZone::daysFromCivil(-4712, 1, 1), y, m, d);
    EXPECT_EQ(y, -4712);
    EXPECT_EQ(JXZone::daysInMonth(2000, 2), 29u);
    EXPECT_EQ(JXZone::daysInMonth(2100, 2), 28u);
    // A month that does not exist has 0 days; it is not carried over into the next year.
    EXPECT_EQ(JXZone::daysInMonth(2000, 13), 0u);
}

TEST(JXZoneTest, UtcInstantsBeforeAndAfterTheEpoch) {
    EXPECT_EQ(JXDBDateTime(1970, 1, 1, 0, 0, 0, 0, JXZone::utc()).millis(), 0);
    // Instants before 1970 have to round down, not towards zero: one millisecond before the epoch
    // is 23:59:59.999 of the day before, not second 0 with a negative rest.
    EXPECT_EQ(JXDBDateTime(1969, 12, 31, 23, 59, 59, 999, JXZone::utc()).millis(), -1);
    JXCivilTime c = JXZone::utc().toCivil(-1);
    EXPECT_EQ(c.year, 1969);
    EXPECT_EQ(c.second, 59u);
    EXPECT_EQ(c.millisecond, 999u);
    // Day 10411 times 86400 plus 47109 seconds for 13:05:09 gives 899557509 seconds.
    EXPECT_EQ(JXDBDateTime(1998, 7, 4, 13, 5, 9, 0, JXZone::utc()).millis(), INT64_C(899557509000));
}

// Local readings agree with the C library hour by hour across both clock changes of a year,
// including the skipped and the repeated hour.
TEST(JXZoneTest, LocalZoneFollowsTheCLibraryAcrossClockChanges) {
    LocalZone zone("America/New_York");
    // Each start is midnight UTC on the day before a change, so the 192 quarter hours that follow
    // run across it: the clocks change on 14 March and 7 November 2021.
    for (const char* start : {"2021/03/13", "2021/11/06"}) {
        JXDBDateTime from = JXDBDateTime::fromMillis(0);
        ASSERT_TRUE(JXDBDateTime::parse(start, from, JXZone::utc()));
        for (int quarter = 0; quarter < 4 * 48; ++quarter) {
            int64_t seconds = from.millis() / 1000 + quarter * 900;
            std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            localtime_r(&t, &tm);
            JXCivilTime c = JXZone::local().toCivil(seconds * 1000);
            ASSERT_EQ(c.hour, static_cast<unsigned>(tm.tm_hour)) << seconds;
            ASSERT_EQ(c.minute, static_cast<unsigned>(tm.tm_min)) << seconds;
            ASSERT_EQ(c.day, static_cast<unsigned>(tm.tm_mday)) << seconds;
            // Back from the reading: the same instant, except in the repeated hour, where either
            // of the two instants with that reading is right.
            int64_t back = JXZone::local().toMillis(c) / 1000;
            if (back != seconds) {
                EXPECT_EQ(std::abs(back - seconds), 3600) << seconds;
            }
            // Whichever of the two instants was chosen, it has to show the hour that was asked
            // for.
            EXPECT_EQ(JXZone::local().toCivil(back * 1000).hour, static_cast<unsigned>(tm.tm_hour));
        }
    }
    // A reading the spring change skips (02:30) still gives an instant near it.
    JXDBDateTime skipped(2021, 3, 14, 2, 30);
    // Taken with the winter offset of five hours, 02:30 is 07:30 UTC, which by then reads 03:30 in
    // summer time.
    EXPECT_EQ(skipped.hour(), 3u);
}

// Rows come in any order of dates: readings of instants scattered over three years, days with a
// clock change among them, agree with the C library however often a day is met again.
TEST(JXZoneTest, ScatteredInstantsAgreeWithTheCLibraryAroundClockChanges) {
    LocalZone zone("Europe/Berlin");
    const int64_t from = JXDBDateTime(2019, 1, 1, 0, 0, 0, 0, JXZone::utc()).millis() / 1000;
    // Counts 366 days for each year, so the span reaches slightly past the end of 2021.
    const int64_t span = 3 * 366 * 86400;
    for (int round = 0; round < 2; ++round) {
        for (int64_t k = 0; k < 20000; ++k) {
            // A stride prime to the span visits its seconds in a scrambled order.
            int64_t seconds = from + (k * 7777777 + round * 1800) % span;
            std::time_t t = static_cast<std::time_t>(seconds);
            std::tm tm{};
            localtime_r(&t, &tm);
            JXCivilTime c = JXZone::local().toCivil(seconds * 1000);
            ASSERT_EQ(c.year, tm.tm_year + 1900) << seconds;
            ASSERT_EQ(c.month, static_cast<unsigned>(tm.tm_mon + 1)) << seconds;
            ASSERT_EQ(c.day, static_cast<unsigned>(tm.tm_mday)) << seconds;
            ASSERT_EQ(c.hour, static_cast<unsigned>(tm.tm_hour)) << seconds;
            ASSERT_EQ(c.minute, static_cast<unsigned>(tm.tm_min)) << seconds;
            int64_t back = JXZone::local().toMillis(c) / 1000;
            if (back != seconds) {
                ASSERT_EQ(std::abs(back - seconds), 3600) << seconds;
                // Only the first pass through the repeated hour may come back changed. In Berlin
                // 02:30 on 25 October 2020 is both 00:30 UTC in summer time and 01:30 UTC in
                // winter time, and the reading is taken as the later one.
                ASSERT_EQ(tm.tm_isdst, 1) << seconds;
            }
        }
    }
    // The switch nights, after their neighbours have been cached.
    for (int day = 25; day <= 31; ++day) {
        EXPECT_EQ(JXDBDateTime(2020, 3, day, 12, 0).hour(), 12u);
        EXPECT_EQ(JXDBDateTime(2020, 10, day, 12, 0).hour(), 12u);
    }
    EXPECT_EQ(JXDBDateTime(2020, 3, 29, 2, 30).hour(), 3u);
    EXPECT_EQ(JXDBDateTime(2020, 3, 29, 1, 59).hour(), 1u);
    // The hour from 2 to 3 does not exist that night, so 01:00 and 03:00 lie one hour apart.
    EXPECT_EQ(JXDBDateTime(2020, 3, 29, 3, 0).millis() - JXDBDateTime(2020, 3, 29, 1, 0).millis(), 3600 * 1000);
    // The hour from 2 to 3 passes twice, so three hours on the clock take four.
    EXPECT_EQ(JXDBDateTime(2020, 10, 25, 4, 0).millis() - JXDBDateTime(2020, 10, 25, 1, 0).millis(), 4 * 3600 * 1000);
}

// The instant of a local reading worked out straight from the C library, with no cache and no
// shortcut: the offset near the reading, checked against the instant it gives, and on a skipped
// reading the offset before the change.
int64_t libraryLocalMillis(const JXCivilTime& c) {
    // Gives the seconds by which local time is ahead of UTC at an instant, negative west of it.
    auto offsetAt = [](int64_t seconds) {
        std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        localtime_r(&t, &tm);
        return static_cast<int64_t>(tm.tm_gmtoff);
    };
    int64_t month0 = static_cast<int64_t>(c.month) - 1;
    // Division rounds towards zero, so the comparison takes off one more year for a negative month
    // index. Month 0 has index -1: the year drops by one and the index becomes 11, December. Month
    // 39 has index 38, which is March three years on.
    int64_t year = c.year + month0 / 12 - (month0 % 12 < 0);
    month0 -= (month0 / 12 - (month0 % 12 < 0)) * 12;
    // Only the month has to be brought into range. Days are added to the first of the month, so
    // day 0 is the last day of the month before and day 79 runs on into later months.
    int64_t days = JXZone::daysFromCivil(year, static_cast<unsigned>(month0 + 1), 1) + static_cast<int64_t>(c.day) - 1;
    // The reading counted as if it were UTC; hours or minutes that are out of range simply add up.
    int64_t seconds = days * 86400 + static_cast<int64_t>(c.hour) * 3600 + static_cast<int64_t>(c.minute) * 60 +
                      static_cast<int64_t>(c.second);
    // The inner call looks up the offset at the reading taken as UTC, which is off by the offset
    // itself; the outer one looks again closer to the true instant. In the repeated hour this
    // settles on one of the two instants, the later in Berlin but the earlier in New York, because
    // the first lookup falls on different sides of the change.
    int64_t offset = offsetAt(seconds - offsetAt(seconds));
    int64_t check = offsetAt(seconds - offset);
    // The two differ for a reading that the change skips. Clocks go forward there, so the smaller
    // offset is the one before the change: 02:30 in Berlin on 29 March 2020 gives 3600 and 7200,
    // and 3600 leads to 01:30 UTC, shown as 03:30.
    if (check != offset) offset = std::min(check, offset);
    return (seconds - offset) * 1000 + static_cast<int64_t>(c.millisecond);
}

// Readings of scrambled instants, of every quarter hour of the switch nights and of fields out of
// range give the instant the C library gives, in zones with whole-hour, half-hour and no changes,
// whether their days are already cached or not.
TEST(JXZoneTest, LocalReadingsGiveTheInstantTheCLibraryGives) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        LocalZone zone(name);
        for (int round = 0; round < 2; ++round) {
            // Set anew in each round, so the second round asks for exactly the same readings as
            // the first, now with their days met before. The fixed start makes failures
            // repeatable; it must not be zero, since shifts and exclusive-ors would then yield
            // nothing but zeros.
            uint64_t x = 88172645463325252ULL;
            auto next = [&x](uint64_t range) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                return static_cast<unsigned>(x % range);
            };
            for (int k = 0; k < 20000; ++k) {
                JXCivilTime c;
                c.year = 1900 + static_cast<int>(next(200));
                c.month = 1 + next(12);
                // Days up to 31 are drawn for each month, so dates such as 31 February turn up
                // here as well and have to carry over.
                c.day = 1 + next(31);
                c.hour = next(24);
                c.minute = next(60);
                c.second = next(60);
                c.millisecond = next(1000);
                // Every fourth reading goes beyond the limits at both ends: months 0 to 39, days 0
                // to 79, hours to 59 and minutes to 199.
                if (k % 4 == 1) {
                    // Out of range: carried over.
                    c.month = next(40);
                    c.day = next(80);
                    c.hour = next(60);
                    c.minute = next(200);
                }
                // Exact equality, with no allowance for the repeated hour: both sides have to
                // choose the same one of its two instants.
                ASSERT_EQ(JXZone::local().toMillis(c), libraryLocalMillis(c))
                    << name << " " << c.year << "/" << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
            }
            for (int year = 2018; year <= 2022; ++year) {
                // These months hold the changes of the zones listed: March and October for Berlin,
                // March and November for New York, April and October for Lord Howe. Day 31 of
                // April and November carries over into the next month.
                for (unsigned month : {3u, 4u, 10u, 11u}) {
                    for (unsigned day = 1; day <= 31; ++day) {
                        for (unsigned quarter = 0; quarter < 24 * 4; ++quarter) {
                            JXCivilTime c{year, month, day, quarter / 4, quarter % 4 * 15, 30, 250};
                            ASSERT_EQ(JXZone::local().toMillis(c), libraryLocalMillis(c))
                                << name << " " << year << "/" << month << "/" << day << " " << c.hour << ":"
                                << c.minute;
                        }
                    }
                }
            }
        }
    }
}

TEST(JXZoneTest, ChangingTheZoneAtRunTimeIsSeen) {
    // One fixed instant read under several zones, so an offset remembered from an earlier zone
    // would show as a wrong hour.
    JXDBDateTime noon = JXDBDateTime(2020, 6, 1, 12, 0, 0, 0, JXZone::utc());
    {
        LocalZone zone("UTC");
        EXPECT_EQ(noon.hour(), 12u);
    }
    {
        LocalZone zone("Asia/Tokyo");
        EXPECT_EQ(noon.hour(), 21u);
        // The way back has to follow the new zone too: 21:00 in Tokyo is 12:00 UTC.
        EXPECT_EQ(JXDBDateTime(2020, 6, 1, 21, 0).millis(), noon.millis());
    }
    {
        LocalZone zone("Australia/Lord_Howe");  // a half-hour summer change
        JXDBDateTime summer = JXDBDateTime(2020, 1, 1, 0, 0, 0, 0, JXZone::utc());
        EXPECT_EQ(summer.hour(), 11u);
        EXPECT_EQ(summer.minute(), 0u);
        // Eleven hours ahead in January but ten and a half in June, so noon UTC reads 22:30. Code
        // that counts offsets in whole hours would miss the minutes.
        EXPECT_EQ(noon.hour(), 22u);
        EXPECT_EQ(noon.minute(), 30u);
    }
}

// The access libraries build date-times from fields in the local zone and read them back the same way.
TEST(JXDBDateTimeTest, LocalFieldsRoundTrip) {
    LocalZone zone("Europe/Berlin");
    // Lies before 1970, so its count of milliseconds is negative, and the fields still have to
    // come back unchanged.
    JXDBDateTime t(1920, 1, 15, 10, 30, 0);
    EXPECT_EQ(t.year(), 1920);
    EXPECT_EQ(t.month(), 1u);
    EXPECT_EQ(t.dayOfMonth(), 15u);
    EXPECT_EQ(t.hour(), 10u);
    EXPECT_EQ(t.minute(), 30u);
    EXPECT_EQ(t.asString("m/d/Y H:M:S"), "01/15/1920 10:30:00");
    EXPECT_EQ(t.date(), JXDate(1920, 1, 15));
    // A date without a time becomes midnight in the local zone, not in UTC.
    EXPECT_EQ(JXDBDateTime(JXDate(1998, 7, 4)).asString("Y/m/d H:M:S"), "1998/07/04 00:00:00");
    JXDBDateTime later = t;
    later += JXDBDuration(1500);
    EXPECT_EQ((later - t).milliseconds(), 1500);
    // 1500 milliseconds carry one into the seconds and leave 500.
    EXPECT_EQ(later.millisecond(), 500u);
    EXPECT_LT(t, later);
}

TEST(JXDBDateTimeTest, DefaultIsNow) {
    // The clock is read on both sides of the construction, so the test holds even if a second
    // ticks over in between. Both limits are whole seconds, hence the division.
    std::time_t before = std::time(nullptr);
    JXDBDateTime now;
    std::time_t after = std::time(nullptr);
    EXPECT_GE(now.millis() / 1000, static_cast<int64_t>(before));
    EXPECT_LE(now.millis() / 1000, static_cast<int64_t>(after));
}

struct DecimalCase {
    const char* text;
    const char* canonical;  // "" when invalid
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DecimalText : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalText, IsReadIntoCanonicalForm) {
    const DecimalCase& c = GetParam();
    JXDecimalPortable d(c.text);
    // An empty canonical text marks a case as invalid, and the next check then requires such a
    // value to print as empty too.
    EXPECT_EQ(d.isValid(), *c.canonical != '\0');
    EXPECT_EQ(d.asString(), c.canonical);
}

// Zeros at the end are kept, since they carry the scale, while leading zeros and a plus sign are
// dropped. Exponents are written out, so 1.5e-3 becomes 0.0015, and a zero loses its minus sign.
// 1e9999 is well formed but refused all the same.
INSTANTIATE_TEST_SUITE_P(Table, DecimalText,
                         ::testing::Values(DecimalCase{"-12.50", "-12.50"}, DecimalCase{".5", "0.5"},
                                           DecimalCase{"-.5", "-0.5"}, DecimalCase{"  7 ", "7"},
                                           DecimalCase{"007.10", "7.10"}, DecimalCase{"+3", "3"},
                                           DecimalCase{"1.5E+3", "1500"}, DecimalCase{"1.5e-3", "0.0015"},
                                           DecimalCase{"-0.00", "0.00"}, DecimalCase{"5.", "5"},
                                           DecimalCase{"1234.5600", "1234.5600"}, DecimalCase{"1,5", ""},
                                           DecimalCase{"", ""}, DecimalCase{".", ""}, DecimalCase{"1e", ""},
                                           DecimalCase{"1e9999", ""}, DecimalCase{"--1", ""},
                                           DecimalCase{"1.2.3", ""}, DecimalCase{"12a", ""},
                                           DecimalCase{"1'; DROP", ""}, DecimalCase{"nan", ""}));

TEST(JXDecimalPortableTest, NumbersScaleAndEquality) {
    EXPECT_EQ(JXDecimalPortable("12.3400").scale(), 4u);
    EXPECT_EQ(JXDecimalPortable("12").scale(), 0u);
    EXPECT_DOUBLE_EQ(JXDecimalPortable("-12.5").asDouble(), -12.5);
    // Equality goes by value and ignores the scale, so zeros at the end of a fraction do not
    // count. The zero in 10 does count, as the comparison with 1 below makes sure.
    EXPECT_EQ(JXDecimalPortable("1.50"), JXDecimalPortable("1.5"));
    EXPECT_EQ(JXDecimalPortable("10"), JXDecimalPortable("10.000"));
    EXPECT_NE(JXDecimalPortable("10"), JXDecimalPortable("1"));
    EXPECT_NE(JXDecimalPortable("-1"), JXDecimalPortable("1"));
    // 0.1 has no exact binary form, so the short text is expected and not the long expansion of
    // the stored value. Large values are written out in full, without an exponent.
    EXPECT_EQ(JXDecimalPortable(0.1).asString(), "0.1");
    EXPECT_EQ(JXDecimalPortable(1e21).asString(), "1000000000000000000000");
    EXPECT_EQ(JXDecimalPortable(-5LL).asString(), "-5");
    EXPECT_FALSE(JXDecimalPortable(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_EQ(JXDecimalPortable().asString(), "0");
}

}  // namespace
