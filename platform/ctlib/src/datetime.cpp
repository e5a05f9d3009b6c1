/*
 * Date-times are held as days since 1900-01-01 plus milliseconds into the day, and are converted
 * here to and from text, calendar fields and the CS date types. Parsing tries the fixed stored
 * form before the general scanner, then checks the ranges. Conversions that round can reach
 * midnight and then carry into the next day. storedToCsDateTime and crack repeat parts of the
 * general arithmetic in 32 bits for speed, so a change to the calendar or rounding rules has to be
 * made in both places.
 */
#include "datetime.h"

#include <algorithm>

#include <cstdio>
#include <ctime>

namespace ctlib {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kTicksPerDay = 25920000;  // three-hundredths of a second

// Days from 1970-01-01 of a proleptic Gregorian date (after H. Hinnant's civil algorithms).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day at the end of a
  // March-based year, where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down by 399 first to get the
  // floor.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1900-01-01 the era is 4, yoe 299 and doe 109513, which gives -25567.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The three corrections take out the leap days so that 365 divides evenly into years. On the
  // last day of an era, doe 146096, they give 145999 / 365 = 399; without the final term it would
  // be 400, a year too many.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0. For doy 306 it is 10, so the month is 1 and the day 306 -
  // 306 + 1 = 1, January 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// This is -25567; adding it turns a day count from 1900 into one from 1970.
constexpr int64_t kEpoch1900 = daysFromCivil(1900, 1, 1);
// The days since 1900 that crack into the years 1753 to 9999.
constexpr int64_t kFirstCrackedDay = daysFromCivil(1753, 1, 1) - kEpoch1900;
constexpr int64_t kLastCrackedDay = daysFromCivil(9999, 12, 31) - kEpoch1900;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must lie in 1 to 12, as it indexes the table; callers test it first.
int daysInMonth(int y, int m) {
  static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : table[m - 1];
}

// A small cursor over the text for the fixed-width forms.
struct Scanner {
  const char* p;
  const char* end;
  // A failure may leave the cursor moved and the value half read, so a caller that wants to try
  // another form has to scan on a copy.
  bool digits(int count, int& value) {
    value = 0;
    for (int k = 0; k < count; ++k) {
      if (p >= end || *p < '0' || *p > '9') return false;
      value = value * 10 + (*p++ - '0');
    }
    return true;
  }
  // The cursor moves only on a match, so alternatives can be tried one after another.
  bool accept(char c) {
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  }
  bool atEnd() const { return p == end; }
};

// The form the server stores, "YYYY-MM-DD HH:MM:SS.mmm", read without the general scanner (rows
// of date-times meet it once per value); false for any other text.
bool parseStoredForm(const char* t, size_t size, int& year, int& month, int& day, int& hour, int& minute,
                     int& second, int& ms) {
  // The length is tested first, which keeps all the fixed positions below within the text.
  if (size != 23 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != '.') {
    return false;
  }
  // Characters below '0' wrap around to large numbers, so one comparison per digit tells a digit.
  auto digit = [t](int k) { return static_cast<unsigned>(static_cast<unsigned char>(t[k])) - '0'; };
  const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
  const unsigned mo0 = digit(5), mo1 = digit(6), d0 = digit(8), d1 = digit(9);
  const unsigned h0 = digit(11), h1 = digit(12), mi0 = digit(14), mi1 = digit(15);
  const unsigned s0 = digit(17), s1 = digit(18), f0 = digit(20), f1 = digit(21), f2 = digit(22);
  // The comparisons are joined with & rather than &&, so all run without a branch per digit; none
  // of them has side effects.
  const bool digits = (y0 <= 9) & (y1 <= 9) & (y2 <= 9) & (y3 <= 9) & (mo0 <= 9) & (mo1 <= 9) & (d0 <= 9) &
                      (d1 <= 9) & (h0 <= 9) & (h1 <= 9) & (mi0 <= 9) & (mi1 <= 9) & (s0 <= 9) & (s1 <= 9) &
                      (f0 <= 9) & (f1 <= 9) & (f2 <= 9);
  // The outputs are untouched on failure, so the general scanner starts from the caller's zeros.
  // Success tells only that digits stand in place: month 99 passes here and is left to the
  // callers' range checks.
  if (!digits) return false;
  year = static_cast<int>(y0 * 1000 + y1 * 100 + y2 * 10 + y3);
  month = static_cast<int>(mo0 * 10 + mo1);
  day = static_cast<int>(d0 * 10 + d1);
  hour = static_cast<int>(h0 * 10 + h1);
  minute = static_cast<int>(mi0 * 10 + mi1);
  second = static_cast<int>(s0 * 10 + s1);
  ms = static_cast<int>(f0 * 100 + f1 * 10 + f2);
  return true;
}

// The text forms the server reads, into fields; false for a text of no form.
// " HH:MM[:SS[(.|:)fff]]" (or "THH..." after a date written with '-') up to the end.
bool parseTime(Scanner& s, char separator, int& hour, int& minute, int& second, int& ms) {
  if (!s.accept(' ') && !(separator == '-' && s.accept('T'))) return false;
  if (!s.digits(2, hour) || !s.accept(':') || !s.digits(2, minute)) return false;
  if (s.accept(':')) {
    if (!s.digits(2, second)) return false;
    if (s.accept('.') || (separator == '/' && s.accept(':'))) {
      // One to three fraction digits are milliseconds; further ones round.
      int count = 0;
      int value = 0;
      bool roundUp = false;
      // Digits after the fourth are read past but have no effect.
      while (!s.atEnd() && *s.p >= '0' && *s.p <= '9') {
        if (count < 3) {
          value = value * 10 + (*s.p - '0');
        } else if (count == 3) {
          roundUp = *s.p >= '5';
        }
        ++count;
        ++s.p;
      }
      if (count == 0) return false;
      // Short fractions are scaled up: ".5" has value 5 and count 1, and becomes 500.
      for (int k = count; k < 3; ++k) value *= 10;
      // The result can be 1000, as for ".9996"; DateTime::parse carries that into the seconds and
      // beyond.
      ms = value + (roundUp ? 1 : 0);
    }
  }
  return s.atEnd();
}

bool parseFields(const char* text, size_t size, int& year, int& month, int& day, int& hour, int& minute,
                 int& second, int& ms) {
  Scanner s{text, text + size};
  // "MM/DD/YYYY ...", the client's form of a date with its month first.
  Scanner monthFirst = s;
  // This is tried on a copy because it may read part of a year: "2024/05/06" gives month 20 and
  // then fails at the '2'. The year-first scan below starts from the beginning and overwrites
  // month.
  if (monthFirst.digits(2, month) && monthFirst.accept('/') && monthFirst.digits(2, day) && monthFirst.accept('/') &&
      monthFirst.digits(4, year)) {
    return monthFirst.atEnd() || parseTime(monthFirst, '/', hour, minute, second, ms);
  }
  if (!s.digits(4, year)) return false;
  char separator = 0;
  if (s.accept('-')) {
    separator = '-';
  } else if (s.accept('/')) {
    separator = '/';
  }
  if (!s.digits(2, month)) return false;
  // The same separator has to appear twice, so "2024-05/06" is refused.
  if (separator != 0 && !s.accept(separator)) return false;
  if (!s.digits(2, day)) return false;
  if (s.atEnd()) return true;
  // A date without separators, such as "20240506", is accepted only without a time.
  return separator != 0 && parseTime(s, separator, hour, minute, second, ms);
}

}  // namespace

// The fields are not checked here; callers have to pass a real date. January 2, 1900 gives days 1.
DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second, int ms) {
  DateTime dt;
  dt.days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch1900;
  dt.milliseconds = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + ms;
  return dt;
}

void DateTime::toCivil(int& year, int& month, int& day) const {
  civilFromDays(days + kEpoch1900, year, month, day);
}

bool DateTime::parse(const char* text, size_t size, DateTime& out) {
  while (size > 0 && (*text == ' ' || *text == '\t')) {
    ++text;
    --size;
  }
  while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == '\t')) --size;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  if (!parseStoredForm(text, size, year, month, day, hour, minute, second, ms) &&
      !parseFields(text, size, year, month, day, hour, minute, second, ms))
    return false;
  // The month is tested before daysInMonth uses it as an index. The digits carry no sign, so the
  // time fields need only upper limits.
  if (year < 1753 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  // The fraction is added afterwards because rounding may have made it 1000. "23:59:59.9996"
  // reaches 86400000 ms and becomes midnight of the next day.
  out = fromCivil(year, month, day, hour, minute, second, 0);
  out.milliseconds += ms;
  if (out.milliseconds >= kMsPerDay) {
    out.milliseconds -= kMsPerDay;
    ++out.days;
  }
  return true;
}

bool DateTime::storedToCsDateTime(const char* text, size_t size, CS_DATETIME& out) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  // Blanks are not trimmed and no other form is tried; false tells the caller to take the general
  // path.
  if (!parseStoredForm(text, size, year, month, day, hour, minute, second, ms)) return false;
  if (year < 1753 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  // Days before each month in a common year; the leap day is added below for months after
  // February.
  static const unsigned before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool isLeap = leap(year);
  const unsigned m = static_cast<unsigned>(month) - 1;
  // Years from 1753 on count in unsigned 32 bits: days from 0001-01-01, less those to 1900-01-01.
  const unsigned y = static_cast<unsigned>(year) - 1;
  // For 1900-01-02 the terms are 693135 + 474 - 18 + 4 + 0 + 2 - 1 = 693596, and taking off 693595
  // leaves day 1. Earlier years come out negative, so the sum is cast to int before the
  // subtraction.
  const unsigned fromYearOne =
      y * 365 + y / 4 - y / 100 + y / 400 + before[m] + (m > 1 && isLeap ? 1 : 0) + static_cast<unsigned>(day) - 1;
  int days = static_cast<int>(fromYearOne) - 693595;
  const int milliseconds = ((hour * 60 + minute) * 60 + second) * 1000 + ms;
  // The product needs 64 bits, since a day's milliseconds times 300 pass the 32-bit range. Adding
  // 500 rounds to the nearest tick: 3 ms give 1400 / 1000 = 1.
  int ticks = static_cast<int>((static_cast<int64_t>(milliseconds) * 300 + 500) / 1000);
  // 23:59:59.999 rounds to 25920000 ticks, a full day, and so becomes tick 0 of the next day.
  if (ticks >= kTicksPerDay) {
    ticks -= static_cast<int>(kTicksPerDay);
    ++days;
  }
  out.dtdays = days;
  out.dttime = ticks;
  return true;
}

DateTime DateTime::now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  // The clock's local time is taken, with nanoseconds cut rather than rounded, so the milliseconds
  // stay below 1000. tm_year counts from 1900 and tm_mon from 0.
  return fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

namespace {

// "YYYY?MM?DD HH:MM:SS?mmm" with the given separators, written digit by digit: the stored form is
// written for every date-time a statement stores.
size_t formatWith(const DateTime& dt, char dateSeparator, char fractionSeparator, char* out, size_t capacity) {
  const size_t kLength = 23;
  // The text takes 23 characters and a terminator. A smaller buffer gets an empty string, if it
  // has room for one, and the length 0.
  if (capacity < kLength + 1) {
    if (capacity > 0) out[0] = '\0';
    return 0;
  }
  int year, month, day;
  dt.toCivil(year, month, day);
  const int64_t ms = dt.milliseconds;
  // The digit writer below works only for years of at most four digits and times within a day.
  // Other values go through snprintf, whose text may be longer than 23 characters.
  if (year < 0 || year > 9999 || ms < 0 || ms >= 86400000) {
    const char pattern[] = {'%', '0', '4', 'd', dateSeparator, '%', '0', '2', 'd', dateSeparator, '%', '0', '2', 'd',
                            ' ', '%', '0', '2', 'l', 'd', ':', '%', '0', '2', 'l', 'd', ':', '%', '0', '2', 'l', 'd',
                            fractionSeparator, '%', '0', '3', 'l', 'd', '\0'};
    const int n = std::snprintf(out, capacity, pattern, year, month, day, static_cast<long>(ms / 3600000),
                                static_cast<long>(ms / 60000 % 60), static_cast<long>(ms / 1000 % 60),
                                static_cast<long>(ms % 1000));
    // snprintf returns the length it wanted to write, so the result is limited to what fits in the
    // buffer.
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), capacity - 1);
  }
  // Digits are filled from the right with leading zeros: value 7 in width 3 gives "007". Higher
  // digits that do not fit would be lost, hence the range test above.
  auto put = [&](size_t at, int value, int width) {
    for (int k = width - 1; k >= 0; --k) {
      out[at + static_cast<size_t>(k)] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
  };
  put(0, year, 4);
  out[4] = dateSeparator;
  put(5, month, 2);
  out[7] = dateSeparator;
  put(8, day, 2);
  out[10] = ' ';
  put(11, static_cast<int>(ms / 3600000), 2);
  out[13] = ':';
  put(14, static_cast<int>(ms / 60000 % 60), 2);
  out[16] = ':';
  put(17, static_cast<int>(ms / 1000 % 60), 2);
  out[19] = fractionSeparator;
  put(20, static_cast<int>(ms % 1000), 3);
  out[kLength] = '\0';
  return kLength;
}

}  // namespace

// Gives, for example, "2024-05-06 07:08:09.010", the form parseStoredForm reads back.
size_t DateTime::formatStored(char* out, size_t capacity) const { return formatWith(*this, '-', '.', out, capacity); }

// Gives, for example, "2024/05/06 07:08:09:010". parseTime takes ':' before the fraction only
// after a date written with '/'.
size_t DateTime::formatClient(char* out, size_t capacity) const { return formatWith(*this, '/', ':', out, capacity); }

bool DateTime::toCsDateTime(CS_DATETIME& out) const {
  // Rounds to the nearest tick as storedToCsDateTime does; the two must agree, or a value would
  // depend on the path it took.
  int64_t ticks = (milliseconds * 300 + 500) / 1000;
  int64_t d = days;
  if (ticks >= kTicksPerDay) {
    ticks -= kTicksPerDay;
    ++d;
  }
  if (d < INT32_MIN || d > INT32_MAX) return false;
  out.dtdays = static_cast<CS_INT>(d);
  out.dttime = static_cast<CS_INT>(ticks);
  return true;
}

bool DateTime::toCsDateTime4(CS_DATETIME4& out) const {
  // Half a minute rounds up: 23:59:30 gives 1440 minutes, which becomes minute 0 of the next day.
  int64_t minutes = (milliseconds + 30000) / 60000;
  int64_t d = days;
  if (minutes >= 1440) {
    minutes -= 1440;
    ++d;
  }
  // The 16-bit day count covers 1900-01-01 to 2079-06-06. It is tested after the carry, so the
  // last half minute of 1899 still rounds to day 0.
  if (d < 0 || d > 65535) return false;
  out.days = static_cast<CS_USHORT>(d);
  out.minutes = static_cast<CS_USHORT>(minutes);
  return true;
}

DateTime DateTime::fromCsDateTime(const CS_DATETIME& value) {
  DateTime dt;
  dt.days = value.dtdays;
  // Adding 150 rounds to the nearest millisecond: ticks 1, 2 and 3 give 3, 7 and 10 ms, and
  // toCsDateTime turns these back into the same ticks.
  dt.milliseconds = (static_cast<int64_t>(value.dttime) * 1000 + 150) / 300;
  // The last tick of a day gives only 23:59:59.997, so these limits act just on tick counts
  // outside a day.
  if (dt.milliseconds >= kMsPerDay) dt.milliseconds = kMsPerDay - 1;
  if (dt.milliseconds < 0) dt.milliseconds = 0;
  return dt;
}

DateTime DateTime::fromCsDateTime4(const CS_DATETIME4& value) {
  DateTime dt;
  dt.days = value.days;
  dt.milliseconds = static_cast<int64_t>(value.minutes) * 60000;
  return dt;
}

bool DateTime::crack(CS_DATEREC& out) const {
  // The range test keeps the unsigned arithmetic below from wrapping; a value outside it leaves
  // out untouched.
  if (milliseconds < 0 || milliseconds >= kMsPerDay || days < kFirstCrackedDay || days > kLastCrackedDay) return false;
  // civilFromDays for days after 0000-03-01 in unsigned 32 bits, keeping the day of the
  // March-based year for the day of the year.
  const unsigned z = static_cast<unsigned>(days + kEpoch1900 + 719468);
  const unsigned era = z / 146097;
  const unsigned doe = z - era * 146097;
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  out.dateyear = y;
  // The month is given from 0, so January is 0, while the day of the month and the day of the year
  // start at 1.
  out.datemonth = static_cast<CS_INT>(m) - 1;
  out.datedmonth = static_cast<CS_INT>(doy - (153 * mp + 2) / 5 + 1);
  // March 1 is day 60 of a common year and day 61 of a leap year; January and February close
  // the March-based year.
  out.datedyear = static_cast<CS_INT>(m <= 2 ? doy - 305 : doy + 60 + (leap(y) ? 1 : 0));
  // 1900-01-01 was a Monday; days from 1753 on are above -53691.
  out.datedweek = static_cast<CS_INT>((static_cast<unsigned>(days + 53697) + 1) % 7);
  const int ms = static_cast<int>(milliseconds);
  out.datehour = ms / 3600000;
  out.dateminute = ms / 60000 % 60;
  out.datesecond = ms / 1000 % 60;
  out.datemsecond = ms % 1000;
  out.datetzone = 0;
  return true;
}

}  // namespace ctlib
