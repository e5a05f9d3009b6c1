#include "server_storage.h"

#include <ocidfn.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace oci7 {

namespace {

std::mutex gRootMutex;
std::string gRootOverride;
std::atomic<int> gLockTimeout{kDefaultLockWait};

// Makes each prefix of the path in turn: for /a/b first /a, then /a/b; the empty prefix before a
// leading slash is skipped. A part that exists is accepted, so the stat at the end decides whether
// the last one is a directory and not a plain file.
bool makeDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) partial += path[i];
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The busy handler of every database: short naps, so that a waiter finds the lock free soon after
// its holder lets go even while other sessions keep taking it, until the wait (the handler's
// argument, in milliseconds) is used up.
int waitForLock(void* milliseconds, int attempt) {
    using Clock = std::chrono::steady_clock;
    // Kept per thread because SQLite calls the handler on the thread that waits; attempt 0 starts
    // a new wait.
    thread_local Clock::time_point started;
    Clock::time_point now = Clock::now();
    if (attempt == 0) started = now;
    if (now - started >= std::chrono::milliseconds(reinterpret_cast<intptr_t>(milliseconds))) return 0;
    // The first 20 naps ask for one millisecond in total, later ones are ten times as long. The 0
    // returned above ends the wait and makes the statement fail as busy.
    std::this_thread::sleep_for(std::chrono::microseconds(attempt < 20 ? 50 : 500));
    return 1;
}

}  // namespace

std::string serverRoot() {
    {
        std::lock_guard<std::mutex> lock(gRootMutex);
        if (!gRootOverride.empty()) return gRootOverride;
    }
    if (const char* env = std::getenv("OCI7_SERVER_ROOT"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.oci7";
    return ".oci7";
}

void setServerRootOverride(const std::string& root) {
    std::lock_guard<std::mutex> lock(gRootMutex);
    gRootOverride = root;
}

// Prod and PROD both lead to the directory prod. The bytes pass through unsigned char because
// tolower is undefined for negative values.
std::string serverDirectory(const std::string& root, const std::string& alias) {
    std::string name = alias.empty() ? "default" : alias;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return root + "/" + name;
}

std::string serverDatabasePath(const std::string& serverDir) { return serverDir + "/server.db"; }

std::string schemaPath(const std::string& serverDir, const std::string& user) { return serverDir + "/" + user + ".db"; }

bool serverExists(const std::string& serverDir) {
    struct stat st {};
    return stat(serverDatabasePath(serverDir).c_str(), &st) == 0;
}

int lockTimeout() { return gLockTimeout.load(); }
void setLockTimeout(int milliseconds) { gLockTimeout.store(milliseconds < 0 ? 0 : milliseconds); }

// The wait itself travels in the handler's pointer argument, so nothing has to be kept alive or
// freed.
void setLockWait(sqlite3* db, int milliseconds) {
    if (milliseconds > 0) sqlite3_busy_handler(db, waitForLock, reinterpret_cast<void*>(static_cast<intptr_t>(milliseconds)));
    else sqlite3_busy_handler(db, nullptr, nullptr);
}

// False also covers a statement that could not be prepared or stepped.
bool hasRow(sqlite3* db, const std::string& sql, const std::string& argument) {
    sqlite3_stmt* stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, argument.data(), static_cast<int>(argument.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(stmt) == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
    return found;
}

// Call it before anything else is done on db, as the next call may replace the error.
Failure lastFailure(sqlite3* db) {
    const char* message = sqlite3_errmsg(db);
    return {oracleCodeForSqlite(sqlite3_extended_errcode(db), message), message ? message : ""};
}

Failure openDatabase(const std::string& path, bool create, sqlite3** out) {
    *out = nullptr;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Closed however the open ends, also when it runs out of memory, unless it is given out.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
    // SQLite usually hands out a handle even when the open fails, and its message is copied into
    // detail before owned closes it. A code that is not about a file is reported as
    // OCI7_OPEN_ERROR.
    if (rc != SQLITE_OK) {
        std::string detail = db ? sqlite3_errmsg(db) : "cannot open";
        int code = db ? oracleCodeForSqlite(sqlite3_extended_errcode(db), detail.c_str()) : OCI7_OPEN_ERROR;
        return {isFileError(code) ? code : OCI7_OPEN_ERROR, detail, path};
    }
    sqlite3_extended_result_codes(db, 1);
    setLockWait(db, lockTimeout());
    // Without these two settings SQLite takes an unknown double-quoted name for a string, and a
    // misspelt column would go unnoticed.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The first statement reads the file: a damaged or unreadable one is found here.
    Failure f = execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA case_sensitive_like=ON");
    if (f) {
        if (isFileError(f.code)) f.file = path;
        return f;
    }
    *out = owned.release();
    return {};
}

Failure execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK) return {};
    std::unique_ptr<char, void (*)(void*)> owned(error, sqlite3_free);
    return Failure{oracleCodeForSqlite(sqlite3_extended_errcode(db), error), error ? error : ""};
}

// Can be run again on an existing server: tables and parameter values already there are kept.
Failure createServerDirectory(const std::string& serverDir) {
    if (!makeDirectories(serverDir)) return {OCI7_IO_ERROR, "cannot make " + serverDir};
    sqlite3* db = nullptr;
    if (Failure f = openDatabase(serverDatabasePath(serverDir), true, &db)) return f;
    Failure f = execute(db,
                        "CREATE TABLE IF NOT EXISTS USERS (NAME TEXT PRIMARY KEY, HASH TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS PARAMETERS (NAME TEXT PRIMARY KEY, VALUE TEXT);"
                        "INSERT OR IGNORE INTO PARAMETERS VALUES ('row_locking', 'ALWAYS');"
                        "INSERT OR IGNORE INTO PARAMETERS VALUES ('serializable', 'FALSE');");
    sqlite3_close(db);
    return f;
}

// A null value removes the parameter, and removing one that is not set succeeds. Failures are read
// before the statement and the connection are released, because the message belongs to the
// connection.
Failure setServerParameter(const std::string& serverDir, const std::string& name, const std::string* value) {
    if (!serverExists(serverDir)) return {OCI7_IO_ERROR, "no server at " + serverDir};
    sqlite3* db = nullptr;
    if (Failure f = openDatabase(serverDatabasePath(serverDir), false, &db)) return f;
    sqlite3_stmt* stmt = nullptr;
    const char* sql = value ? "INSERT OR REPLACE INTO PARAMETERS (NAME, VALUE) VALUES (?1, ?2)"
                            : "DELETE FROM PARAMETERS WHERE NAME = ?1";
    Failure f;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        f = lastFailure(db);
    } else {
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) f = lastFailure(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return f;
}

}  // namespace oci7
