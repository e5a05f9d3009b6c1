// The server's column types: parsing them from DDL, their catalog form, and the SQLite
// storage class that keeps their values unchanged.
#ifndef OCI7_ORACLE_TYPES_H
#define OCI7_ORACLE_TYPES_H

#include <string>
#include <vector>

#include "errors.h"
#include "tokenizer.h"

namespace oci7 {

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
    // The SQLite declared type that keeps the values as the server has them.
    const char* storageType() const;
    // The byte limit to enforce on stored values (VARCHAR2, CHAR, RAW), 0 for none.
    int byteLimit() const;
    // Display size for describe.
    int displaySize() const;
};

OracleType varchar2Type(int length);
OracleType numberType(int precision, int scale);
OracleType dateType();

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
