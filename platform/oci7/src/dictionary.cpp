/*
 * Keeps the bookkeeping tables that SQLite's own catalog has no place for: per schema the objects,
 * synonyms, grants, source and arguments, and in the server database the object number counter and
 * public synonyms. A new object takes its number from allocateObjectId and is then entered in its
 * schema by recordObject, under which objectId finds it again. Two further functions only build
 * SQL text, for a mark of the highest row number a table has held; running it is left to the
 * caller.
 */
#include "dictionary.h"

#include "catalog.h"
#include "date_codec.h"
#include "server_storage.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

std::string quote(const std::string& name) { return "\"" + name + "\""; }

// The schema is the name of a SQLite database on the connection, so the same table name exists
// once in each schema.
std::string table(const std::string& schema, const char* name) { return quote(schema) + ".\"" + name + "\""; }

}  // namespace

// Can be run again on an existing schema, since its own tables are created only when absent. In
// OCI7$OBJECTS the key is name and type together, so an index and a table may share a name; in
// OCI7$SOURCE it is name and line, so a name holds one source text whatever its type.
Failure installSchemaDictionary(sqlite3* db, const std::string& schema) {
    if (Failure f = installTypeTable(db, schema)) return f;
    return execute(db,
                   "CREATE TABLE IF NOT EXISTS " + table(schema, "OCI7$OBJECTS") +
                       " (OBJECT_NAME TEXT NOT NULL, OBJECT_TYPE TEXT NOT NULL, OBJECT_ID INTEGER NOT NULL, "
                       "STATUS TEXT NOT NULL, CREATED TEXT NOT NULL, ROW_HIGH INTEGER, TEXT TEXT, "
                       "PRIMARY KEY (OBJECT_NAME, OBJECT_TYPE));"
                       "CREATE TABLE IF NOT EXISTS " + table(schema, "OCI7$SYNONYMS") +
                       " (SYNONYM_NAME TEXT PRIMARY KEY, TABLE_OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL);"
                       "CREATE TABLE IF NOT EXISTS " + table(schema, "OCI7$GRANTS") +
                       " (OBJECT_NAME TEXT NOT NULL, GRANTEE TEXT NOT NULL, PRIVILEGE TEXT NOT NULL, "
                       "COLUMN_NAME TEXT NOT NULL DEFAULT '', GRANTOR TEXT NOT NULL, GRANTABLE TEXT NOT NULL, "
                       "PRIMARY KEY (OBJECT_NAME, GRANTEE, PRIVILEGE, COLUMN_NAME));"
                       "CREATE TABLE IF NOT EXISTS " + table(schema, "OCI7$SOURCE") +
                       " (NAME TEXT NOT NULL, TYPE TEXT NOT NULL, LINE INTEGER NOT NULL, TEXT TEXT, "
                       "PRIMARY KEY (NAME, LINE));"
                       "CREATE TABLE IF NOT EXISTS " + table(schema, "OCI7$ARGUMENTS") +
                       " (OBJECT_NAME TEXT NOT NULL, POSITION INTEGER NOT NULL, SEQUENCE INTEGER NOT NULL, "
                       "DATA_LEVEL INTEGER NOT NULL, ARGUMENT_NAME TEXT, DATA_TYPE INTEGER NOT NULL, "
                       "IN_OUT INTEGER NOT NULL, DATA_LENGTH INTEGER NOT NULL, DATA_PRECISION INTEGER NOT NULL, "
                       "DATA_SCALE INTEGER NOT NULL, DEFAULTED INTEGER NOT NULL, TYPE_NAME TEXT, "
                       "PRIMARY KEY (OBJECT_NAME, SEQUENCE))");
}

// The counter is a single row. It is seeded with 1000 only while the table is empty, so running
// this again never sets it back and numbers are not handed out twice.
Failure installServerDictionary(sqlite3* serverDb) {
    return execute(serverDb,
                   "CREATE TABLE IF NOT EXISTS OBJECT_IDS (NEXT INTEGER NOT NULL);"
                   "INSERT INTO OBJECT_IDS SELECT 1000 WHERE NOT EXISTS (SELECT 1 FROM OBJECT_IDS);"
                   "CREATE TABLE IF NOT EXISTS PUBLIC_SYNONYMS (SYNONYM_NAME TEXT PRIMARY KEY, "
                   "TABLE_OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, OBJECT_ID INTEGER NOT NULL, "
                   "CREATED TEXT NOT NULL)");
}

Failure allocateObjectId(sqlite3* serverDb, long long& id) {
    sqlite3_stmt* stmt = nullptr;
    // Increments and reads in one statement, so no other connection can take the same number in
    // between. RETURNING sees the updated row, hence the minus 1: the first call moves NEXT from
    // 1000 to 1001 and returns 1000.
    if (sqlite3_prepare_v2(serverDb, "UPDATE OBJECT_IDS SET NEXT = NEXT + 1 RETURNING NEXT - 1", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return lastFailure(serverDb);
    Failure f;
    if (sqlite3_step(stmt) == SQLITE_ROW) id = sqlite3_column_int64(stmt, 0);
    else f = lastFailure(serverDb);
    // Stepped on to the end, because outside an explicit transaction the update commits when the
    // statement finishes, and a failure there has to be reported.
    if (!f && sqlite3_step(stmt) != SQLITE_DONE) f = lastFailure(serverDb);
    sqlite3_finalize(stmt);
    return f;
}

Failure recordObject(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type,
                     long long id, const std::string& status, const std::string& text) {
    // Replaces an entry of the same name and type. The new row lists no ROW_HIGH, so that column
    // starts as NULL.
    std::string sql = "INSERT OR REPLACE INTO " + table(schema, "OCI7$OBJECTS") +
                      " (OBJECT_NAME, OBJECT_TYPE, OBJECT_ID, STATUS, CREATED, TEXT) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db);
    std::string created = formatStoredDate(currentDate());
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 3, id);
    sqlite3_bind_text(stmt, 4, status.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 5, created.c_str(), -1, SQLITE_TRANSIENT);
    // An empty text is stored as NULL.
    if (text.empty()) sqlite3_bind_null(stmt, 6);
    else sqlite3_bind_text(stmt, 6, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    Failure f = sqlite3_step(stmt) == SQLITE_DONE ? Failure{} : lastFailure(db);
    sqlite3_finalize(stmt);
    return f;
}

// Removes the entry and, for a table or view, the grants on it.
Failure forgetObject(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type) {
    std::string n = sqlLiteral(name);
    std::string sql = "DELETE FROM " + table(schema, "OCI7$OBJECTS") + " WHERE OBJECT_NAME = " + n +
                      " AND OBJECT_TYPE = " + sqlLiteral(type) + ";";
    if (type == "TABLE" || type == "VIEW") {
        sql += "DELETE FROM " + table(schema, "OCI7$GRANTS") + " WHERE OBJECT_NAME = " + n + ";";
        // Its indexes went with a table.
        sql += "DELETE FROM " + table(schema, "OCI7$OBJECTS") + " WHERE OBJECT_TYPE = 'INDEX' AND OBJECT_NAME NOT IN " +
               "(SELECT name FROM " + quote(schema) + ".sqlite_master WHERE type = 'index');";
    }
    return execute(db, sql);
}

// Returns 0 both when there is no such object and when the query cannot be prepared. Finalizing
// the null statement in the latter case does nothing.
long long objectId(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type) {
    std::string sql = "SELECT OBJECT_ID FROM " + table(schema, "OCI7$OBJECTS") + " WHERE OBJECT_NAME = ?1 AND OBJECT_TYPE = ?2";
    sqlite3_stmt* stmt = nullptr;
    long long id = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, type.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) id = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return id;
}

std::string markDeletedRowsStatement(const std::string& schema, const std::string& tableName) {
    // The mark never goes down: with ROW_HIGH 7 and a highest rowid of 5 it stays 7, with 9 it
    // becomes 9. Only rows still present are counted, so it must run before the delete it is meant
    // to cover. Both coalesce calls are needed, as SQLite's two-argument max gives NULL when
    // either side is NULL.
    return "UPDATE " + table(schema, "OCI7$OBJECTS") + " SET ROW_HIGH = max(coalesce(ROW_HIGH, 0), (SELECT coalesce(max(rowid), 0) FROM " +
           quote(schema) + "." + quote(tableName) + ")) WHERE OBJECT_NAME = " + sqlLiteral(tableName) +
           " AND OBJECT_TYPE = 'TABLE'";
}

std::string deletedRowMarkQuery(const std::string& schema) {
    // The table name is left as parameter ?1, so one prepared statement serves all tables of the
    // schema. A table without a mark reads as 0; one without an entry gives no row.
    return "SELECT coalesce(ROW_HIGH, 0) FROM " + table(schema, "OCI7$OBJECTS") + " WHERE OBJECT_NAME = ?1 AND OBJECT_TYPE = 'TABLE'";
}

}  // namespace oci7
