/*
 * Turns a value written to a checked column into what the column stores, or into a server error.
 * exactColumnValue builds SQL that calls ctlib_exact; that function wraps the SQLite value in a
 * ValueView and hands it to keepNumber. Exact types go through a decimal number and come out as
 * text, integer types get a range check only. The collation then compares the stored text, so
 * registerNumericFunctions has to run on a connection before it uses such SQL or columns.
 */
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

// The money limits are counts of ten-thousandths, so smallmoney ends at 214748.3647. numeric and
// decimal leave both at 0 because their limit comes from the declared precision and scale.
const CheckedType kCheckedTypes[] = {
    {"numeric", true, false, 0, 0},
    {"decimal", true, false, 0, 0},
    {"money", true, true, INT64_MIN, INT64_MAX},
    {"smallmoney", true, true, INT32_MIN, INT32_MAX},
    {"int", false, false, INT32_MIN, INT32_MAX},
    {"smallint", false, false, INT16_MIN, INT16_MAX},
    {"tinyint", false, false, 0, 255},
};

// The comparison is case-sensitive, so type names must arrive in lower case; nullptr means that
// the type is not checked.
const CheckedType* checkedType(const char* name) {
  if (name == nullptr) return nullptr;
  for (const CheckedType& t : kCheckedTypes) {
    if (std::strcmp(t.name, name) == 0) return &t;
  }
  return nullptr;
}

// The server's refusals of a value: overflow, and a type it does not convert implicitly.
KeptNumber overflow() { return KeptNumber{false, 3606, "Arithmetic overflow occurred.", {}}; }

KeptNumber notImplicit(const char* from, const CheckedType& to) {
  std::string target = to.name;
  for (char& c : target) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return KeptNumber{false, 257,
                    std::string("Implicit conversion from datatype '") + from + "' to '" + target +
                        "' is not allowed.  Use the CONVERT function to run this query.",
                    {}};
}

KeptNumber keep(SqlValue v) { return KeptNumber{true, 0, std::string(), std::move(v)}; }

// Integers are only checked: the value stays as it is (binary values are read as numbers).
KeptNumber checkInteger(const ValueView& v, const CheckedType& type) {
  switch (v.kind) {
    case SQLITE_INTEGER:
      if (v.integer < type.lowest || v.integer > type.highest) return overflow();
      return keep(SqlValue::ofInteger(v.integer));
    case SQLITE_FLOAT:
      // The test is negated as a whole so that NaN, which fails both comparisons, is refused as
      // well.
      if (!(v.real >= static_cast<double>(type.lowest) && v.real <= static_cast<double>(type.highest))) return overflow();
      return keep(SqlValue::ofReal(v.real));
    case SQLITE_TEXT: return notImplicit("VARCHAR", type);
    default: return keep(SqlValue::ofBlob(v.size > 0 ? std::string(v.data, v.size) : std::string()));
  }
}

// ctlib_exact(value, type, precision, scale): what a column of the type keeps of the value.
void exact(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const char* type = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  // NULL and values of unchecked types go back unchanged; keepNumber would answer both with a
  // default SqlValue instead of the original.
  if (sqlite3_value_type(v) == SQLITE_NULL || checkedType(type) == nullptr) return sqlite3_result_value(context, v);
  ValueView view;
  view.kind = sqlite3_value_type(v);
  if (view.kind == SQLITE_INTEGER) view.integer = sqlite3_value_int64(v);
  if (view.kind == SQLITE_FLOAT) view.real = sqlite3_value_double(v);
  if (view.kind == SQLITE_TEXT) view.data = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (view.kind == SQLITE_BLOB) view.data = static_cast<const char*>(sqlite3_value_blob(v));
  // The size is read after the text or blob pointer, because fetching the text can convert the
  // encoding and so change the byte count.
  view.size = static_cast<size_t>(sqlite3_value_bytes(v));
  // Integers keep the very value: no copy.
  if (!checkedType(type)->exact && view.kind != SQLITE_TEXT) {
    // Integer types ignore precision and scale, hence the zeros. Text takes the general path
    // below, where it is refused with 257.
    const KeptNumber checked = keepNumber(view, type, 0, 0);
    if (checked.kept) return sqlite3_result_value(context, v);
    const std::string message = functionError(checked.number, checked.text);
    return sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
  }
  const KeptNumber kept = keepNumber(view, type, sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3]));
  if (!kept.kept) {
    const std::string message = functionError(kept.number, kept.text);
    return sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
  }
  resultValue(context, kept.value);
}

int compareNumerics(void*, int aSize, const void* a, int bSize, const void* b) {
  return decimaltext::compareText(static_cast<const char*>(a), static_cast<size_t>(aSize), static_cast<const char*>(b),
                                  static_cast<size_t>(bSize));
}

// The operand is pasted in as it is, so it must be a complete SQL expression; only the type name
// is quoted.
std::string exactCall(const ColumnDecl& c, const std::string& value) {
  return "ctlib_exact(" + value + ", " + quoteString(c.type.name) + ", " + std::to_string(c.type.precision) + ", " +
         std::to_string(c.type.scale) + ")";
}

}  // namespace

KeptNumber keepNumber(const ValueView& v, const char* typeName, int precision, int scale) {
  const CheckedType* type = checkedType(typeName);
  // An unknown type counts as kept, not as a refusal, so a caller that must tell the difference
  // asks keepsNumbers first.
  if (type == nullptr || v.kind == SQLITE_NULL) return keep(SqlValue());
  if (!type->exact) return checkInteger(v, *type);
  decimaltext::Number n;
  switch (v.kind) {
    case SQLITE_INTEGER: n = decimaltext::fromInteger(v.integer); break;
    case SQLITE_FLOAT:
      if (!decimaltext::fromDouble(v.real, n)) return overflow();
      break;
    case SQLITE_TEXT:
      if (!decimaltext::parse(v.data, v.size, n)) return notImplicit("VARCHAR", *type);
      break;
    default: return notImplicit("VARBINARY", *type);
  }
  if (type->money) scale = kMoneyScale;
  // Rounding comes before the limit checks because it can add a digit: 99.996 in a numeric(4,2)
  // becomes 100.00, which no longer fits the two digits left before the point.
  decimaltext::roundToScale(n, scale);
  if (type->money) {
    decimaltext::Number units = n;
    // Raising the exponent by four makes a whole count of ten-thousandths, the unit of the type's
    // limits: 12.5 becomes 125000. The copy leaves n itself unscaled for the formatting below.
    units.exponent += kMoneyScale;
    int64_t count = 0;
    if (!decimaltext::toInt64(units, count) || count < type->lowest || count > type->highest) return overflow();
  } else if (!n.below(precision - scale)) {
    return overflow();
  }
  return keep(SqlValue::ofText(decimaltext::format(n, scale, true)));
}

void registerNumericFunctions(sqlite3* db) {
  sqlite3_create_collation_v2(db, kNumericCollation, SQLITE_UTF8, nullptr, compareNumerics, nullptr);
  // Innocuous: the triggers of a schema that is not trusted call it.
  sqlite3_create_function(db, "ctlib_exact", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, exact,
                          nullptr, nullptr);
}

bool keepsNumbers(const char* typeName) { return checkedType(typeName) != nullptr; }

// When the type is not checked, value is left untouched.
bool exactColumnValue(const ColumnDecl& column, const std::string& operand, std::string& value) {
  if (checkedType(column.type.name.c_str()) == nullptr) return false;
  value = exactCall(column, operand);
  return true;
}

}  // namespace ctlib
