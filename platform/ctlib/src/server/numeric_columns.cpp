#include "server/numeric_columns.h"

#include <decimal_text.h>

#include <cstdint>
#include <cstring>

#include "server/server_errors.h"
#include "server/sqlite_util.h"

namespace ctlib {

const char* const kNumericCollation = "ctlib_numeric";

namespace {

const int kMoneyScale = 4;

// A checked type: exact ones keep decimal text of a fixed scale; integers (and money, counted in
// ten-thousandths) have a range.
struct CheckedType {
  const char* name;
  bool exact;
  bool money;
  int64_t lowest;
  int64_t highest;
};

const CheckedType kCheckedTypes[] = {
    {"numeric", true, false, 0, 0},
    {"decimal", true, false, 0, 0},
    {"money", true, true, INT64_MIN, INT64_MAX},
    {"smallmoney", true, true, INT32_MIN, INT32_MAX},
    {"int", false, false, INT32_MIN, INT32_MAX},
    {"smallint", false, false, INT16_MIN, INT16_MAX},
    {"tinyint", false, false, 0, 255},
};

const CheckedType* checkedType(const char* name) {
  if (name == nullptr) return nullptr;
  for (const CheckedType& t : kCheckedTypes) {
    if (std::strcmp(t.name, name) == 0) return &t;
  }
  return nullptr;
}

void raise(sqlite3_context* context, int number, const std::string& text) {
  std::string message = functionError(number, text);
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

void overflow(sqlite3_context* context) { raise(context, 3606, "Arithmetic overflow occurred."); }

void notImplicit(sqlite3_context* context, const char* from, const CheckedType& to) {
  std::string target = to.name;
  for (char& c : target) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  raise(context, 257, std::string("Implicit conversion from datatype '") + from + "' to '" + target +
                          "' is not allowed.  Use the CONVERT function to run this query.");
}

// Integers are only checked: the value stays as it is (binary values are read as numbers).
void checkInteger(sqlite3_context* context, sqlite3_value* v, const CheckedType& type) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      int64_t n = sqlite3_value_int64(v);
      if (n < type.lowest || n > type.highest) return overflow(context);
      break;
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_value_double(v);
      if (!(d >= static_cast<double>(type.lowest) && d <= static_cast<double>(type.highest))) return overflow(context);
      break;
    }
    case SQLITE_TEXT: return notImplicit(context, "VARCHAR", type);
    default: break;
  }
  sqlite3_result_value(context, v);
}

// ctlib_exact(value, type, precision, scale): what a column of the type keeps of the value.
void exact(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const CheckedType* type = checkedType(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])));
  if (sqlite3_value_type(v) == SQLITE_NULL || type == nullptr) return sqlite3_result_value(context, v);
  if (!type->exact) return checkInteger(context, v, *type);
  decimaltext::Number n;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: n = decimaltext::fromInteger(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT:
      if (!decimaltext::fromDouble(sqlite3_value_double(v), n)) return overflow(context);
      break;
    case SQLITE_TEXT:
      if (!decimaltext::parse(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                              static_cast<size_t>(sqlite3_value_bytes(v)), n)) {
        return notImplicit(context, "VARCHAR", *type);
      }
      break;
    default: return notImplicit(context, "VARBINARY", *type);
  }
  const int scale = type->money ? kMoneyScale : sqlite3_value_int(argv[3]);
  decimaltext::roundToScale(n, scale);
  if (type->money) {
    decimaltext::Number units = n;
    units.exponent += kMoneyScale;
    int64_t count = 0;
    if (!decimaltext::toInt64(units, count) || count < type->lowest || count > type->highest) return overflow(context);
  } else if (!n.below(sqlite3_value_int(argv[2]) - scale)) {
    return overflow(context);
  }
  std::string text = decimaltext::format(n, scale, true);
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

int compareNumerics(void*, int aSize, const void* a, int bSize, const void* b) {
  return decimaltext::compareText(static_cast<const char*>(a), static_cast<size_t>(aSize), static_cast<const char*>(b),
                                  static_cast<size_t>(bSize));
}

std::string exactCall(const ColumnDecl& c, const std::string& value) {
  return "ctlib_exact(" + value + ", " + quoteString(c.type.name) + ", " + std::to_string(c.type.precision) + ", " +
         std::to_string(c.type.scale) + ")";
}

}  // namespace

void registerNumericFunctions(sqlite3* db) {
  sqlite3_create_collation_v2(db, kNumericCollation, SQLITE_UTF8, nullptr, compareNumerics, nullptr);
  // Innocuous: the triggers of a schema that is not trusted call it.
  sqlite3_create_function(db, "ctlib_exact", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, exact,
                          nullptr, nullptr);
}

bool exactColumnValue(const ColumnDecl& column, const std::string& operand, std::string& value) {
  if (checkedType(column.type.name.c_str()) == nullptr) return false;
  value = exactCall(column, operand);
  return true;
}

}  // namespace ctlib
