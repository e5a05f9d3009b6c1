// The server's own SQL functions on every session handle: getdate(), user_name(),
// suser_name(), db_name(), the @@ globals (ctlib_global), convert() (ctlib_convert),
// datalength() (ctlib_datalength) and LIKE with a binary pattern (ctlib_binary_like).
#ifndef CTLIB_SERVER_SQL_FUNCTIONS_H
#define CTLIB_SERVER_SQL_FUNCTIONS_H

#include <sqlite3.h>

namespace ctlib {

class Session;

void registerFunctions(sqlite3* db, Session* session);

}  // namespace ctlib

#endif
