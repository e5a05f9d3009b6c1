// The server's declared column types: how each is stored in SQLite (a storage type chosen so
// that affinity never changes a value) and how it is described to clients.
#ifndef CTLIB_SERVER_TYPES_H
#define CTLIB_SERVER_TYPES_H

#include <string>

#include "cspublic.h"

namespace ctlib {

// How the stored values of a column are read.
enum class ValueClass { Text, Binary, Integer, Real, DateTime, Decimal, Dynamic };

// A declared type in canonical form ("varchar", 10, 0, 0).
struct TypeDecl {
  std::string name;
  int length = 0;
  int precision = 0;
  int scale = 0;
};

struct TypeInfo {
  CS_INT datatype = CS_CHAR_TYPE;  // as ct_describe reports it
  const char* storage = "TEXT";    // SQLite column type
  ValueClass valueClass = ValueClass::Text;
};

// Canonicalises a type named in SQL ("int", "varchar", "double precision", ...) with its size
// arguments (-1 when absent); false for a type the server does not know.
bool canonicalType(const std::string& name, int first, int second, TypeDecl& out);
// A type written as SQL names it: "numeric(10,2)", "varchar(30)", "int".
std::string typeText(const TypeDecl& type);
// What a canonical type is (for a name canonicalType produced).
TypeInfo typeInfo(const TypeDecl& type);
// maxlength that ct_describe reports for a column of this type; textSize for text and image.
CS_INT describedLength(const TypeDecl& type, CS_INT textSize);

// A base type as the catalog knows it: its systypes row (name, user type, type code, length) and
// whether its values vary in length.
struct CatalogType {
  const char* name;
  int usertype;
  int type;
  int length;
  bool variable;
};
// Every base type of systypes, in user type order.
const CatalogType* catalogTypes(size_t& count);
// The base type of a canonical type, with syscolumns.length for the declared one (n for char(n),
// the bytes numeric(p,s) takes, 16 for the pointer of text and image).
CatalogType catalogType(const TypeDecl& type);

}  // namespace ctlib

#endif
