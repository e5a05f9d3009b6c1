// The server's own SQL functions, installed on every session's SQLite connection:
// TO_DATE, TO_CHAR, TO_NUMBER, HEXTORAW, RAWTOHEX, NVL, MOD, DECODE, and the functions the
// translator writes for the pseudo-columns SYSDATE and USER.
#ifndef OCI7_SQL_FUNCTIONS_H
#define OCI7_SQL_FUNCTIONS_H

#include <sqlite3.h>

#include <string>

#include "errors.h"

namespace oci7 {

// `user` must outlive the connection.
Failure installFunctions(sqlite3* db, const std::string* user);

}  // namespace oci7

#endif
