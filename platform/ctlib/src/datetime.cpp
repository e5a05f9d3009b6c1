#include "datetime.h"

#include <cstdio>
#include <ctime>

namespace ctlib {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kTicksPerDay = 25920000;  // three-hundredths of a second

// Days from 1970-01-01 of a proleptic Gregorian date (after H. Hinnant's civil algorithms).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

const int64_t kEpoch1900 = daysFromCivil(1900, 1, 1);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : table[m - 1];
}

// A small cursor over the text for the fixed-width forms.
struct Scanner {
  const char* p;
  const char* end;
  bool digits(int count, int& value) {
    value = 0;
    for (int k = 0; k < count; ++k) {
      if (p >= end || *p < '0' || *p > '9') return false;
      value = value * 10 + (*p++ - '0');
    }
    return true;
  }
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
  if (size != 23 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != '.') {
    return false;
  }
  unsigned d[23];
  bool digits = true;
  static const int digitAt[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
  for (int k : digitAt) {
    // Characters below '0' wrap around to large numbers.
    d[k] = static_cast<unsigned>(static_cast<unsigned char>(t[k])) - '0';
    digits &= d[k] <= 9;
  }
  if (!digits) return false;
  year = static_cast<int>(d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3]);
  month = static_cast<int>(d[5] * 10 + d[6]);
  day = static_cast<int>(d[8] * 10 + d[9]);
  hour = static_cast<int>(d[11] * 10 + d[12]);
  minute = static_cast<int>(d[14] * 10 + d[15]);
  second = static_cast<int>(d[17] * 10 + d[18]);
  ms = static_cast<int>(d[20] * 100 + d[21] * 10 + d[22]);
  return true;
}

// The text forms the server reads, into fields; false for a text of no form.
bool parseFields(const char* text, size_t size, int& year, int& month, int& day, int& hour, int& minute,
                 int& second, int& ms) {
  Scanner s{text, text + size};
  if (!s.digits(4, year)) return false;
  char separator = 0;
  if (s.accept('-')) {
    separator = '-';
  } else if (s.accept('/')) {
    separator = '/';
  }
  if (!s.digits(2, month)) return false;
  if (separator != 0 && !s.accept(separator)) return false;
  if (!s.digits(2, day)) return false;
  if (!s.atEnd()) {
    if (separator == 0) return false;
    if (!s.accept(' ') && !(separator == '-' && s.accept('T'))) return false;
    if (!s.digits(2, hour) || !s.accept(':') || !s.digits(2, minute)) return false;
    if (s.accept(':')) {
      if (!s.digits(2, second)) return false;
      if (s.accept('.') || (separator == '/' && s.accept(':'))) {
        // One to three fraction digits are milliseconds; further ones round.
        int count = 0;
        int value = 0;
        bool roundUp = false;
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
        for (int k = count; k < 3; ++k) value *= 10;
        ms = value + (roundUp ? 1 : 0);
      }
    }
    if (!s.atEnd()) return false;
  }
  return true;
}

}  // namespace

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
  if (year < 1753 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  out = fromCivil(year, month, day, hour, minute, second, 0);
  out.milliseconds += ms;
  if (out.milliseconds >= kMsPerDay) {
    out.milliseconds -= kMsPerDay;
    ++out.days;
  }
  return true;
}

DateTime DateTime::now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  return fromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

namespace {

size_t formatWith(const DateTime& dt, const char* pattern, char* out, size_t capacity) {
  int year, month, day;
  dt.toCivil(year, month, day);
  int64_t ms = dt.milliseconds;
  int n = std::snprintf(out, capacity, pattern, year, month, day, static_cast<int>(ms / 3600000),
                        static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                        static_cast<int>(ms % 1000));
  return n < 0 ? 0 : static_cast<size_t>(n);
}

}  // namespace

size_t DateTime::formatStored(char* out, size_t capacity) const {
  return formatWith(*this, "%04d-%02d-%02d %02d:%02d:%02d.%03d", out, capacity);
}

size_t DateTime::formatClient(char* out, size_t capacity) const {
  return formatWith(*this, "%04d/%02d/%02d %02d:%02d:%02d:%03d", out, capacity);
}

bool DateTime::toCsDateTime(CS_DATETIME& out) const {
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
  int64_t minutes = (milliseconds + 30000) / 60000;
  int64_t d = days;
  if (minutes >= 1440) {
    minutes -= 1440;
    ++d;
  }
  if (d < 0 || d > 65535) return false;
  out.days = static_cast<CS_USHORT>(d);
  out.minutes = static_cast<CS_USHORT>(minutes);
  return true;
}

DateTime DateTime::fromCsDateTime(const CS_DATETIME& value) {
  DateTime dt;
  dt.days = value.dtdays;
  dt.milliseconds = (static_cast<int64_t>(value.dttime) * 1000 + 150) / 300;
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
  int year, month, day;
  toCivil(year, month, day);
  if (year < 1753 || year > 9999 || milliseconds < 0 || milliseconds >= kMsPerDay) return false;
  out.dateyear = year;
  out.datemonth = month - 1;
  out.datedmonth = day;
  out.datedyear = static_cast<CS_INT>(days + kEpoch1900 - daysFromCivil(year, 1, 1) + 1);
  // 1900-01-01 was a Monday.
  int64_t weekday = (days % 7 + 7 + 1) % 7;
  out.datedweek = static_cast<CS_INT>(weekday);
  out.datehour = static_cast<CS_INT>(milliseconds / 3600000);
  out.dateminute = static_cast<CS_INT>(milliseconds / 60000 % 60);
  out.datesecond = static_cast<CS_INT>(milliseconds / 1000 % 60);
  out.datemsecond = static_cast<CS_INT>(milliseconds % 1000);
  out.datetzone = 0;
  return true;
}

}  // namespace ctlib
