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

// Lock wait in milliseconds for databases opened from now on.
int lockTimeout();
void setLockTimeout(int milliseconds);

// Opens a SQLite file for the server's use: WAL, the lock wait, no double-quoted strings,
// case-sensitive LIKE. Fails with 1114 when it cannot.
Failure openDatabase(const std::string& path, bool create, sqlite3** out);

// Runs statements without results; a failure carries the server's error number.
Failure execute(sqlite3* db, const std::string& sql);

// The failure of the last call on `db`.
Failure lastFailure(sqlite3* db);

// Creates the server directory with its server database (users, parameters).
Failure createServerDirectory(const std::string& serverDir);

// Sets or removes a server parameter.
Failure setServerParameter(const std::string& serverDir, const std::string& name, const std::string* value);

}  // namespace oci7

#endif
