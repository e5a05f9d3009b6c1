/*
 * Keeps decimal numbers as strings of digits and converts them to and from text, integers, doubles
 * and CS_NUMERIC bytes. parse, fromInteger and fromNumeric build the digits and finish with trim,
 * which keeps the form the rest relies on: no leading zeros, and zero as an empty, non-negative
 * string. Doubles pass through printed text in both directions, and toNumeric rounds with rescale
 * before it packs the bytes.
 */
#include "decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ctlib {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Dropping leading zeros leaves scale alone, since it counts from the right: "05" with scale 2
// becomes "5" with scale 2, still 0.05.
void Decimal::trim() {
  int lead = 0;
  while (lead < length && digits[lead] == '0') ++lead;
  if (lead > 0) {
    std::memmove(digits, digits + lead, static_cast<size_t>(length - lead));
    length -= lead;
  }
  if (length == 0) negative = false;
}

bool Decimal::parse(const char* text, size_t size, Decimal& out) {
  out = Decimal();
  size_t i = 0;
  while (i < size && isBlank(text[i])) ++i;
  while (size > i && isBlank(text[size - 1])) --size;
  if (i < size && (text[i] == '-' || text[i] == '+')) {
    out.negative = text[i] == '-';
    ++i;
  }
  bool any = false, point = false;
  for (; i < size; ++i) {
    char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    // Leading integer zeros are skipped so that they do not use up kMaxDigits. Zeros after the
    // point are stored for now because they must count in scale.
    if (out.length == 0 && c == '0' && !point) continue;
    if (out.length >= kMaxDigits) return false;
    out.digits[out.length++] = c;
    if (point) ++out.scale;
  }
  if (!any) return false;
  out.trim();
  return true;
}

Decimal Decimal::fromInteger(int64_t value) {
  Decimal d;
  // Negating as unsigned keeps INT64_MIN valid, whose magnitude does not fit int64_t.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  d.negative = value < 0;
  char buffer[24];
  int n = std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(magnitude));
  std::memcpy(d.digits, buffer, static_cast<size_t>(n));
  d.length = n;
  d.trim();
  return d;
}

bool Decimal::fromDouble(double value, int scale, Decimal& out) {
  if (!std::isfinite(value)) return false;
  char buffer[400];
  if (scale >= 0) {
    if (scale > 40) scale = 40;
    std::snprintf(buffer, sizeof buffer, "%.*f", scale, value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    if (std::strtod(buffer, nullptr) != value) std::snprintf(buffer, sizeof buffer, "%.17g", value);
    // parse takes no exponent, so 1e+20 is first written out in plain digits.
    if (std::strchr(buffer, 'e') != nullptr) {
      std::snprintf(buffer, sizeof buffer, "%.17f", value);
    }
  }
  return parse(buffer, std::strlen(buffer), out);
}

bool Decimal::fromNumeric(const CS_NUMERIC& value, Decimal& out) {
  out = Decimal();
  if (value.precision < CS_MIN_PREC || value.precision > CS_MAX_PREC || value.scale > value.precision) {
    return false;
  }
  // Base-256 big-endian magnitude to decimal digits by repeated division.
  uint8_t bytes[CS_MAX_NUMLEN - 1];
  std::memcpy(bytes, value.array + 1, sizeof bytes);
  char reversed[kMaxDigits + 4];
  int count = 0;
  for (;;) {
    bool nonzero = false;
    unsigned remainder = 0;
    // One pass divides the whole number by 10 and leaves its lowest digit as the remainder: bytes
    // 01 00 yield 6, 5, 2, later reversed into 256. Zero still yields one "0", which trim removes.
    for (unsigned char& b : bytes) {
      unsigned current = remainder * 256u + b;
      b = static_cast<uint8_t>(current / 10u);
      remainder = current % 10u;
      if (b != 0) nonzero = true;
    }
    if (count >= kMaxDigits) return false;
    reversed[count++] = static_cast<char>('0' + remainder);
    if (!nonzero) break;
  }
  for (int k = 0; k < count; ++k) out.digits[k] = reversed[count - 1 - k];
  out.length = count;
  out.scale = value.scale;
  out.negative = value.array[0] != 0;
  out.trim();
  // Keep at least the fraction digits so that the scale stays meaningful.
  return out.length <= value.precision;
}

void Decimal::rescale(int newScale) {
  if (newScale < 0) newScale = 0;
  if (newScale >= scale) {
    // Zero must stay an empty string, so no zeros are appended to it.
    if (length == 0) {
      scale = newScale;
      return;
    }
    int add = newScale - scale;
    if (length + add > kMaxDigits) add = kMaxDigits - length;
    for (int k = 0; k < add; ++k) digits[length++] = '0';
    scale += add;
    return;
  }
  int drop = scale - newScale;
  bool roundUp = false;
  if (drop <= length) {
    // The first dropped digit decides alone: 9.96 to scale 1 drops the 6, 99 turns into 00 and a 1
    // goes in front, giving 10.0. If drop exceeds length, that digit is an implied 0 and nothing
    // rounds up.
    roundUp = digits[length - drop] >= '5';
    length -= drop;
  } else {
    length = 0;
  }
  scale = newScale;
  if (roundUp) {
    int k = length - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    if (k >= 0) {
      ++digits[k];
    } else if (length < kMaxDigits) {
      std::memmove(digits + 1, digits, static_cast<size_t>(length));
      digits[0] = '1';
      ++length;
    }
  }
  trim();
}

// 0.05 has one digit but scale 2, so its precision is 2.
int Decimal::precision() const {
  int p = length > scale ? length : scale;
  return p < 1 ? 1 : p;
}

// Returns the full length even when capacity cuts the text. Missing fraction digits become zeros:
// "5" with scale 3 gives 0.005.
size_t Decimal::format(char* out, size_t capacity) const {
  char buffer[kMaxDigits + 8];
  size_t n = 0;
  if (negative) buffer[n++] = '-';
  int intDigits = length - scale;
  if (intDigits <= 0) {
    buffer[n++] = '0';
  } else {
    std::memcpy(buffer + n, digits, static_cast<size_t>(intDigits));
    n += static_cast<size_t>(intDigits);
  }
  if (scale > 0) {
    buffer[n++] = '.';
    for (int k = 0; k < scale; ++k) {
      int index = length - scale + k;
      buffer[n++] = index >= 0 ? digits[index] : '0';
    }
  }
  if (capacity > 0) {
    size_t copy = n < capacity - 1 ? n : capacity - 1;
    std::memcpy(out, buffer, copy);
    out[copy] = '\0';
  }
  return n;
}

bool Decimal::toInteger(int64_t& out) const {
  uint64_t value = 0;
  for (int k = 0; k < length - scale; ++k) {
    unsigned digit = static_cast<unsigned>(digits[k] - '0');
    // Testing before the multiplication keeps value from wrapping past 64 bits.
    if (value > (UINT64_MAX - digit) / 10u) return false;
    value = value * 10u + digit;
  }
  if (negative) {
    // The negative side reaches one further, to INT64_MIN.
    if (value > static_cast<uint64_t>(INT64_MAX) + 1u) return false;
    out = static_cast<int64_t>(0 - value);
  } else {
    if (value > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(value);
  }
  return true;
}

double Decimal::toDouble() const {
  char buffer[kMaxDigits + 8];
  format(buffer, sizeof buffer);
  return std::strtod(buffer, nullptr);
}

bool Decimal::toNumeric(int precisionOut, int scaleOut, CS_NUMERIC& out) const {
  if (precisionOut < CS_MIN_PREC || precisionOut > CS_MAX_PREC || scaleOut < 0 || scaleOut > precisionOut) {
    return false;
  }
  Decimal d = *this;
  d.rescale(scaleOut);
  // Checked after rounding, which can add a digit: 9.96 at precision 2, scale 1 becomes 10.0 and
  // no longer fits.
  if (d.integerDigits() > precisionOut - scaleOut) return false;
  std::memset(&out, 0, sizeof out);
  out.precision = static_cast<CS_BYTE>(precisionOut);
  out.scale = static_cast<CS_BYTE>(scaleOut);
  out.array[0] = d.negative ? 1 : 0;
  // Decimal digits to base-256 big-endian: multiply-and-add over the byte array.
  uint8_t* bytes = out.array + 1;
  const int size = CS_MAX_NUMLEN - 1;
  for (int k = 0; k < d.length; ++k) {
    unsigned carry = static_cast<unsigned>(d.digits[k] - '0');
    // Multiplies the number so far by 10 and adds the digit, lowest byte first: 25 followed by 6
    // makes 256, so the low byte becomes 0 and a carry of 1 moves up.
    for (int b = size - 1; b >= 0; --b) {
      unsigned current = bytes[b] * 10u + carry;
      bytes[b] = static_cast<uint8_t>(current & 0xffu);
      carry = current >> 8;
    }
    if (carry != 0) return false;
  }
  return true;
}

}  // namespace ctlib
