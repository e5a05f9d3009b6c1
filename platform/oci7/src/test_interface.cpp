// The test interface's server functions (the journal's are in journal.cpp).
#include "oci7_test.h"

#include <sqlite3.h>

#include "catalog.h"
#include "procedures.h"
#include "server_storage.h"
#include "session.h"
#include "sql_functions.h"
#include "users.h"

namespace oci7test {

std::string serverRoot() { return oci7::serverRoot(); }
void setServerRoot(const std::string& root) { oci7::setServerRootOverride(root); }
std::string serverPath(const std::string& root, const std::string& alias) { return oci7::serverDirectory(root, alias); }

int createServer(const std::string& serverDir) { return oci7::createServerDirectory(serverDir).code; }

int createUser(const std::string& serverDir, const std::string& user, const std::string& password) {
    return oci7::createUser(serverDir, user, password).code;
}

// Setting and removing share one server function: a pointer to the value sets the parameter, a
// null pointer removes it.
int setParameter(const std::string& serverDir, const std::string& name, const std::string& value) {
    return oci7::setServerParameter(serverDir, name, &value).code;
}

int removeParameter(const std::string& serverDir, const std::string& name) {
    return oci7::setServerParameter(serverDir, name, nullptr).code;
}

// The user name is normalized before the path is built, so query and declaredType, which both come
// through here, open the same file for a name.
std::string schemaFile(const std::string& serverDir, const std::string& user) {
    return oci7::schemaPath(serverDir, oci7::normalUserName(user));
}

// Runs SQL on a schema's file through a connection of its own, outside the server's sessions.
// Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
QueryResult query(const std::string& serverDir, const std::string& user, const std::string& sql) {
    QueryResult r;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(schemaFile(serverDir, user).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        r.rc = rc;
        r.error = db ? sqlite3_errmsg(db) : "cannot open";
        // SQLite may hand out a connection even when opening fails, and it must be closed; closing
        // a null one does nothing.
        sqlite3_close(db);
        return r;
    }
    // Waits up to 2000 ms for a lock held by another connection before giving SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    // Exact numbers' columns need their collation and the function their triggers call.
    oci7::installNumberFunctions(db);
    sqlite3_stmt* stmt = nullptr;
    // No tail pointer is taken, so just the first statement of `sql` is compiled and run.
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) r.columns.emplace_back(sqlite3_column_name(stmt, i));
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int i = 0; i < n; ++i) {
                // The type is asked before the value is read, and keeps NULL (nullopt) apart from
                // an empty value.
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    // SQLite gives a null pointer for a zero-length blob; it becomes an empty
                    // string. The byte count keeps zero bytes inside a value.
                    const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                    row.emplace_back(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
                }
            }
            r.rows.push_back(std::move(row));
        }
        // Reaching the last row is success, so callers can compare `rc` with SQLITE_OK alone.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    r.rc = rc;
    // The message must be copied before the statement is finalized and the connection closed.
    if (rc != SQLITE_OK) r.error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return r;
}

std::string declaredType(const std::string& serverDir, const std::string& user, const std::string& table,
                         const std::string& column) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(schemaFile(serverDir, user).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        oci7::OracleType type;
        if (oci7::recordedColumnType(db, "main", table, column, type)) result = type.text();
    }
    // Closed outside the test, because a failed open can leave a connection too. The result is
    // then empty, as for a column with no recorded type.
    sqlite3_close(db);
    return result;
}

std::vector<Grant> grants(const std::string& serverDir, const std::string& owner) {
    std::vector<Grant> out;
    QueryResult r = query(serverDir, owner,
                          "SELECT OBJECT_NAME, GRANTEE, PRIVILEGE, COLUMN_NAME, GRANTOR, GRANTABLE FROM \"OCI7$GRANTS\" "
                          "ORDER BY OBJECT_NAME, GRANTEE, PRIVILEGE, COLUMN_NAME");
    // A failed query has no rows, so it gives an empty list. NULL columns read as empty text, and
    // only YES counts as grantable.
    for (const auto& row : r.rows)
        out.push_back(Grant{row[0].value_or(""), row[1].value_or(""), row[2].value_or(""), row[3].value_or(""),
                            row[4].value_or(""), row[5].value_or("") == "YES"});
    return out;
}

void registerNativeProcedure(const std::string& serverDir, const NativeProcedure& procedure) {
    oci7::registerNative(serverDir, procedure);
}

void clearNativeProcedures() { oci7::clearNatives(); }

void setLockTimeout(int milliseconds) { oci7::setLockTimeout(milliseconds); }
int lockTimeout() { return oci7::lockTimeout(); }

unsigned sessionCount() { return oci7::liveSessionCount(); }

}  // namespace oci7test
