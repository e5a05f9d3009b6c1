// One value on its way between the server and a client buffer: the single converter behind
// ct_fetch (server values into bound arrays) and cs_convert (CS values into CS values).
#ifndef CTLIB_DATUM_H
#define CTLIB_DATUM_H

#include <cstddef>
#include <cstdint>

#include "cspublic.h"
#include "datetime.h"
#include "decimal.h"

namespace ctlib {

enum class DatumKind { Null, Integer, Real, Text, Bytes, Decimal, DateTime };

struct Datum {
  DatumKind kind = DatumKind::Null;
  int64_t integer = 0;
  double real = 0;
  const char* data = nullptr;  // Text and Bytes; not owned
  size_t size = 0;
  Decimal decimal;
  DateTime dateTime;
  // Precision and scale that CS_SRC_VALUE stands for (numeric and money sources); 0: from the value.
  int precision = 0;
  int scale = 0;
};

enum class ConvertStatus { Ok, Null, Truncated, Failed };

struct ConvertResult {
  ConvertStatus status = ConvertStatus::Ok;
  CS_INT copied = 0;       // bytes written, counting a terminating NUL
  CS_INT fullLength = 0;   // bytes the whole value needed (for a cut value's indicator)
  const char* reason = nullptr;  // why it failed
};

// Bytes between two array elements of this format.
CS_INT elementSize(const CS_DATAFMT& format);
// Whether the datatype is one this library converts to and from.
bool isSupportedType(CS_INT datatype);
// Writes the datum as format describes into out (one element). A null datum writes zeros.
ConvertResult storeDatum(const Datum& datum, const CS_DATAFMT& format, void* out);
// The two conversions of storeDatum that ct_fetch also makes straight from the server's value:
// text into a character format (cut to the format's length, terminated or padded as it asks),
// and an integer into an integral type (failing on overflow as storeDatum does).
ConvertResult storeChars(const char* text, size_t size, const CS_DATAFMT& format, char* out);
ConvertResult storeInteger(int64_t value, CS_INT datatype, void* out);
// Reads a CS value (cs_convert's source). False, with a reason, for an unknown type.
bool loadCsValue(const CS_DATAFMT& format, const void* data, Datum& out, const char** reason);

}  // namespace ctlib

#endif
