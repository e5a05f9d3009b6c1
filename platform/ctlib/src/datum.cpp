/*
 * Converts one value between a Datum and the bytes a CS_DATAFMT describes. loadCsValue fills a
 * Datum from caller memory. storeDatum chooses a route by destination datatype, brings the value
 * to a common shape (integer, double, Decimal, DateTime or text) through an as... helper, then
 * checks its range and copies it out. Storing reports failure in a ConvertResult with a reason.
 * Text and Bytes datums point into memory owned elsewhere, which must outlive their use.
 */
#include "datum.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ctlib {

namespace {

bool isCharType(CS_INT t) {
  return t == CS_CHAR_TYPE || t == CS_VARCHAR_TYPE || t == CS_TEXT_TYPE || t == CS_LONGCHAR_TYPE;
}
bool isBinaryType(CS_INT t) {
  return t == CS_BINARY_TYPE || t == CS_VARBINARY_TYPE || t == CS_IMAGE_TYPE || t == CS_LONGBINARY_TYPE;
}

ConvertResult failed(const char* reason) {
  ConvertResult r;
  r.status = ConvertStatus::Failed;
  r.reason = reason;
  return r;
}

ConvertResult ok(CS_INT copied) {
  ConvertResult r;
  r.copied = copied;
  r.fullLength = copied;
  return r;
}

// The text has a size but need not end in a NUL, so it is trimmed and copied into a terminated
// buffer for strtoll. After trimming, 64 characters or more are refused, and so is "12.7", which
// asInteger then retries as a Decimal.
bool parseInteger(const char* p, size_t n, int64_t& out) {
  char buffer[64];
  while (n > 0 && (*p == ' ' || *p == '\t')) {
    ++p;
    --n;
  }
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
  if (n == 0 || n >= sizeof buffer) return false;
  std::memcpy(buffer, p, n);
  buffer[n] = '\0';
  char* end = nullptr;
  // strtoll reports overflow through errno and does not clear it on success, so a stale value
  // would make a good number fail.
  errno = 0;
  long long v = std::strtoll(buffer, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// Takes what strtod reads, so an exponent as in "1e3" is accepted here, while Decimal::parse
// refuses it. Text of 128 characters or more fails.
bool parseReal(const char* p, size_t n, double& out) {
  char buffer[128];
  if (n == 0 || n >= sizeof buffer) return false;
  std::memcpy(buffer, p, n);
  buffer[n] = '\0';
  char* end = nullptr;
  out = std::strtod(buffer, &end);
  while (*end == ' ' || *end == '\t') ++end;
  return end != buffer && *end == '\0';
}

// Any numeric datum as an exact decimal (reals with the given scale, or their shortest form).
bool asDecimal(const Datum& d, int scale, Decimal& out) {
  switch (d.kind) {
    case DatumKind::Integer: out = Decimal::fromInteger(d.integer); return true;
    case DatumKind::Real: return Decimal::fromDouble(d.real, scale, out);
    case DatumKind::Decimal: out = d.decimal; return true;
    case DatumKind::Text: return Decimal::parse(d.data, d.size, out);
    default: return false;
  }
}

// Fractions are cut toward zero, so 2.9 gives 2 whether it arrives as Real, Decimal or Text.
bool asInteger(const Datum& d, int64_t& out) {
  switch (d.kind) {
    case DatumKind::Integer: out = d.integer; return true;
    case DatumKind::Real:
      // The bound lies just under 2^63 (about 9.223e18), since casting a double outside the
      // int64_t range is undefined behaviour.
      if (!std::isfinite(d.real) || std::fabs(d.real) >= 9.2e18) return false;
      out = static_cast<int64_t>(d.real);
      return true;
    case DatumKind::Decimal: return d.decimal.toInteger(out);
    case DatumKind::Bytes: {
      // Binary reads as a big-endian unsigned number, as the server converts it.
      if (d.size == 0 || d.size > 8) return false;
      uint64_t value = 0;
      // Bytes 01 02 give 1 * 256 + 2 = 258. The cast to unsigned char stops a byte of 0x80 or more
      // from sign-extending where char is signed.
      for (size_t k = 0; k < d.size; ++k) value = (value << 8) | static_cast<unsigned char>(d.data[k]);
      if (value > static_cast<uint64_t>(INT64_MAX)) return false;
      out = static_cast<int64_t>(value);
      return true;
    }
    case DatumKind::Text: {
      if (parseInteger(d.data, d.size, out)) return true;
      Decimal dec;
      return Decimal::parse(d.data, d.size, dec) && dec.toInteger(out);
    }
    default: return false;
  }
}

bool asReal(const Datum& d, double& out) {
  switch (d.kind) {
    case DatumKind::Integer: out = static_cast<double>(d.integer); return true;
    case DatumKind::Real: out = d.real; return true;
    case DatumKind::Decimal: out = d.decimal.toDouble(); return true;
    case DatumKind::Text: return parseReal(d.data, d.size, out);
    default: return false;
  }
}

bool asDateTime(const Datum& d, DateTime& out) {
  if (d.kind == DatumKind::DateTime) {
    out = d.dateTime;
    return true;
  }
  if (d.kind == DatumKind::Text) return DateTime::parse(d.data, d.size, out);
  return false;
}

// The text form of a datum; small forms are written into scratch.
bool asText(const Datum& d, char* scratch, size_t capacity, const char*& text, size_t& size) {
  switch (d.kind) {
    case DatumKind::Text:
    case DatumKind::Bytes:
      if (d.kind == DatumKind::Bytes) return false;  // hex form is written by the caller
      text = d.data;
      size = d.size;
      return true;
    case DatumKind::Integer:
      size = static_cast<size_t>(std::snprintf(scratch, capacity, "%lld", static_cast<long long>(d.integer)));
      text = scratch;
      return true;
    case DatumKind::Real: {
      // 15 digits keep 0.1 as "0.1". If they read back as another double, 17 digits are used,
      // enough to restore it exactly, so 0.1 + 0.2 comes out as 0.30000000000000004.
      int n = std::snprintf(scratch, capacity, "%.15g", d.real);
      if (std::strtod(scratch, nullptr) != d.real) n = std::snprintf(scratch, capacity, "%.17g", d.real);
      size = static_cast<size_t>(n);
      text = scratch;
      return true;
    }
    case DatumKind::Decimal: {
      Decimal dec = d.decimal;
      // Zeros are added up to the declared scale, so 1.5 with scale 4 reads "1.5000"; a longer
      // fraction is not shortened.
      if (d.scale > 0 && dec.scale < d.scale) dec.rescale(d.scale);
      size = dec.format(scratch, capacity);
      text = scratch;
      return true;
    }
    case DatumKind::DateTime:
      size = d.dateTime.formatClient(scratch, capacity);
      text = scratch;
      return true;
    case DatumKind::Null: break;
  }
  return false;
}

// Writes two hex digits per byte and never half a pair: maxlength 6 with a terminator leaves 5
// characters, so two bytes go out as 4 digits plus the NUL. copied counts that NUL; fullLength
// does not.
ConvertResult storeHex(const char* bytes, size_t size, const CS_DATAFMT& f, char* out) {
  static const char hex[] = "0123456789abcdef";
  const bool nullTerm = (f.format & CS_FMT_NULLTERM) != 0;
  if (f.maxlength <= 0) return failed("the destination length is not positive");
  size_t capacity = static_cast<size_t>(nullTerm ? f.maxlength - 1 : f.maxlength);
  size_t written = 0;
  for (size_t k = 0; k < size && written + 2 <= capacity; ++k) {
    unsigned char b = static_cast<unsigned char>(bytes[k]);
    out[written++] = hex[b >> 4];
    out[written++] = hex[b & 15];
  }
  CS_INT copied = static_cast<CS_INT>(written);
  if (nullTerm) {
    out[written] = '\0';
    ++copied;
  }
  ConvertResult r = ok(copied);
  r.fullLength = static_cast<CS_INT>(size * 2);
  if (written < size * 2) r.status = ConvertStatus::Truncated;
  return r;
}

// Copies with memcpy because out need not be aligned for T. The argument's type sets how many
// bytes are written, so callers cast to the CS type first.
template <typename T>
ConvertResult storeFixed(const T& value, void* out) {
  std::memcpy(out, &value, sizeof value);
  return ok(static_cast<CS_INT>(sizeof value));
}

ConvertResult storeIntegral(const Datum& d, CS_INT type, void* out) {
  int64_t v = 0;
  if (!asInteger(d, v)) return failed("the value is not a number");
  return storeInteger(v, type, out);
}

// Rescaling to 4 rounds, and calling the scale 0 afterwards moves the point without touching the
// digits: 12.34567 becomes 12.3457, then the integer 123457. Rounding has to come first, since
// toInteger would cut the rest.
ConvertResult storeMoney(const Datum& d, CS_INT type, void* out) {
  Decimal dec;
  if (!asDecimal(d, 4, dec)) return failed("the value is not a number");
  dec.rescale(4);
  dec.scale = 0;  // the count of ten-thousandths
  int64_t units = 0;
  if (!dec.toInteger(units)) return failed("the value overflows money");
  if (type == CS_MONEY4_TYPE) {
    if (units < INT32_MIN || units > INT32_MAX) return failed("the value overflows smallmoney");
    CS_MONEY4 m;
    m.mny4 = static_cast<CS_INT>(units);
    return storeFixed(m, out);
  }
  CS_MONEY m;
  uint64_t bits = static_cast<uint64_t>(units);
  // The high half carries the sign and the low half holds the raw lower 32 bits: -1 unit becomes
  // high -1, low 4294967295.
  m.mnyhigh = static_cast<CS_INT>(static_cast<int64_t>(units) >> 32);
  m.mnylow = static_cast<CS_UINT>(bits & 0xffffffffu);
  return storeFixed(m, out);
}

// Where the format says CS_SRC_VALUE, precision and scale come from the datum's declared pair if
// its precision is above 0, and otherwise from the digits of the value: the text "12.50" becomes
// precision 4, scale 2.
ConvertResult storeNumeric(const Datum& d, const CS_DATAFMT& f, void* out) {
  Decimal dec;
  // This scale affects a Real source alone; -1 asks fromDouble for the shortest form instead of a
  // fixed number of fraction digits.
  int wantScale = f.scale == CS_SRC_VALUE ? (d.scale > 0 ? d.scale : -1) : f.scale;
  if (!asDecimal(d, wantScale, dec)) return failed("the value is not a number");
  int scale = f.scale;
  int precision = f.precision;
  if (scale == CS_SRC_VALUE) scale = d.precision > 0 ? d.scale : dec.scale;
  if (precision == CS_SRC_VALUE) {
    precision = d.precision > 0 ? d.precision : dec.precision();
    if (precision < scale) precision = scale;
    if (precision < 1) precision = 1;
  }
  CS_NUMERIC n;
  if (!dec.toNumeric(precision, scale, n)) return failed("the value overflows the numeric precision");
  return storeFixed(n, out);
}

}  // namespace

// Termination wins over padding, and blank padding over NUL padding, if several format bits are
// set. The NUL takes one of maxlength's bytes: "hello" in maxlength 4 with a terminator stores
// "hel", with copied 4, fullLength 5 and status Truncated.
ConvertResult storeChars(const char* text, size_t size, const CS_DATAFMT& f, char* out) {
  const bool nullTerm = (f.format & CS_FMT_NULLTERM) != 0;
  CS_INT max = f.maxlength;
  if (max <= 0 || (nullTerm && max < 1)) return failed("the destination length is not positive");
  size_t capacity = static_cast<size_t>(nullTerm ? max - 1 : max);
  size_t copy = size <= capacity ? size : capacity;
  std::memcpy(out, text, copy);
  CS_INT copied = static_cast<CS_INT>(copy);
  if (nullTerm) {
    out[copy] = '\0';
    ++copied;
  } else if ((f.format & CS_FMT_PADBLANK) != 0 && copy < capacity) {
    std::memset(out + copy, ' ', capacity - copy);
    // Padding counts as written, so copied is the whole maxlength while fullLength stays the
    // text's own size.
    copied = max;
  } else if ((f.format & CS_FMT_PADNULL) != 0 && copy < capacity) {
    std::memset(out + copy, 0, capacity - copy);
    copied = max;
  }
  ConvertResult r = ok(copied);
  r.fullLength = static_cast<CS_INT>(size);
  if (copy < size) r.status = ConvertStatus::Truncated;
  return r;
}

// The range is checked before the cast, which would otherwise wrap: 300 fails for a tinyint
// instead of becoming 44. A datatype not named here is stored as a CS_INT, so the caller must pass
// an integral type.
ConvertResult storeInteger(int64_t v, CS_INT type, void* out) {
  switch (type) {
    case CS_TINYINT_TYPE:
      if (v < 0 || v > 255) return failed("the value overflows a tinyint");
      return storeFixed(static_cast<CS_TINYINT>(v), out);
    case CS_BIT_TYPE: return storeFixed(static_cast<CS_BIT>(v != 0 ? 1 : 0), out);
    case CS_SMALLINT_TYPE:
      if (v < INT16_MIN || v > INT16_MAX) return failed("the value overflows a smallint");
      return storeFixed(static_cast<CS_SMALLINT>(v), out);
    default:
      if (v < INT32_MIN || v > INT32_MAX) return failed("the value overflows an int");
      return storeFixed(static_cast<CS_INT>(v), out);
  }
}

bool isSupportedType(CS_INT t) { return t >= CS_CHAR_TYPE && t <= CS_VARBINARY_TYPE; }

// Fixed-size types ignore maxlength, and a numeric takes the whole structure whatever its
// precision. The default serves the character and binary types.
CS_INT elementSize(const CS_DATAFMT& f) {
  switch (f.datatype) {
    case CS_TINYINT_TYPE:
    case CS_BIT_TYPE: return 1;
    case CS_SMALLINT_TYPE: return 2;
    case CS_INT_TYPE:
    case CS_REAL_TYPE:
    case CS_MONEY4_TYPE:
    case CS_DATETIME4_TYPE: return 4;
    case CS_FLOAT_TYPE:
    case CS_DATETIME_TYPE:
    case CS_MONEY_TYPE: return 8;
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: return static_cast<CS_INT>(sizeof(CS_NUMERIC));
    default: return f.maxlength > 0 ? f.maxlength : 0;
  }
}

// Null is settled first and leaves copied at 0, although the element is zeroed. After that the
// destination type chooses the route, and the datum's kind decides whether a conversion exists.
ConvertResult storeDatum(const Datum& d, const CS_DATAFMT& f, void* out) {
  if (d.kind == DatumKind::Null) {
    CS_INT size = elementSize(f);
    if (size > 0) std::memset(out, 0, static_cast<size_t>(size));
    ConvertResult r;
    r.status = ConvertStatus::Null;
    return r;
  }
  const CS_INT t = f.datatype;
  if (isCharType(t)) {
    if (d.kind == DatumKind::Bytes) return storeHex(d.data, d.size, f, static_cast<char*>(out));
    // Numbers and dates are written here and text then points into it, so storeChars must copy
    // before the function returns. A Text datum bypasses it and may be longer.
    char scratch[128];
    const char* text = nullptr;
    size_t size = 0;
    if (!asText(d, scratch, sizeof scratch, text, size)) return failed("no character form");
    return storeChars(text, size, f, static_cast<char*>(out));
  }
  if (isBinaryType(t)) {
    // Text goes in byte for byte, without being read as hex digits.
    if (d.kind != DatumKind::Bytes && d.kind != DatumKind::Text) return failed("no binary form");
    if (f.maxlength <= 0) return failed("the destination length is not positive");
    size_t copy = d.size <= static_cast<size_t>(f.maxlength) ? d.size : static_cast<size_t>(f.maxlength);
    // An empty value may have no bytes at all to copy from.
    if (copy > 0) std::memcpy(out, d.data, copy);
    ConvertResult r = ok(static_cast<CS_INT>(copy));
    r.fullLength = static_cast<CS_INT>(d.size);
    if (copy < d.size) r.status = ConvertStatus::Truncated;
    return r;
  }
  switch (t) {
    case CS_TINYINT_TYPE:
    case CS_SMALLINT_TYPE:
    case CS_INT_TYPE:
    case CS_BIT_TYPE: return storeIntegral(d, t, out);
    case CS_REAL_TYPE: {
      double v;
      if (!asReal(d, v)) return failed("the value is not a number");
      return storeFixed(static_cast<CS_REAL>(v), out);
    }
    case CS_FLOAT_TYPE: {
      double v;
      if (!asReal(d, v)) return failed("the value is not a number");
      return storeFixed(static_cast<CS_FLOAT>(v), out);
    }
    case CS_DATETIME_TYPE: {
      DateTime dt;
      CS_DATETIME v;
      // Unreadable text and a date the CS form cannot take end in the same failure; v is copied
      // out after both steps succeed.
      if (!asDateTime(d, dt) || !dt.toCsDateTime(v)) return failed("the value is not a date and time");
      return storeFixed(v, out);
    }
    case CS_DATETIME4_TYPE: {
      DateTime dt;
      CS_DATETIME4 v;
      if (!asDateTime(d, dt) || !dt.toCsDateTime4(v)) return failed("the value is not a small date and time");
      return storeFixed(v, out);
    }
    case CS_MONEY_TYPE:
    case CS_MONEY4_TYPE: return storeMoney(d, t, out);
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: return storeNumeric(d, f, out);
    default: return failed("unknown destination datatype");
  }
}

namespace {

// A value of type T from caller memory that need not be aligned for T.
template <class T> T loadUnaligned(const void* data) {
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}

}  // namespace

// For character and binary types the datum points into data, so that memory must stay valid until
// the datum has been stored. Fixed-size values are copied into the datum.
bool loadCsValue(const CS_DATAFMT& f, const void* data, Datum& out, const char** reason) {
  out = Datum();
  const CS_INT t = f.datatype;
  if (data == nullptr) {
    *reason = "no source value";
    return false;
  }
  if (isCharType(t) || isBinaryType(t)) {
    const char* p = static_cast<const char*>(data);
    // CS_NULLTERM makes strlen find the size, so the data must hold a terminator. A maxlength of 0
    // gives an empty value, not a failure.
    size_t n = f.maxlength == CS_NULLTERM ? std::strlen(p) : (f.maxlength > 0 ? static_cast<size_t>(f.maxlength) : 0);
    if (isCharType(t)) {
      // A terminator inside the given length ends the text.
      const void* nul = std::memchr(p, '\0', n);
      if (nul != nullptr) n = static_cast<size_t>(static_cast<const char*>(nul) - p);
    }
    out.kind = isCharType(t) ? DatumKind::Text : DatumKind::Bytes;
    out.data = p;
    out.size = n;
    return true;
  }
  switch (t) {
    case CS_TINYINT_TYPE: out.kind = DatumKind::Integer; out.integer = *static_cast<const CS_TINYINT*>(data); return true;
    case CS_BIT_TYPE: out.kind = DatumKind::Integer; out.integer = *static_cast<const CS_BIT*>(data) != 0; return true;
    case CS_SMALLINT_TYPE: {
      const CS_SMALLINT v = loadUnaligned<CS_SMALLINT>(data);
      out.kind = DatumKind::Integer;
      out.integer = v;
      return true;
    }
    case CS_INT_TYPE: {
      const CS_INT v = loadUnaligned<CS_INT>(data);
      out.kind = DatumKind::Integer;
      out.integer = v;
      return true;
    }
    case CS_REAL_TYPE: {
      const CS_REAL v = loadUnaligned<CS_REAL>(data);
      out.kind = DatumKind::Real;
      out.real = v;
      return true;
    }
    case CS_FLOAT_TYPE: {
      const CS_FLOAT v = loadUnaligned<CS_FLOAT>(data);
      out.kind = DatumKind::Real;
      out.real = v;
      return true;
    }
    case CS_DATETIME_TYPE: {
      const CS_DATETIME v = loadUnaligned<CS_DATETIME>(data);
      out.kind = DatumKind::DateTime;
      out.dateTime = DateTime::fromCsDateTime(v);
      return true;
    }
    case CS_DATETIME4_TYPE: {
      const CS_DATETIME4 v = loadUnaligned<CS_DATETIME4>(data);
      out.kind = DatumKind::DateTime;
      out.dateTime = DateTime::fromCsDateTime4(v);
      return true;
    }
    case CS_MONEY_TYPE: {
      const CS_MONEY v = loadUnaligned<CS_MONEY>(data);
      // Working unsigned avoids shifting a negative number, and the final cast restores the sign:
      // high -1 and low 4294957296 give -10000 units, which scale 4 turns into -1.0000.
      int64_t units = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v.mnyhigh)) << 32) | v.mnylow);
      out.kind = DatumKind::Decimal;
      out.decimal = Decimal::fromInteger(units);
      out.decimal.scale = 4;
      // 19 digits hold the largest int64_t, 9223372036854775807. storeNumeric takes these two
      // fields when the format says CS_SRC_VALUE.
      out.precision = 19;
      out.scale = 4;
      return true;
    }
    case CS_MONEY4_TYPE: {
      const CS_MONEY4 v = loadUnaligned<CS_MONEY4>(data);
      out.kind = DatumKind::Decimal;
      out.decimal = Decimal::fromInteger(v.mny4);
      out.decimal.scale = 4;
      out.precision = 10;
      out.scale = 4;
      return true;
    }
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: {
      const CS_NUMERIC v = loadUnaligned<CS_NUMERIC>(data);
      out.kind = DatumKind::Decimal;
      if (!Decimal::fromNumeric(v, out.decimal)) {
        *reason = "the numeric value is out of range";
        return false;
      }
      // The declared pair goes along, so a small value from a numeric(10,2) stays numeric(10,2)
      // under CS_SRC_VALUE instead of shrinking to its own digits.
      out.precision = v.precision;
      out.scale = v.scale;
      return true;
    }
    default:
      *reason = "unknown source datatype";
      return false;
  }
}

}  // namespace ctlib
