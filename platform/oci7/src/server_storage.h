// Where servers live and how their SQLite files are opened.
#ifndef OCI7_SERVER_STORAGE_H
#define OCI7_SERVER_STORAGE_H

#include <sqlite3.h>

#include <string>

#include "errors.h"

namespace oci7 {

// The directory of servers: the override, else $OCI7_SERVER_ROOT, else $HOME/.oci7, else ./.oci7.
std::string serverRoot();
void setServerRootOverride(const std::string& root);

// The server directory for an alias ("" is "default"; aliases are case-insensitive).
std::string serverDirectory(const std::string& root, const std::string& alias);
std::string serverDatabasePath(const std::string& serverDir);
std::string schemaPath(const std::string& serverDir, const std::string& user);
bool serverExists(const std::string& serverDir);

// Lock wait in milliseconds for databases opened from now on: as on a server, a statement waits
// for a lock another session holds, here for seconds, and then fails with 54.
const int kDefaultLockWait = 10000;
int lockTimeout();
void setLockTimeout(int milliseconds);
// Makes statements on `db` wait up to `milliseconds` for a lock held elsewhere; 0: not at all
// (NOWAIT).
void setLockWait(sqlite3* db, int milliseconds);

// Opens a SQLite file for the server's use: WAL, the lock wait, no double-quoted strings,
// case-sensitive LIKE. Fails, naming the file, with 1116 when it cannot be opened, 1578 when it is
// damaged (or no database), 1115 or 1114 when reading or writing it fails.
Failure openDatabase(const std::string& path, bool create, sqlite3** out);

// Runs statements without results; a failure carries the server's error number.
Failure execute(sqlite3* db, const std::string& sql);

// Whether a query with one text parameter (?1) gives a row.
bool hasRow(sqlite3* db, const std::string& sql, const std::string& argument);

// The failure of the last call on `db`.
Failure lastFailure(sqlite3* db);

// Creates the server directory with its server database (users, parameters).
Failure createServerDirectory(const std::string& serverDir);

// Sets or removes a server parameter.
Failure setServerParameter(const std::string& serverDir, const std::string& name, const std::string* value);

}  // namespace oci7

#endif
