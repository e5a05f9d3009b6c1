/*
 * Moves values between SQLite and SqlValue in both directions. SqlValue::of copies a function
 * argument or column value out through the of... makers, which set the kind and the one field that
 * goes with it; bindValue and resultValue switch on that kind to hand the value back as a
 * parameter or a function result. Both sides copy text and blobs, so neither depends on how long
 * the other lives.
 */
#include "server/sql_value.h"

namespace ctlib {

SqlValue SqlValue::ofInteger(int64_t v) {
  SqlValue s;
  s.kind = Kind::Integer;
  s.integer = v;
  return s;
}

SqlValue SqlValue::ofReal(double v) {
  SqlValue s;
  s.kind = Kind::Real;
  s.real = v;
  return s;
}

SqlValue SqlValue::ofText(std::string v) {
  SqlValue s;
  s.kind = Kind::Text;
  s.bytes = std::move(v);
  return s;
}

SqlValue SqlValue::ofBlob(std::string v) {
  SqlValue s;
  s.kind = Kind::Blob;
  s.bytes = std::move(v);
  return s;
}

SqlValue SqlValue::of(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return ofInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return ofReal(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return ofText(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                static_cast<size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
      const char* data = static_cast<const char*>(sqlite3_value_blob(v));
      // SQLite gives a null pointer for a zero-length blob, so an empty literal stands in and the
      // result is an empty Blob, not Null.
      return ofBlob(std::string(data != nullptr ? data : "", static_cast<size_t>(sqlite3_value_bytes(v))));
    }
    // SQLITE_NULL ends here: a default SqlValue has kind Null.
    default: return SqlValue();
  }
}

// Indexes start at 1. The statement must not be in the middle of a run: SQLite refuses to bind
// until it is reset.
void bindValue(sqlite3_stmt* statement, int index, const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Null: sqlite3_bind_null(statement, index); break;
    case SqlValue::Kind::Integer: sqlite3_bind_int64(statement, index, v.integer); break;
    case SqlValue::Kind::Real: sqlite3_bind_double(statement, index, v.real); break;
    case SqlValue::Kind::Text:
      // The explicit size keeps zero bytes inside the text, and data() of an empty string is not
      // null, so '' is bound as '' and not as NULL.
      sqlite3_bind_text64(statement, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    case SqlValue::Kind::Blob:
      sqlite3_bind_blob64(statement, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
      break;
  }
}

void bindNamed(sqlite3_stmt* statement, const NamedValues& values) {
  for (const auto& [name, value] : values) {
    // Gives 0 for a name the statement does not use, so one list can serve statements that use
    // only some of it. The prefix is part of the name: "a" would not find "@a".
    const int index = sqlite3_bind_parameter_index(statement, name.c_str());
    if (index > 0) bindValue(statement, index, value);
  }
}

void resultValue(sqlite3_context* context, const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Null: sqlite3_result_null(context); break;
    case SqlValue::Kind::Integer: sqlite3_result_int64(context, v.integer); break;
    case SqlValue::Kind::Real: sqlite3_result_double(context, v.real); break;
    case SqlValue::Kind::Text:
      sqlite3_result_text64(context, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    case SqlValue::Kind::Blob: sqlite3_result_blob64(context, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT); break;
  }
}

}  // namespace ctlib
