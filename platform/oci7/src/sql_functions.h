// The server's own SQL functions, installed on every session's SQLite connection:
// TO_DATE, TO_CHAR, TO_NUMBER, HEXTORAW, RAWTOHEX, NVL, MOD, DECODE, the functions the
// translator writes for the pseudo-columns SYSDATE and USER, and those of exact numbers: the
// collation OCI7_NUMBER of their columns, OCI7_STORE_NUMBER(x, p, s) that their triggers write
// back (rounded to the scale, ORA-01438 beyond the precision) and OCI7_TO_NUMBER(x, p, s) for
// CAST(x AS NUMBER(p,s)), and OCI7_DATE_TEXT(x) that date columns check their values with.
#ifndef OCI7_SQL_FUNCTIONS_H
#define OCI7_SQL_FUNCTIONS_H

#include <sqlite3.h>

#include <string>

#include "errors.h"

namespace oci7 {

// `user` must outlive the connection.
Failure installFunctions(sqlite3* db, const std::string* user);
// Only those of exact numbers and date checks, which every connection that writes a schema file
// needs.
Failure installNumberFunctions(sqlite3* db);

}  // namespace oci7

#endif
