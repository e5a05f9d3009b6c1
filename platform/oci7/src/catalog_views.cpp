/*
 * Defines the session's catalog views in one static list and fills the temporary tables behind
 * them on demand. installCatalog creates the tables once per connection; refreshCatalog then calls
 * the refresh function of each named view, which empties its table and inserts rows from the
 * schemas' bookkeeping tables and, for public synonyms and parameters, from the server database.
 * The same list answers type lookups and supplies the rows by which the catalog describes itself.
 */
#include "catalog_views.h"

#include <ocidfn.h>

#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

// Holds borrowed handles and a reference to the caller's schema list, so it must not outlive the
// refreshCatalog call that builds it.
struct RefreshContext {
    sqlite3* db;
    sqlite3* serverDb;
    const std::vector<SchemaName>& schemas;
};

struct CatalogColumn {
    const char* name;
    OracleType type;
};

// One entry drives the CREATE TABLE, the type lookup, the view's own rows in ALL_OBJECTS and
// ALL_TAB_COLUMNS, and its refresh. The order of `columns` must match the INSERTs of the refresh
// function, which name no columns.
struct CatalogView {
    const char* name;
    const char* objectType;
    std::vector<CatalogColumn> columns;
    Failure (*refresh)(const RefreshContext&);
};

OracleType notNull(OracleType t) {
    t.nullable = false;
    return t;
}

OracleType longType() {
    OracleType t;
    t.code = LONG_TYPE;
    return t;
}

const OracleType kName = notNull(varchar2Type(30));
// Precision 0 stands for a NUMBER without declared precision, which is why refreshColumns can
// report NULL for precision and scale of the catalog's columns.
const OracleType kNumber = numberType(0, 0);

std::string quote(const std::string& name) { return "\"" + name + "\""; }
std::string in(const SchemaName& s, const char* table) { return quote(s.sqliteName) + "." + quote(table); }

// Copies the rows of a query on the server database into a catalog table.
Failure copyFromServer(const RefreshContext& c, const char* select, const std::string& insert) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(c.serverDb, select, -1, &read, nullptr) != SQLITE_OK) return lastFailure(c.serverDb);
    if (sqlite3_prepare_v2(c.db, insert.c_str(), -1, &write, nullptr) != SQLITE_OK) {
        // `read` belongs to the other connection, so finalizing it leaves the error of c.db in
        // place for lastFailure.
        sqlite3_finalize(read);
        return lastFailure(c.db);
    }
    Failure f;
    int columns = sqlite3_column_count(read);
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        // Column i of the query goes to parameter i + 1 of the insert, so both statements must
        // agree in the number and order of their values.
        for (int i = 0; i < columns; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        if (sqlite3_step(write) != SQLITE_DONE) {
            f = lastFailure(c.db);
            break;
        }
        sqlite3_reset(write);
    }
    // After a failed write rc is still SQLITE_ROW; testing f first keeps the write's failure from
    // being replaced by one of the server database.
    if (!f && rc != SQLITE_DONE) f = lastFailure(c.serverDb);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return f;
}

// Leaves out SQLite's internal objects and the bookkeeping tables. The condition expects
// sqlite_master under the alias m.
const char* const kUserObjects = "m.type IN ('table', 'view', 'index') AND m.name NOT LIKE 'sqlite%' AND m.name NOT LIKE 'OCI7$%'";

// Declared ahead because views() holds the addresses of these two functions while they in turn
// walk views().
Failure refreshObjects(const RefreshContext& c);
Failure refreshColumns(const RefreshContext& c);

// Prefers the text recorded in OCI7$OBJECTS and falls back to SQLite's stored CREATE VIEW
// statement. The cast to BLOB makes length count bytes instead of characters: a two-byte UTF-8
// letter counts 2.
Failure refreshViews(const RefreshContext& c) {
    std::string sql = "DELETE FROM temp.ALL_VIEWS;";
    for (const SchemaName& s : c.schemas) {
        sql += "INSERT INTO temp.ALL_VIEWS SELECT " + sqlLiteral(s.owner) +
               ", m.name, length(CAST(coalesce(o.TEXT, m.sql) AS BLOB)), coalesce(o.TEXT, m.sql) FROM " +
               quote(s.sqliteName) + ".sqlite_master m LEFT JOIN " + in(s, "OCI7$OBJECTS") +
               " o ON o.OBJECT_NAME = m.name AND o.OBJECT_TYPE = 'VIEW' WHERE m.type = 'view';";
    }
    return execute(c.db, sql);
}

// Private synonyms come from each schema by SQL on the session's connection. Public ones are in a
// database of another connection, which that SQL cannot reach, so copyFromServer carries them over
// row by row.
Failure refreshSynonyms(const RefreshContext& c) {
    std::string sql = "DELETE FROM temp.ALL_SYNONYMS;";
    for (const SchemaName& s : c.schemas) {
        sql += "INSERT INTO temp.ALL_SYNONYMS SELECT " + sqlLiteral(s.owner) +
               ", SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, NULL FROM " + in(s, "OCI7$SYNONYMS") + ";";
    }
    if (Failure f = execute(c.db, sql)) return f;
    return copyFromServer(c, "SELECT 'PUBLIC', SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, NULL FROM PUBLIC_SYNONYMS",
                          "INSERT INTO temp.ALL_SYNONYMS VALUES (?1, ?2, ?3, ?4, ?5)");
}

Failure refreshSource(const RefreshContext& c) {
    std::string sql = "DELETE FROM temp.ALL_SOURCE;";
    for (const SchemaName& s : c.schemas) {
        sql += "INSERT INTO temp.ALL_SOURCE SELECT " + sqlLiteral(s.owner) + ", NAME, TYPE, LINE, TEXT FROM " +
               in(s, "OCI7$SOURCE") + ";";
    }
    return execute(c.db, sql);
}

Failure refreshParameters(const RefreshContext& c) {
    if (Failure f = execute(c.db, "DELETE FROM temp.\"V$PARAMETER\"")) return f;
    return copyFromServer(c, "SELECT NAME, VALUE FROM PARAMETERS ORDER BY NAME",
                          "INSERT INTO temp.\"V$PARAMETER\" VALUES (?1, ?2)");
}

// For DUAL, whose single row is written by installCatalog and does not depend on the schemas.
Failure noRefresh(const RefreshContext&) { return {}; }

// Built on the first call and never changed, so pointers from findView and the name pointers bound
// in refreshColumns stay valid. An entry's position also fixes its OBJECT_ID.
const std::vector<CatalogView>& views() {
    static const std::vector<CatalogView> all = {
        {"DUAL", "TABLE", {{"DUMMY", varchar2Type(1)}}, noRefresh},
        {"ALL_OBJECTS",
         "VIEW",
         {{"OWNER", kName},
          {"OBJECT_NAME", notNull(varchar2Type(128))},
          {"OBJECT_ID", notNull(kNumber)},
          {"OBJECT_TYPE", varchar2Type(23)},
          {"CREATED", notNull(dateType())},
          {"LAST_DDL_TIME", notNull(dateType())},
          {"STATUS", varchar2Type(7)}},
         refreshObjects},
        {"ALL_TAB_COLUMNS",
         "VIEW",
         {{"OWNER", kName},
          {"TABLE_NAME", kName},
          {"COLUMN_NAME", kName},
          {"DATA_TYPE", varchar2Type(30)},
          {"DATA_LENGTH", notNull(kNumber)},
          {"DATA_PRECISION", kNumber},
          {"DATA_SCALE", kNumber},
          {"NULLABLE", varchar2Type(1)},
          {"COLUMN_ID", notNull(kNumber)}},
         refreshColumns},
        {"ALL_VIEWS",
         "VIEW",
         {{"OWNER", kName}, {"VIEW_NAME", kName}, {"TEXT_LENGTH", kNumber}, {"TEXT", longType()}},
         refreshViews},
        {"ALL_SYNONYMS",
         "VIEW",
         {{"OWNER", kName},
          {"SYNONYM_NAME", kName},
          {"TABLE_OWNER", varchar2Type(30)},
          {"TABLE_NAME", kName},
          {"DB_LINK", varchar2Type(128)}},
         refreshSynonyms},
        {"ALL_SOURCE",
         "VIEW",
         {{"OWNER", kName},
          {"NAME", kName},
          {"TYPE", varchar2Type(12)},
          {"LINE", notNull(kNumber)},
          {"TEXT", varchar2Type(2000)}},
         refreshSource},
        {"V$PARAMETER", "VIEW", {{"NAME", varchar2Type(64)}, {"VALUE", varchar2Type(512)}}, refreshParameters},
    };
    return all;
}

// The catalog's own objects: numbered from 1, made when the server was.
const char* const kCatalogCreated = "1994-01-01 00:00:00";

// Gathers objects from sqlite_master, from OCI7$OBJECTS, from the catalog itself and from the
// public synonyms. A table, view or index without a bookkeeping record is still listed, with
// number 0, the catalog's creation date and status VALID. LAST_DDL_TIME repeats the creation date.
Failure refreshObjects(const RefreshContext& c) {
    std::string sql = "DELETE FROM temp.ALL_OBJECTS;";
    for (const SchemaName& s : c.schemas) {
        std::string owner = sqlLiteral(s.owner);
        sql += "INSERT INTO temp.ALL_OBJECTS SELECT " + owner +
               ", m.name, coalesce(o.OBJECT_ID, 0), upper(m.type), coalesce(o.CREATED, " + sqlLiteral(kCatalogCreated) +
               "), coalesce(o.CREATED, " + sqlLiteral(kCatalogCreated) + "), coalesce(o.STATUS, 'VALID') FROM " +
               quote(s.sqliteName) + ".sqlite_master m LEFT JOIN " + in(s, "OCI7$OBJECTS") +
               " o ON o.OBJECT_NAME = m.name AND o.OBJECT_TYPE = upper(m.type) WHERE " + kUserObjects + ";";
        // Synonyms, procedures and functions are no SQLite objects, so the first INSERT cannot
        // find them. The type filter keeps tables, views and indexes from being listed twice.
        sql += "INSERT INTO temp.ALL_OBJECTS SELECT " + owner +
               ", OBJECT_NAME, OBJECT_ID, OBJECT_TYPE, CREATED, CREATED, STATUS FROM " + in(s, "OCI7$OBJECTS") +
               " WHERE OBJECT_TYPE IN ('SYNONYM', 'PROCEDURE', 'FUNCTION');";
    }
    // Numbers follow the order of views(): DUAL gets 1, ALL_OBJECTS 2, V$PARAMETER 7.
    int id = 0;
    for (const CatalogView& v : views()) {
        sql += "INSERT INTO temp.ALL_OBJECTS VALUES ('SYS', " + sqlLiteral(v.name) + ", " + std::to_string(++id) + ", " +
               sqlLiteral(v.objectType) + ", " + sqlLiteral(kCatalogCreated) + ", " + sqlLiteral(kCatalogCreated) +
               ", 'VALID');";
    }
    if (Failure f = execute(c.db, sql)) return f;
    return copyFromServer(c, "SELECT 'PUBLIC', SYNONYM_NAME, OBJECT_ID, 'SYNONYM', CREATED, CREATED, 'VALID' FROM PUBLIC_SYNONYMS",
                          "INSERT INTO temp.ALL_OBJECTS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
}

// Copies the records of tables and views that still exist in sqlite_master, then adds the
// catalog's own columns under SYS from views().
Failure refreshColumns(const RefreshContext& c) {
    std::string sql = "DELETE FROM temp.ALL_TAB_COLUMNS;";
    for (const SchemaName& s : c.schemas) {
        sql += "INSERT INTO temp.ALL_TAB_COLUMNS SELECT " + sqlLiteral(s.owner) +
               ", TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID FROM " +
               in(s, "OCI7$COLUMNS") + " WHERE TABLE_NAME IN (SELECT name FROM " + quote(s.sqliteName) +
               ".sqlite_master WHERE type IN ('table', 'view'));";
    }
    sqlite3_stmt* stmt = nullptr;
    if (Failure f = execute(c.db, sql)) return f;
    if (sqlite3_prepare_v2(c.db, "INSERT INTO temp.ALL_TAB_COLUMNS VALUES ('SYS', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return lastFailure(c.db);
    Failure f;
    for (const CatalogView& v : views()) {
        // COLUMN_ID starts again at 1 for each view.
        int id = 0;
        for (const CatalogColumn& col : v.columns) {
            const OracleType& t = col.type;
            sqlite3_bind_text(stmt, 1, v.name, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, col.name, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, t.catalogName(), -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 4, t.length);
            sqlite3_bind_null(stmt, 5);
            sqlite3_bind_null(stmt, 6);
            sqlite3_bind_text(stmt, 7, t.nullable ? "Y" : "N", -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 8, ++id);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                f = lastFailure(c.db);
                break;
            }
            // The bindings need no clearing, as the loop sets all eight parameters for each
            // column.
            sqlite3_reset(stmt);
        }
        if (f) break;
    }
    sqlite3_finalize(stmt);
    return f;
}

// Compares exactly, so names must arrive in the upper case of the list.
const CatalogView* findView(const std::string& name) {
    for (const CatalogView& v : views())
        if (name == v.name) return &v;
    return nullptr;
}

}  // namespace

bool isCatalogTable(const std::string& name) { return findView(name) != nullptr; }

bool catalogColumnType(const std::string& table, const std::string& column, OracleType& out) {
    const CatalogView* v = findView(table);
    if (!v) return false;
    for (const CatalogColumn& c : v->columns) {
        if (column == c.name) {
            out = c.type;
            return true;
        }
    }
    return false;
}

// Creates without IF NOT EXISTS, so a second call on the same connection fails.
Failure installCatalog(sqlite3* db) {
    std::string sql;
    for (const CatalogView& v : views()) {
        sql += "CREATE TEMP TABLE " + quote(v.name) + " (";
        // NUMBER columns become INTEGER and the others TEXT, dates included, so the SQLite type
        // alone does not tell a date from a string.
        for (size_t i = 0; i < v.columns.size(); ++i)
            sql += std::string(i ? ", " : "") + quote(v.columns[i].name) + (v.columns[i].type.code == NUMBER_TYPE ? " INTEGER" : " TEXT");
        sql += ");";
    }
    sql += "INSERT INTO temp.DUAL VALUES ('X')";
    return execute(db, sql);
}

// Names that are no catalog views are skipped, so a caller can pass a mixed list of tables. The
// first failure ends the loop; views refreshed before it keep their new rows.
Failure refreshCatalog(sqlite3* db, sqlite3* serverDb, const std::vector<SchemaName>& schemas,
                       const std::vector<std::string>& names) {
    RefreshContext context{db, serverDb, schemas};
    for (const std::string& n : names) {
        const CatalogView* v = findView(n);
        if (!v) continue;
        if (Failure f = v->refresh(context)) return f;
    }
    return {};
}

}  // namespace oci7
