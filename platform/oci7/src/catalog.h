// The declared-type table OCI7$COLUMNS of each schema file, which keeps the server's column types
// apart from SQLite's storage classes, and the types of the columns a statement reads. The
// catalog views built on it are in catalog_views.h.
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

// Creates the declared-type table in a schema ("main" or an attached user) when missing.
Failure installTypeTable(sqlite3* db, const std::string& schema);

// A schema of the session: its owner and its SQLite name ("main" for the logged-on user).
struct SchemaName {
    std::string owner;
    std::string sqliteName;
};

// Records the columns of a table created or extended by DDL.
Failure recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                      const std::vector<ColumnDefinition>& columns);
// Forgets a dropped table's columns.
Failure forgetTable(sqlite3* db, const std::string& schema, const std::string& table);

// The recorded columns of a table in their order (none when nothing is recorded).
Failure recordedColumns(sqlite3* db, const std::string& schema, const std::string& table,
                        std::vector<ColumnDefinition>& out);

// The query of an attached file's schema version, which any DDL on the file changes, and the
// version itself (-1 when it cannot be read).
std::string schemaVersionQuery(const std::string& schema);
long long schemaVersion(sqlite3* db, const std::string& schema);

// The recorded type of a column; false when none is recorded.
bool recordedColumnType(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column,
                        OracleType& out);

// The type of result column `column` of `stmt` where it comes straight from a column of a table
// or view: the catalog's, the recorded one, or a guess from SQLite's declared type; false for
// expressions.
bool originColumnType(sqlite3* db, sqlite3_stmt* stmt, int column, OracleType& out);

// Removes a dropped column's record; the columns after it move up one place.
Failure forgetColumn(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column);

// The type of a column named in a select item, looked up in the statement's FROM tables
// (catalog tables, then recorded types of the tables' schemas); false when not found.
bool columnRefType(sqlite3* db, const std::vector<SchemaName>& schemas, const std::vector<FromTable>& from,
                   const SelectItemHint& ref, OracleType& out);

}  // namespace oci7

#endif
