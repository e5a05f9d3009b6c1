// A value handed to SQLite as a statement parameter: the literals of a statement sent as
// parameters, a cursor's current row, a procedure's parameters.
#ifndef CTLIB_SERVER_SQL_VALUE_H
#define CTLIB_SERVER_SQL_VALUE_H

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ctlib {

struct SqlValue {
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // Text and Blob

  static SqlValue ofInteger(int64_t v);
  static SqlValue ofReal(double v);
  static SqlValue ofText(std::string v);
  static SqlValue ofBlob(std::string v);
  // The value SQLite holds (a copy).
  static SqlValue of(sqlite3_value* v);
  bool isNull() const { return kind == Kind::Null; }
};

// Parameters by name (with their prefix: "@a", ":ctlib_rowid").
using NamedValues = std::vector<std::pair<std::string, SqlValue>>;

void bindValue(sqlite3_stmt* statement, int index, const SqlValue& value);
// Binds every named value the statement has a parameter for.
void bindNamed(sqlite3_stmt* statement, const NamedValues& values);
void resultValue(sqlite3_context* context, const SqlValue& value);

}  // namespace ctlib

#endif
