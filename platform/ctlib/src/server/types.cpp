/*
 * Turns type names from SQL into canonical declarations and answers what a declaration means for
 * storage, for clients and for the catalog. canonicalType comes first: it looks the name up in
 * kTypes, checks the size arguments and fills a TypeDecl. The other functions compare that
 * TypeDecl's name exactly, in lower case, so a declaration that did not pass through canonicalType
 * may fall to their defaults. The two tables are constant, and no state is kept between calls.
 */
#include "server/types.h"

#include <cmath>

#include "server/tokenizer.h"

namespace ctlib {

namespace {

// TEXT affinity keeps the digits as given, where a numeric affinity would turn 1.10 into 1.1. A
// connection must have the collation ctlib_numeric registered before it compares or sorts such
// columns.
const char* const kExactStorage = "TEXT COLLATE ctlib_numeric";

struct Entry {
  const char* name;       // as written in SQL
  const char* canonical;  // canonical name
  int defaultLength;      // fixed length, or the default size of a sized type
  bool sized;             // takes (n)
  bool numeric;           // takes (p[,s])
};

// Several names share one canonical type, and the original name is lost: sysname becomes varchar
// of length 30, timestamp varbinary of length 8. A sized type named without a length gets 1, so
// char means char(1).
const Entry kTypes[] = {
    {"char", "char", 1, true, false},
    {"character", "char", 1, true, false},
    {"nchar", "char", 1, true, false},
    {"unichar", "char", 1, true, false},
    {"varchar", "varchar", 1, true, false},
    {"nvarchar", "varchar", 1, true, false},
    {"univarchar", "varchar", 1, true, false},
    {"sysname", "varchar", 30, false, false},
    {"text", "text", 16, false, false},
    {"unitext", "text", 16, false, false},
    {"binary", "binary", 1, true, false},
    {"varbinary", "varbinary", 1, true, false},
    {"timestamp", "varbinary", 8, false, false},
    {"image", "image", 16, false, false},
    {"bit", "bit", 1, false, false},
    {"tinyint", "tinyint", 1, false, false},
    {"smallint", "smallint", 2, false, false},
    {"int", "int", 4, false, false},
    {"integer", "int", 4, false, false},
    {"real", "real", 4, false, false},
    {"float", "float", 8, false, false},
    {"double", "float", 8, false, false},
    {"datetime", "datetime", 8, false, false},
    {"smalldatetime", "smalldatetime", 4, false, false},
    {"date", "datetime", 8, false, false},
    {"time", "datetime", 8, false, false},
    {"money", "money", 8, false, false},
    {"smallmoney", "smallmoney", 4, false, false},
    {"numeric", "numeric", 17, false, true},
    {"decimal", "decimal", 17, false, true},
    {"dec", "decimal", 17, false, true},
};

}  // namespace

bool canonicalType(const std::string& name, int first, int second, TypeDecl& out) {
  const std::string key = lower(name);
  for (const Entry& e : kTypes) {
    if (key != e.name) continue;
    // `out` is reset as soon as the name matches, so after a refused size argument it holds a
    // partial declaration; for an unknown name it is left untouched.
    out = TypeDecl();
    out.name = e.canonical;
    out.length = e.defaultLength;
    if (e.sized) {
      if (second >= 0) return false;
      if (first >= 0) {
        if (first < 1 || first > 16384) return false;
        out.length = first;
      }
    } else if (e.numeric) {
      // Without arguments the type is (18,0), and numeric(10) is (10,0). numeric(5,7) is refused
      // because the scale may not exceed the precision. The length becomes 35 for every precision,
      // in place of the table's 17.
      out.precision = first >= 0 ? first : 18;
      out.scale = second >= 0 ? second : 0;
      if (out.precision < 1 || out.precision > 38 || out.scale > out.precision) return false;
      out.length = 35;
    } else if (out.name == "float" && first >= 0) {
      // The argument picks the width: float(15) becomes real with 4 bytes, float(16) stays float
      // with 8. The test is on the canonical name, so double takes an argument in the same way.
      if (second >= 0 || first < 1 || first > 48) return false;
      if (first < 16) {
        out.name = "real";
        out.length = 4;
      }
    } else if (first >= 0) {
      // The remaining types have a fixed size, so int(4) is refused.
      return false;
    }
    // Money types take no arguments, but coerceValue hands precision and scale to keepNumber, so
    // they are set here.
    if (out.name == "money") {
      out.precision = 19;
      out.scale = 4;
    } else if (out.name == "smallmoney") {
      out.precision = 10;
      out.scale = 4;
    }
    return true;
  }
  return false;
}

std::string typeText(const TypeDecl& type) {
  if (type.name == "numeric" || type.name == "decimal") {
    return type.name + "(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
  }
  if (type.name == "char" || type.name == "varchar" || type.name == "binary" || type.name == "varbinary") {
    return type.name + "(" + std::to_string(type.length) + ")";
  }
  return type.name;
}

TypeInfo typeInfo(const TypeDecl& t) {
  const std::string& n = t.name;
  if (n == "char" || n == "varchar") return {CS_CHAR_TYPE, "TEXT", ValueClass::Text};
  if (n == "text") return {CS_TEXT_TYPE, "TEXT", ValueClass::Text};
  if (n == "binary" || n == "varbinary") return {CS_BINARY_TYPE, "BLOB", ValueClass::Binary};
  if (n == "image") return {CS_IMAGE_TYPE, "BLOB", ValueClass::Binary};
  if (n == "bit") return {CS_BIT_TYPE, "INTEGER", ValueClass::Integer};
  if (n == "tinyint") return {CS_TINYINT_TYPE, "INTEGER", ValueClass::Integer};
  if (n == "smallint") return {CS_SMALLINT_TYPE, "INTEGER", ValueClass::Integer};
  if (n == "int") return {CS_INT_TYPE, "INTEGER", ValueClass::Integer};
  if (n == "real") return {CS_REAL_TYPE, "REAL", ValueClass::Real};
  if (n == "float") return {CS_FLOAT_TYPE, "REAL", ValueClass::Real};
  // Date-times compare as date-times (storage_rules.h), whatever text form the other side has.
  if (n == "datetime") return {CS_DATETIME_TYPE, "TEXT COLLATE ctlib_datetime", ValueClass::DateTime};
  if (n == "smalldatetime") return {CS_DATETIME4_TYPE, "TEXT COLLATE ctlib_datetime", ValueClass::DateTime};
  // Exact numerics keep their decimal text, ordered by value (server/numeric_columns.h).
  if (n == "money") return {CS_MONEY_TYPE, kExactStorage, ValueClass::Decimal};
  if (n == "smallmoney") return {CS_MONEY4_TYPE, kExactStorage, ValueClass::Decimal};
  if (n == "numeric") return {CS_NUMERIC_TYPE, kExactStorage, ValueClass::Decimal};
  if (n == "decimal") return {CS_DECIMAL_TYPE, kExactStorage, ValueClass::Decimal};
  // Reached by a name that is not canonical. Dynamic makes coerceValue pass values through
  // unconverted.
  return {CS_CHAR_TYPE, "TEXT", ValueClass::Dynamic};
}

CS_INT describedLength(const TypeDecl& t, CS_INT textSize) {
  // The declared length of these two is a fixed 16 that says nothing about the data, so the
  // caller's text size is reported instead.
  if (t.name == "text" || t.name == "image") return textSize;
  return t.length;
}

namespace {

// Keep the order: catalogTypes hands the table out as it stands, sorted by user type, and
// catalogType falls back on the second row, varchar. The 255 of the sized types is only a default
// that catalogType replaces with the declared length. canonicalType never yields sysname or
// timestamp, so those rows serve the listing.
const CatalogType kCatalogTypes[] = {
    {"char", 1, 47, 255, false},      {"varchar", 2, 39, 255, true},   {"binary", 3, 45, 255, false},
    {"varbinary", 4, 37, 255, true},  {"tinyint", 5, 48, 1, false},    {"smallint", 6, 52, 2, false},
    {"int", 7, 56, 4, false},         {"float", 8, 62, 8, false},      {"numeric", 10, 63, 17, false},
    {"money", 11, 60, 8, false},      {"datetime", 12, 61, 8, false},  {"bit", 16, 50, 1, false},
    {"sysname", 18, 39, 30, true},    {"text", 19, 35, 16, true},      {"image", 20, 34, 16, true},
    {"smallmoney", 21, 122, 4, false}, {"smalldatetime", 22, 58, 4, false}, {"real", 23, 59, 4, false},
    {"decimal", 26, 55, 17, false},   {"timestamp", 80, 37, 8, true},
};

// Bytes of a numeric of this precision: a sign byte and as many bytes as 10^precision needs.
int numericBytes(int precision) {
  // For precision 4 the target is 10000: 256 is too small, 65536 is enough, so two bytes and the
  // sign byte make 3. For precision 38 sixteen bytes are needed, which gives 17.
  int bytes = 0;
  double room = 1;
  const double needed = std::pow(10.0, precision);
  while (room < needed) {
    room *= 256;
    ++bytes;
  }
  return 1 + (bytes > 0 ? bytes : 1);
}

}  // namespace

const CatalogType* catalogTypes(size_t& count) {
  count = sizeof kCatalogTypes / sizeof kCatalogTypes[0];
  return kCatalogTypes;
}

CatalogType catalogType(const TypeDecl& type) {
  for (const CatalogType& c : kCatalogTypes) {
    if (type.name != c.name) continue;
    // Works on a copy, so that the shared table row keeps its default length.
    CatalogType out = c;
    if (type.name == "char" || type.name == "varchar" || type.name == "binary" || type.name == "varbinary") {
      out.length = type.length;
    } else if (type.name == "numeric" || type.name == "decimal") {
      out.length = numericBytes(type.precision);
    }
    return out;
  }
  // An unknown name is described as varchar with length 255.
  return kCatalogTypes[1];
}

}  // namespace ctlib
