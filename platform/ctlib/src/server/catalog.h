// The catalog each database file keeps beside the tables: sysobjects, sysusers and the table of
// declared column types (ctlib_columns), which the server keeps true after every DDL statement.
#ifndef CTLIB_SERVER_CATALOG_H
#define CTLIB_SERVER_CATALOG_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/translator.h"
#include "server/types.h"

namespace ctlib {

// Creates the catalog tables of a new database whose owner login has ownerSuid.
bool createCatalog(sqlite3* db, bool master, long ownerSuid, std::string& error);
// Brings sysobjects and ctlib_columns of a schema in line with its tables and views; new objects
// are owned by uid.
bool refreshCatalog(sqlite3* db, const std::string& schema, long uid, std::string& error);
// Records the declared types of a table's columns (replacing earlier ones of the same names).
bool recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                   const std::vector<ColumnDecl>& columns, std::string& error);
// Whether the schema is a database file of this server that can be read: its catalog is there.
// False with SQLite's reason (or "the server's catalog is missing") otherwise.
bool catalogReadable(sqlite3* db, const std::string& schema, std::string& reason);
// The declared type of a column; false when none is recorded.
bool declaredType(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column,
                  TypeDecl& out);

}  // namespace ctlib

#endif
