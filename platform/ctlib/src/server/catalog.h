// The catalog each database file keeps beside the tables: sysobjects, sysusers, syscolumns,
// systypes, syscomments, sysprotects, sysindexes (and in master sysdatabases and syslogins), and
// the table of declared column types (ctlib_columns). The server keeps it true after every DDL
// statement; ids of objects stay as long as the objects do.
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
// syscolumns.status: the column allows nulls (procedure parameters: an output parameter).
constexpr long long kColumnAllowsNulls = 0x08;
constexpr long long kParameterIsOutput = 0x40;
// Whether a table is one of the catalog's (type 'S', never written by SQL).
bool isCatalogTable(const std::string& name);
// Brings the catalog of a schema in line with its tables, views and indexes (the rows of objects
// that are gone go too); new objects are owned by uid.
bool refreshCatalog(sqlite3* db, const std::string& schema, long uid, std::string& error);
// The id of an object of the schema (0 when there is none), with its type when asked.
long objectId(sqlite3* db, const std::string& schema, const std::string& name, std::string* type = nullptr);
// The uid of a user of the schema's database (-1 when there is none).
long userId(sqlite3* db, const std::string& schema, const std::string& name);
// Whether a table has a clustered index.
bool hasClusteredIndex(sqlite3* db, const std::string& schema, const std::string& table);
// Records an index just made (sysindexes: indid 1 for a clustered one, 2 and up for the others).
bool recordIndex(sqlite3* db, const std::string& schema, const std::string& table, const Statement::Index& index,
                 std::string& error);
// Records the text of an object (a view, a procedure's group `number`) in syscomments, in rows of
// 255 bytes in colid order.
bool recordText(sqlite3* db, const std::string& schema, long id, int number, const std::string& text,
                std::string& error);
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
