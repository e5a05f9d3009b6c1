/*
 * Stores and reads back the server's type of each table column, and works out the type of a column
 * that a statement selects. DDL adds, drops and renumbers records through recordColumns,
 * forgetTable and forgetColumn; the readers rebuild an OracleType from a record through
 * catalogRowType. originColumnType starts from a compiled statement and columnRefType from names
 * in the text, and both ask the catalog views before the records. The record table must exist in a
 * schema before the writers run there.
 */
#include "catalog.h"

#include <ocidfn.h>

#include <cstring>
#include <memory>

#include "catalog_views.h"
#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

std::string quote(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// The primary key on table and column name is what lets recordColumns replace an existing record.
// COLUMN_ID carries no unique constraint, so forgetColumn can shift a run of numbers in one
// UPDATE.
Failure installTypeTable(sqlite3* db, const std::string& schema) {
    return execute(db, "CREATE TABLE IF NOT EXISTS " + quote(schema) +
                           ".\"OCI7$COLUMNS\" (TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, "
                           "COLUMN_ID INTEGER NOT NULL, DATA_TYPE TEXT NOT NULL, DATA_LENGTH INTEGER, "
                           "DATA_PRECISION INTEGER, DATA_SCALE INTEGER, NULLABLE TEXT, "
                           "PRIMARY KEY (TABLE_NAME, COLUMN_NAME))");
}

// Runs one prepared INSERT per column and stops at the first failure. Rows written before it stay
// unless the caller's transaction undoes them.
Failure recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                      const std::vector<ColumnDefinition>& columns) {
    sqlite3_stmt* stmt = nullptr;
    // A new column's place is the number of records its table has, plus one: a table with three
    // recorded columns gives the next one 4. This relies on forgetColumn leaving no gaps.
    std::string sql = "INSERT OR REPLACE INTO " + quote(schema) +
                      ".\"OCI7$COLUMNS\" VALUES (?1, ?2, (SELECT count(*) + 1 FROM " + quote(schema) +
                      ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = ?1), ?3, ?4, ?5, ?6, ?7)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db);
    Failure f;
    for (const ColumnDefinition& c : columns) {
        const OracleType& t = c.type;
        bool number = t.code == NUMBER_TYPE;
        // Precision 0 or less means a NUMBER declared without one; both precision and scale are
        // then stored as NULL.
        bool hasPrecision = number && t.precision > 0;
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, t.catalogName(), -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 4, t.length);
        if (hasPrecision) sqlite3_bind_int(stmt, 5, t.precision);
        else sqlite3_bind_null(stmt, 5);
        // Scale -127 marks a FLOAT, which keeps its precision but gets a NULL scale here.
        // catalogRowType puts the -127 back.
        if (hasPrecision && t.scale != -127) sqlite3_bind_int(stmt, 6, t.scale);
        else sqlite3_bind_null(stmt, 6);
        sqlite3_bind_text(stmt, 7, t.nullable ? "Y" : "N", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            f = lastFailure(db);
            break;
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return f;
}

Failure forgetTable(sqlite3* db, const std::string& schema, const std::string& table) {
    return execute(db, "DELETE FROM " + quote(schema) + ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = " + sqlLiteral(table));
}

namespace {

// Reads five neighbouring result columns from `first` on: type, length, precision, scale,
// nullable. recordedColumns passes 1 because the name comes first in its query, recordedColumnType
// passes 0.
OracleType catalogRowType(sqlite3_stmt* stmt, int first) {
    // NULL becomes -1, so a missing scale stays apart from a real scale of 0.
    auto intOr = [&](int col) { return sqlite3_column_type(stmt, col) == SQLITE_NULL ? -1 : sqlite3_column_int(stmt, col); };
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first));
    const char* nullable = reinterpret_cast<const char*>(sqlite3_column_text(stmt, first + 4));
    int precision = intOr(first + 2);
    int scale = intOr(first + 3);
    std::string dataType = type ? type : "";
    if (dataType == "FLOAT") scale = -127;
    return typeFromCatalog(dataType, intOr(first + 1), precision, scale, nullable && nullable[0] == 'Y');
}

}  // namespace

Failure recordedColumns(sqlite3* db, const std::string& schema, const std::string& table,
                        std::vector<ColumnDefinition>& out) {
    out.clear();
    sqlite3_stmt* prepared = nullptr;
    std::string sql = "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE FROM " +
                      quote(schema) + ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = ?1 ORDER BY COLUMN_ID";
    const int prepareRc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
    // Takes the statement over before the result code is tested, so each return below finalizes
    // it.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(prepared, sqlite3_finalize);
    if (prepareRc != SQLITE_OK) return lastFailure(db);
    sqlite3_bind_text(stmt.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        out.push_back(ColumnDefinition{name ? name : "", catalogRowType(stmt.get(), 1)});
    }
    // After a failed step `out` still holds the columns read so far; use it only when no failure
    // is returned.
    return rc == SQLITE_DONE ? Failure{} : lastFailure(db);
}

std::string schemaVersionQuery(const std::string& schema) { return "PRAGMA " + quote(schema) + ".schema_version"; }

long long schemaVersion(sqlite3* db, const std::string& schema) {
    sqlite3_stmt* prepared = nullptr;
    const std::string sql = schemaVersionQuery(schema);
    const int prepareRc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(prepared, sqlite3_finalize);
    if (prepareRc != SQLITE_OK || sqlite3_step(stmt.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(stmt.get(), 0);
}

// Leaves `out` alone when it returns false. A query that cannot be compiled, as in a schema
// without the record table, counts as nothing recorded.
bool recordedColumnType(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column,
                        OracleType& out) {
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE FROM " + quote(schema) +
                      ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = ?1 AND COLUMN_NAME = ?2";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, column.c_str(), -1, SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        out = catalogRowType(stmt, 0);
        found = true;
    }
    sqlite3_finalize(stmt);
    return found;
}

bool originColumnType(sqlite3* db, sqlite3_stmt* stmt, int column, OracleType& out) {
    const char* table = sqlite3_column_table_name(stmt, column);
    const char* origin = sqlite3_column_origin_name(stmt, column);
    const char* database = sqlite3_column_database_name(stmt, column);
    // SQLite gives no origin names for an expression, so one null is enough to tell that there is
    // no column behind the result.
    if (!table || !origin || !database) return false;
    // Only tables in temp are taken for catalog views here, so a user's table of the same name
    // keeps its own recorded types.
    if (std::strcmp(database, "temp") == 0 && catalogColumnType(table, origin, out)) return true;
    if (!recordedColumnType(db, database, table, origin, out)) out = typeFromDeclared(sqlite3_column_decltype(stmt, column));
    return true;
}

// The shift must run before the DELETE, since it reads the dropped column's number from its
// record. With A, B, C at 1, 2, 3, dropping B first moves C to 2 and then removes B. For an
// unrecorded column the subquery is NULL and neither statement changes a row.
Failure forgetColumn(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column) {
    std::string columns = quote(schema) + ".\"OCI7$COLUMNS\"";
    std::string where = "TABLE_NAME = " + sqlLiteral(table);
    return execute(db, "UPDATE " + columns + " SET COLUMN_ID = COLUMN_ID - 1 WHERE " + where +
                           " AND COLUMN_ID > (SELECT COLUMN_ID FROM " + columns + " WHERE " + where +
                           " AND COLUMN_NAME = " + sqlLiteral(column) + "); DELETE FROM " + columns + " WHERE " + where +
                           " AND COLUMN_NAME = " + sqlLiteral(column));
}

// Searches the FROM tables in order and returns the first match, so an unqualified name found in
// two tables gets the type of the earlier one.
bool columnRefType(sqlite3* db, const std::vector<SchemaName>& schemas, const std::vector<FromTable>& from,
                   const SelectItemHint& ref, OracleType& out) {
    for (const FromTable& t : from) {
        if (!ref.qualifier.empty() && ref.qualifier != t.alias && ref.qualifier != t.name) continue;
        if (catalogColumnType(t.name, ref.column, out)) return true;
        if (!t.schema.empty()) {
            if (recordedColumnType(db, t.schema, t.name, ref.column, out)) return true;
            // A table written with its schema is not looked for in the session's other schemas.
            continue;
        }
        for (const SchemaName& s : schemas)
            if (recordedColumnType(db, s.sqliteName, t.name, ref.column, out)) return true;
    }
    return false;
}

}  // namespace oci7
