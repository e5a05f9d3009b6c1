// The server's column types: parsing them from DDL, their catalog form, and the SQLite
// storage class that keeps their values unchanged.
#ifndef OCI7_ORACLE_TYPES_H
#define OCI7_ORACLE_TYPES_H

#include <ocidfn.h>

#include <string>
#include <vector>

#include "errors.h"
#include "tokenizer.h"

namespace oci7 {

// Text expressions (concatenations, text functions, expressions of unknown type) describe as
// VARCHAR2 of this size.
const int kExpressionTextSize = 2000;

// The collation that orders exact number texts by value (installed on every connection).
extern const char* const kNumberCollation;

struct OracleType {
    int code = 0;       // internal type: 1, 2, 8, 11, 12, 23, 24, 96, 106
    int length = 0;     // storage size as describe reports it
    int precision = 0;  // NUMBER(p,s): p; FLOAT(b): b; else 0
    int scale = 0;      // NUMBER(p,s): s; FLOAT: -127; else 0
    bool nullable = true;

    // "VARCHAR2(10)", "NUMBER(10,2)", "NUMBER", "FLOAT(126)", "DATE", "LONG RAW", ...
    std::string text() const;
    // The catalog's DATA_TYPE: "VARCHAR2", "NUMBER", "FLOAT", "DATE", "LONG", "LONG RAW", "RAW",
    // "CHAR", "ROWID", "MLSLABEL".
    const char* catalogName() const;
    // The SQLite declared type that keeps the values as the server has them: NUMBER columns
    // keep their exact decimal text (or an integer, see keptAsInteger), FLOAT its double.
    const char* storageType() const;
    // NUMBER(p,s) and NUMBER, the exact numbers (not FLOAT).
    bool exactNumber() const { return code == NUMBER_TYPE && scale != -127; }
    // Exact numbers of scale 0 and at most 15 digits are SQLite integers: exact and quick to read.
    // (A fraction given to one is rounded from its double, which holds 15 digits.)
    bool keptAsInteger() const { return exactNumber() && scale == 0 && precision > 0 && precision <= 15; }
    // The collation of a column of this type ("" for SQLite's own): exact numbers kept as text
    // compare, sort and index by their value.
    const char* collation() const;
    // The byte limit to enforce on stored values (VARCHAR2, CHAR, RAW), 0 for none.
    int byteLimit() const;
    // Display size for describe.
    int displaySize() const;
};

OracleType varchar2Type(int length);
OracleType numberType(int precision, int scale);
OracleType dateType();
OracleType rowidType();

// Reads a type name at toks[pos] (VARCHAR2(n), VARCHAR(n), CHAR[(n)], NUMBER[(p[,s])], INTEGER,
// INT, SMALLINT, DECIMAL, NUMERIC, FLOAT[(b)], REAL, DOUBLE PRECISION, DATE, LONG [RAW],
// LONG VARCHAR, RAW(n), ROWID, MLSLABEL) and moves pos past it. Fails with 902 (unknown type),
// 906 (missing size), 910 (size too large) or 907.
Failure parseOracleType(const std::vector<Token>& toks, size_t& pos, OracleType& out);

// The type from its catalog form; precision and scale may be absent (-1).
OracleType typeFromCatalog(const std::string& dataType, int length, int precision, int scale, bool nullable);

// A best guess for a column the server did not create (declared type only).
OracleType typeFromDeclared(const char* declared);

}  // namespace oci7

#endif
