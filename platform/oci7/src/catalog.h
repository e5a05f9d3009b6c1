// The server's catalog: the dictionary tables programs read (DUAL, ALL_OBJECTS, V$PARAMETER),
// kept as temporary tables of each session and refreshed from the schemas before a statement
// reads them, and the declared-type table OCI7$COLUMNS of each schema file, which keeps the
// server's column types apart from SQLite's storage classes.
#ifndef OCI7_CATALOG_H
#define OCI7_CATALOG_H

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "oracle_types.h"
#include "translator.h"

namespace oci7 {

// Whether a name is one of the catalog's tables.
bool isCatalogTable(const std::string& name);

// The type of a catalog table's column; false when the name is not the catalog's.
bool catalogColumnType(const std::string& table, const std::string& column, OracleType& out);

// Creates the session's catalog tables (in temp).
Failure installCatalog(sqlite3* db);

// Creates the declared-type table in a schema ("main" or an attached user) when missing.
Failure installTypeTable(sqlite3* db, const std::string& schema);

// A schema of the session: its owner and its SQLite name ("main" for the logged-on user).
struct SchemaName {
    std::string owner;
    std::string sqliteName;
};

// Refreshes the named catalog tables. `serverDb` gives the server's parameters.
Failure refreshCatalog(sqlite3* db, sqlite3* serverDb, const std::vector<SchemaName>& schemas,
                       const std::vector<std::string>& names);

// Records the columns of a table created or extended by DDL.
Failure recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                      const std::vector<ColumnDefinition>& columns);
// Forgets a dropped table's columns.
Failure forgetTable(sqlite3* db, const std::string& schema, const std::string& table);

// The recorded type of a column; false when none is recorded.
bool recordedColumnType(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column,
                        OracleType& out);

// The type of a column named in a select item, looked up in the statement's FROM tables
// (catalog tables, then recorded types of the tables' schemas); false when not found.
bool columnRefType(sqlite3* db, const std::vector<SchemaName>& schemas, const std::vector<FromTable>& from,
                   const SelectItemHint& ref, OracleType& out);

}  // namespace oci7

#endif
