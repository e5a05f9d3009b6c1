/*
 * Converts single values to a declared type and renders values as text. coerceValue lets null
 * through for every type, sends integer and exact numeric targets through keepNumber, and handles
 * float, character, binary and date-time targets itself; a refusal comes back as false with the
 * message number and text filled in. fromDatum brings a client's datum into the same SqlValue
 * form, with decimals and date-times as text, so that it can then be coerced like any other value.
 * valueText writes numbers for coerceValue when the target is a character type.
 */
#include "server/typed_values.h"

#include <cstdio>
#include <cstdlib>

#include "datetime.h"
#include "server/numeric_columns.h"

namespace ctlib {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Returns false in every case, so that a caller can fill in the message and refuse in one return
// statement.
bool notImplicit(const char* from, const TypeDecl& type, CS_INT& number, std::string& text) {
  number = 257;
  text = std::string("Implicit conversion from datatype '") + from + "' to '" + upper(type.name) +
         "' is not allowed.  Use the CONVERT function to run this query.";
  return false;
}

const char* kindName(const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Integer: return "INT";
    case SqlValue::Kind::Real: return "FLOAT";
    case SqlValue::Kind::Blob: return "VARBINARY";
    default: return "VARCHAR";
  }
}

// The view borrows the bytes of `v`, so `v` must outlive it and stay unchanged while it is in use.
ValueView viewOf(const SqlValue& v) {
  ValueView view;
  switch (v.kind) {
    case SqlValue::Kind::Null: break;
    case SqlValue::Kind::Integer: view.kind = SQLITE_INTEGER; view.integer = v.integer; break;
    case SqlValue::Kind::Real: view.kind = SQLITE_FLOAT; view.real = v.real; break;
    case SqlValue::Kind::Text: view.kind = SQLITE_TEXT; break;
    case SqlValue::Kind::Blob: view.kind = SQLITE_BLOB; break;
  }
  view.data = v.bytes.data();
  view.size = v.bytes.size();
  return view;
}

}  // namespace

bool coerceValue(const SqlValue& v, const TypeDecl& type, SqlValue& out, CS_INT& number, std::string& text) {
  if (v.isNull()) {
    out = SqlValue();
    return true;
  }
  const ValueClass kind = typeInfo(type).valueClass;
  // Only integer targets are reduced to a whole number first; for decimals keepNumber gets the
  // value as it came, since precision and scale decide there.
  if (kind == ValueClass::Decimal || kind == ValueClass::Integer) {
    SqlValue whole = v;
    // Integer types take the whole part of a number given as another kind.
    if (kind == ValueClass::Integer && v.kind == SqlValue::Kind::Real) whole = SqlValue::ofInteger(static_cast<int64_t>(v.real));
    // The whole text must be an integer: "12" gives 12, while "12.5" and "" are refused with 257.
    // Leading blanks pass because strtoll skips them; trailing ones do not.
    if (kind == ValueClass::Integer && v.kind == SqlValue::Kind::Text) {
      char* end = nullptr;
      const long long n = std::strtoll(v.bytes.c_str(), &end, 10);
      if (end == v.bytes.c_str() || *end != '\0') return notImplicit("VARCHAR", type, number, text);
      whole = SqlValue::ofInteger(n);
    }
    // A bit never reaches keepNumber: 7 is stored as 1, and the real 0.5, already cut to 0 above,
    // as 0.
    if (type.name == "bit") {
      if (whole.kind != SqlValue::Kind::Integer) return notImplicit(kindName(v), type, number, text);
      out = SqlValue::ofInteger(whole.integer != 0 ? 1 : 0);
      return true;
    }
    const KeptNumber kept = keepNumber(viewOf(whole), type.name.c_str(), type.precision, type.scale);
    if (!kept.kept) {
      number = kept.number;
      text = kept.text;
      return false;
    }
    out = kept.value;
    return true;
  }
  switch (kind) {
    case ValueClass::Real:
      if (v.kind == SqlValue::Kind::Integer) {
        out = SqlValue::ofReal(static_cast<double>(v.integer));
      } else if (v.kind == SqlValue::Kind::Real) {
        out = v;
      } else {
        char* end = nullptr;
        const double d = std::strtod(v.bytes.c_str(), &end);
        // As for integers, the text must be a number to its end: "1e3" gives 1000, "1e3x" is
        // refused. Blobs are refused here too, whatever strtod made of their bytes.
        if (v.kind != SqlValue::Kind::Text || end == v.bytes.c_str() || *end != '\0') {
          return notImplicit(kindName(v), type, number, text);
        }
        out = SqlValue::ofReal(d);
      }
      // Passing through float drops the digits a 4-byte real cannot hold, so 0.1 becomes about
      // 0.100000001.
      if (type.name == "real") out.real = static_cast<float>(out.real);
      return true;
    case ValueClass::Text: {
      if (v.kind == SqlValue::Kind::Blob) return notImplicit("VARBINARY", type, number, text);
      // Numbers are written out before the cut, so 12345 into varchar(3) ends as "123" without an
      // error. The type text is exempt below because its length of 16 is no limit on the data.
      out = v.kind == SqlValue::Kind::Text ? v : SqlValue::ofText(valueText(v));
      // Declared lengths cut, as the server cuts what it stores.
      if (type.name != "text" && out.bytes.size() > static_cast<size_t>(type.length)) out.bytes.resize(type.length);
      return true;
    }
    case ValueClass::Binary:
      if (v.kind != SqlValue::Kind::Blob && v.kind != SqlValue::Kind::Text) {
        return notImplicit(kindName(v), type, number, text);
      }
      // Text is taken byte for byte, not read as hex: the text 0x41 becomes four bytes.
      out = SqlValue::ofBlob(v.bytes);
      if (type.name != "image" && out.bytes.size() > static_cast<size_t>(type.length)) out.bytes.resize(type.length);
      return true;
    case ValueClass::DateTime: {
      DateTime dt;
      if (v.kind != SqlValue::Kind::Text) return notImplicit(kindName(v), type, number, text);
      if (!DateTime::parse(v.bytes.data(), v.bytes.size(), dt)) {
        number = 249;
        text = "Syntax error during implicit conversion of VARCHAR value '" + v.bytes.substr(0, 128) + "' to a " +
               upper(type.name) + " field.";
        return false;
      }
      // Rounds to the nearest minute: 90000 ms becomes 120000, 89999 ms becomes 60000.
      if (type.name == "smalldatetime") dt.milliseconds = (dt.milliseconds + 30000) / 60000 * 60000;
      char stored[40];
      out = SqlValue::ofText(std::string(stored, dt.formatStored(stored, sizeof stored)));
      return true;
    }
    // A type without a class of its own keeps the value unchanged.
    default: out = v; return true;
  }
}

SqlValue fromDatum(const Datum& d) {
  switch (d.kind) {
    case DatumKind::Null: return SqlValue();
    case DatumKind::Integer: return SqlValue::ofInteger(d.integer);
    case DatumKind::Real: return SqlValue::ofReal(d.real);
    // An empty value may have no bytes at all.
    case DatumKind::Text: return SqlValue::ofText(d.size > 0 ? std::string(d.data, d.size) : std::string());
    case DatumKind::Bytes: return SqlValue::ofBlob(d.size > 0 ? std::string(d.data, d.size) : std::string());
    case DatumKind::Decimal: {
      char text[Decimal::kMaxDigits + 8];
      return SqlValue::ofText(std::string(text, d.decimal.format(text, sizeof text)));
    }
    case DatumKind::DateTime: {
      char text[40];
      return SqlValue::ofText(std::string(text, d.dateTime.formatStored(text, sizeof text)));
    }
  }
  return SqlValue();
}

std::string valueText(const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Null: return "NULL";
    case SqlValue::Kind::Integer: return std::to_string(v.integer);
    case SqlValue::Kind::Real: {
      char buffer[40];
      // Fifteen significant digits print 0.1 as 0.1 rather than with its binary tail; a whole
      // number such as 3.0 prints as 3.
      std::snprintf(buffer, sizeof buffer, "%.15g", v.real);
      return buffer;
    }
    case SqlValue::Kind::Text: return v.bytes;
    case SqlValue::Kind::Blob: {
      static const char digits[] = "0123456789abcdef";
      std::string out = "0x";
      for (unsigned char c : v.bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
      }
      return out;
    }
  }
  return std::string();
}

}  // namespace ctlib
