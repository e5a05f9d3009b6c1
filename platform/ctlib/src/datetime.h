// Calendar date-times as the server keeps them: days since 1900-01-01 and milliseconds since
// midnight, with their text forms and the CS_DATETIME / CS_DATETIME4 encodings.
#ifndef CTLIB_DATETIME_H
#define CTLIB_DATETIME_H

#include <cstddef>
#include <cstdint>

#include "cspublic.h"

namespace ctlib {

struct DateTime {
  int64_t days = 0;        // since 1900-01-01
  int64_t milliseconds = 0;  // since midnight, 0 to 86399999

  static DateTime fromCivil(int year, int month, int day, int hour, int minute, int second, int ms);
  void toCivil(int& year, int& month, int& day) const;
  // Accepts "YYYY-MM-DD[( |T)HH:MM[:SS[.fff]]]", "YYYY/MM/DD[ HH:MM:SS[(:|.)fff]]",
  // "MM/DD/YYYY[ HH:MM:SS[(:|.)fff]]" and "YYYYMMDD", with blanks around; years 1753 to 9999.
  static bool parse(const char* text, size_t size, DateTime& out);
  static DateTime now();  // local time
  // The stored form "YYYY-MM-DD HH:MM:SS.mmm" exactly (no blanks, a valid date from 1753) straight
  // into a CS_DATETIME, as parse() and toCsDateTime() together give it; false for any other text,
  // which the caller then reads by the general path.
  static bool storedToCsDateTime(const char* text, size_t size, CS_DATETIME& out);

  // "YYYY-MM-DD HH:MM:SS.mmm": the form stored in the database files (sorts as time does).
  size_t formatStored(char* out, size_t capacity) const;
  // "YYYY/MM/DD HH:MM:SS:mmm": the form handed to clients as text (and read back as a literal).
  size_t formatClient(char* out, size_t capacity) const;

  bool toCsDateTime(CS_DATETIME& out) const;
  bool toCsDateTime4(CS_DATETIME4& out) const;
  static DateTime fromCsDateTime(const CS_DATETIME& value);
  static DateTime fromCsDateTime4(const CS_DATETIME4& value);
  bool crack(CS_DATEREC& out) const;
};

}  // namespace ctlib

#endif
