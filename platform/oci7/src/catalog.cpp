#include "catalog.h"

#include <ocidfn.h>

#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

struct CatalogColumn {
    const char* table;
    const char* column;
    OracleType type;
};

OracleType notNull(OracleType t) {
    t.nullable = false;
    return t;
}

const std::vector<CatalogColumn>& catalogColumns() {
    static const std::vector<CatalogColumn> columns = {
        {"DUAL", "DUMMY", varchar2Type(1)},
        {"ALL_OBJECTS", "OWNER", notNull(varchar2Type(30))},
        {"ALL_OBJECTS", "OBJECT_NAME", notNull(varchar2Type(128))},
        {"ALL_OBJECTS", "OBJECT_TYPE", varchar2Type(23)},
        {"ALL_OBJECTS", "STATUS", varchar2Type(7)},
        {"V$PARAMETER", "NAME", varchar2Type(64)},
        {"V$PARAMETER", "VALUE", varchar2Type(512)},
    };
    return columns;
}

// The catalog tables, with the statement that creates each and its object type.
struct CatalogTable {
    const char* name;
    const char* objectType;
    const char* create;
};

const CatalogTable kTables[] = {
    {"DUAL", "TABLE", "CREATE TEMP TABLE DUAL (DUMMY TEXT); INSERT INTO temp.DUAL VALUES ('X')"},
    {"ALL_OBJECTS", "VIEW", "CREATE TEMP TABLE ALL_OBJECTS (OWNER TEXT, OBJECT_NAME TEXT, OBJECT_TYPE TEXT, STATUS TEXT)"},
    {"V$PARAMETER", "VIEW", "CREATE TEMP TABLE \"V$PARAMETER\" (NAME TEXT, VALUE TEXT)"},
};

std::string quote(const std::string& name) { return "\"" + name + "\""; }


Failure refreshObjects(sqlite3* db, const std::vector<SchemaName>& schemas) {
    std::string sql = "DELETE FROM temp.ALL_OBJECTS;";
    for (const SchemaName& s : schemas) {
        sql += "INSERT INTO temp.ALL_OBJECTS SELECT " + sqlLiteral(s.owner) +
               ", name, upper(type), 'VALID' FROM " + quote(s.sqliteName) +
               ".sqlite_master WHERE type IN ('table', 'view', 'index') AND name NOT LIKE 'sqlite%' "
               "AND name NOT LIKE 'OCI7$%';";
    }
    for (const CatalogTable& t : kTables) {
        sql += "INSERT INTO temp.ALL_OBJECTS VALUES ('SYS', " + sqlLiteral(t.name) + ", " + sqlLiteral(t.objectType) +
               ", 'VALID');";
    }
    return execute(db, sql);
}

Failure refreshParameters(sqlite3* db, sqlite3* serverDb) {
    Failure f = execute(db, "DELETE FROM temp.\"V$PARAMETER\"");
    if (f) return f;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(serverDb, "SELECT NAME, VALUE FROM PARAMETERS ORDER BY NAME", -1, &read, nullptr) != SQLITE_OK)
        return lastFailure(serverDb);
    if (sqlite3_prepare_v2(db, "INSERT INTO temp.\"V$PARAMETER\" VALUES (?1, ?2)", -1, &write, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        return lastFailure(db);
    }
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        sqlite3_bind_value(write, 1, sqlite3_column_value(read, 0));
        sqlite3_bind_value(write, 2, sqlite3_column_value(read, 1));
        if (sqlite3_step(write) != SQLITE_DONE) {
            f = lastFailure(db);
            break;
        }
        sqlite3_reset(write);
    }
    if (!f && rc != SQLITE_DONE) f = lastFailure(serverDb);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return f;
}

}  // namespace

bool isCatalogTable(const std::string& name) {
    for (const CatalogTable& t : kTables)
        if (name == t.name) return true;
    return false;
}

bool catalogColumnType(const std::string& table, const std::string& column, OracleType& out) {
    for (const CatalogColumn& c : catalogColumns()) {
        if (table == c.table && column == c.column) {
            out = c.type;
            return true;
        }
    }
    return false;
}

Failure installCatalog(sqlite3* db) {
    for (const CatalogTable& t : kTables)
        if (Failure f = execute(db, t.create)) return f;
    return {};
}

Failure installTypeTable(sqlite3* db, const std::string& schema) {
    return execute(db, "CREATE TABLE IF NOT EXISTS " + quote(schema) +
                           ".\"OCI7$COLUMNS\" (TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, "
                           "COLUMN_ID INTEGER NOT NULL, DATA_TYPE TEXT NOT NULL, DATA_LENGTH INTEGER, "
                           "DATA_PRECISION INTEGER, DATA_SCALE INTEGER, NULLABLE TEXT, "
                           "PRIMARY KEY (TABLE_NAME, COLUMN_NAME))");
}

Failure refreshCatalog(sqlite3* db, sqlite3* serverDb, const std::vector<SchemaName>& schemas,
                       const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        Failure f;
        if (n == "ALL_OBJECTS") f = refreshObjects(db, schemas);
        else if (n == "V$PARAMETER") f = refreshParameters(db, serverDb);
        if (f) return f;
    }
    return {};
}

Failure recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                      const std::vector<ColumnDefinition>& columns) {
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "INSERT OR REPLACE INTO " + quote(schema) +
                      ".\"OCI7$COLUMNS\" VALUES (?1, ?2, (SELECT count(*) + 1 FROM " + quote(schema) +
                      ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = ?1), ?3, ?4, ?5, ?6, ?7)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db);
    Failure f;
    for (const ColumnDefinition& c : columns) {
        const OracleType& t = c.type;
        bool number = t.code == NUMBER_TYPE;
        bool hasPrecision = number && t.precision > 0;
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, c.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, t.catalogName(), -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 4, t.length);
        if (hasPrecision) sqlite3_bind_int(stmt, 5, t.precision);
        else sqlite3_bind_null(stmt, 5);
        if (hasPrecision && t.scale != -127) sqlite3_bind_int(stmt, 6, t.scale);
        else sqlite3_bind_null(stmt, 6);
        sqlite3_bind_text(stmt, 7, t.nullable ? "Y" : "N", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            f = lastFailure(db);
            break;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return f;
}

Failure forgetTable(sqlite3* db, const std::string& schema, const std::string& table) {
    return execute(db, "DELETE FROM " + quote(schema) + ".\"OCI7$COLUMNS\" WHERE TABLE_NAME = " + sqlLiteral(table));
}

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
        auto intOr = [&](int col) { return sqlite3_column_type(stmt, col) == SQLITE_NULL ? -1 : sqlite3_column_int(stmt, col); };
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const char* nullable = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
        int precision = intOr(2);
        int scale = intOr(3);
        std::string dataType = type ? type : "";
        if (dataType == "FLOAT") scale = -127;
        out = typeFromCatalog(dataType, intOr(1), precision, scale, nullable && nullable[0] == 'Y');
        found = true;
    }
    sqlite3_finalize(stmt);
    return found;
}

bool columnRefType(sqlite3* db, const std::vector<SchemaName>& schemas, const std::vector<FromTable>& from,
                   const SelectItemHint& ref, OracleType& out) {
    for (const FromTable& t : from) {
        if (!ref.qualifier.empty() && ref.qualifier != t.alias && ref.qualifier != t.name) continue;
        if (catalogColumnType(t.name, ref.column, out)) return true;
        if (!t.schema.empty()) {
            if (recordedColumnType(db, t.schema, t.name, ref.column, out)) return true;
            continue;
        }
        for (const SchemaName& s : schemas)
            if (recordedColumnType(db, s.sqliteName, t.name, ref.column, out)) return true;
    }
    return false;
}

}  // namespace oci7
