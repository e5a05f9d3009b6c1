// Exact decimal numbers of up to 77 digits, as CS_NUMERIC, CS_DECIMAL and money carry them.
#ifndef CTLIB_DECIMAL_H
#define CTLIB_DECIMAL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cspublic.h"

namespace ctlib {

// value = (negative ? -1 : 1) * digits * 10^-scale; digits has no leading zeros (0 is "").
struct Decimal {
  static constexpr int kMaxDigits = 80;
  bool negative = false;
  int scale = 0;
  int length = 0;
  char digits[kMaxDigits] = {};

  // Plain text "[-]digits[.digits]" with optional blanks around; false when it does not parse
  // or has too many digits.
  static bool parse(const char* text, size_t size, Decimal& out);
  static Decimal fromInteger(int64_t value);
  // The double written with `scale` fraction digits (rounded); scale < 0: shortest exact form.
  static bool fromDouble(double value, int scale, Decimal& out);
  // A CS_NUMERIC's bytes; false when they are out of range.
  static bool fromNumeric(const CS_NUMERIC& value, Decimal& out);

  // Rounds (half away from zero) or extends to `newScale` fraction digits.
  void rescale(int newScale);
  // Digits left of the point.
  int integerDigits() const { return length > scale ? length - scale : 0; }
  // Digits in all, at least 1.
  int precision() const;
  bool isZero() const { return length == 0; }
  // "[-]i.fff" with exactly `scale` fraction digits and a "0" before the point; returns bytes.
  size_t format(char* out, size_t capacity) const;
  bool toInteger(int64_t& out) const;  // truncates the fraction; false on overflow
  double toDouble() const;
  // Into a CS_NUMERIC of the given precision and scale (rounding); false on overflow.
  bool toNumeric(int precision, int scale, CS_NUMERIC& out) const;

 private:
  void trim();
};

}  // namespace ctlib

#endif
