// How the server keeps exact numerics and integers as declared: numeric(p,s), decimal(p,s),
// money and smallmoney are their decimal text with exactly `scale` fraction digits ("12.30"),
// under a collation that compares them by value; every value written to them, and to int,
// smallint and tinyint, is rounded to the scale (half away from zero) and refused beyond the
// precision or range (3606) by the table's storage rules (storage_rules.h), whatever brought the
// value in.
#ifndef CTLIB_SERVER_NUMERIC_COLUMNS_H
#define CTLIB_SERVER_NUMERIC_COLUMNS_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/sql_value.h"
#include "server/translator.h"

namespace ctlib {

// The collation of exact numeric columns.
extern const char* const kNumericCollation;

// Installs the collation and ctlib_exact(value, type, precision, scale), the stored form the
// triggers write back, on a connection. Every connection that writes a database needs them.
void registerNumericFunctions(sqlite3* db);

// A value as SQLite holds it (kind SQLITE_INTEGER, ...; data and size for text and blobs).
struct ValueView {
  int kind = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  const char* data = nullptr;
  size_t size = 0;
};
// What a column of an exact numeric or integer type (typeName "numeric", "money", "int", ...)
// keeps of a value: kept, or the server's refusal (3606 overflow, 257 no implicit conversion).
struct KeptNumber {
  bool kept = false;
  int number = 0;
  std::string text;
  SqlValue value;
};
KeptNumber keepNumber(const ValueView& value, const char* typeName, int precision, int scale);
// Whether keepNumber knows the type.
bool keepsNumbers(const char* typeName);

// What a column of an exact numeric or integer type keeps of `operand` (an SQL expression), as an
// SQL expression (storage_rules.h writes it back); false for the other types.
bool exactColumnValue(const ColumnDecl& column, const std::string& operand, std::string& value);

}  // namespace ctlib

#endif
