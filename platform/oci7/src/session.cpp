#include "session.h"

#include <ocidfn.h>

#include <atomic>
#include <cstring>

#include "server_storage.h"
#include "tokenizer.h"
#include "sql_functions.h"
#include "users.h"

namespace oci7 {

namespace {

std::atomic<unsigned> gNextSessionId{1};
std::atomic<unsigned> gLiveSessions{0};

// SQLite allows ten attached files; one is kept free.
const size_t kMaxAttachedSchemas = 9;

// A failure about a file, from a statement on `path`, names it.
Failure aboutFile(Failure f, const std::string& path) {
    if (isFileError(f.code) && f.file.empty()) f.file = path;
    return f;
}

// True when the file opens on its own and its pages check out.
bool readsThrough(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) &&
         std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

}  // namespace

unsigned liveSessionCount() { return gLiveSessions.load(); }

Failure Session::logon(const std::string& serverDir, const std::string& userName, const std::string& password,
                       std::unique_ptr<Session>& out) {
    if (Failure f = verifyUser(serverDir, userName, password)) return f;
    std::unique_ptr<Session> s(new Session());
    ++gLiveSessions;
    s->id_ = gNextSessionId++;
    s->user_ = normalUserName(userName);
    s->serverDir_ = serverDir;
    s->lockWait_ = lockTimeout();
    const std::string own = schemaPath(serverDir, s->user_);
    if (Failure f = openDatabase(own, false, &s->db_)) return f;
    setLockWait(s->db_, s->lockWait_);
    if (Failure f = openDatabase(serverDatabasePath(serverDir), false, &s->serverDb_)) return f;
    if (Failure f = installFunctions(s->db_, &s->user_)) return f;
    if (Failure f = installTypeTable(s->db_, "main")) return aboutFile(f, own);
    if (Failure f = installCatalog(s->db_)) return aboutFile(f, own);
    s->schemas_.push_back({s->user_, "main"});
    for (const std::string& other : listUsers(serverDir)) {
        if (other == s->user_ || s->schemas_.size() > kMaxAttachedSchemas) continue;
        std::string path = schemaPath(serverDir, other);
        if (Failure f = execute(s->db_, "ATTACH DATABASE " + sqlLiteral(path) + " AS \"" + other + "\""))
            return aboutFile(f, path);
        s->schemas_.push_back({other, other});
    }
    out = std::move(s);
    return {};
}

std::string Session::failedFile() const {
    std::vector<std::string> files;
    for (const SchemaName& schema : schemas_) files.push_back(schemaPath(serverDir_, schema.owner));
    files.push_back(serverDatabasePath(serverDir_));
    for (const std::string& file : files)
        if (!readsThrough(file)) return file;
    return files.front();
}

Session::~Session() {
    --gLiveSessions;
    if (db_ && !sqlite3_get_autocommit(db_)) execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
    sqlite3_close_v2(serverDb_);
}

TranslationContext Session::context() const {
    TranslationContext c;
    c.currentUser = user_;
    const std::vector<SchemaName>* schemas = &schemas_;
    c.isSchema = [schemas](const std::string& name) {
        for (const SchemaName& s : *schemas)
            if (s.sqliteName == name) return true;
        return false;
    };
    c.isCatalog = isCatalogTable;
    return c;
}

void Session::waitForLocks(bool wait) { setLockWait(db_, wait ? lockWait_ : 0); }

Failure Session::beginWork() {
    if (!sqlite3_get_autocommit(db_)) return {};
    return execute(db_, "BEGIN");
}

Failure Session::endStatement() { return autocommit_ ? commit() : Failure{}; }

Failure Session::commit() {
    if (sqlite3_get_autocommit(db_)) return {};
    return execute(db_, "COMMIT");
}

Failure Session::rollback() {
    if (sqlite3_get_autocommit(db_)) return {};
    return execute(db_, "ROLLBACK");
}

Failure Session::runDdl(const Translation& t) {
    if (Failure f = commit()) return f;
    if (Failure f = execute(db_, "BEGIN")) return f;
    Failure f;
    for (const std::string& sql : t.statements) {
        if ((f = execute(db_, sql))) break;
    }
    if (!f && t.forgetTypes) f = forgetTable(db_, t.ddlSchema, t.ddlTable);
    std::vector<ColumnDefinition> columns = t.addedColumns;
    for (const auto& [name, ref] : t.viewColumnRefs) {
        OracleType type;
        if (columnRefType(db_, schemas_, t.fromTables, ref, type)) columns.push_back({name, type});
    }
    if (!f && !columns.empty()) f = recordColumns(db_, t.ddlSchema, t.ddlTable, columns);
    if (f) {
        execute(db_, "ROLLBACK");
        return f;
    }
    return commit();
}

Failure Session::refreshCatalog(const Translation& t) {
    if (t.catalogNames.empty()) return {};
    return oci7::refreshCatalog(db_, serverDb_, schemas_, t.catalogNames);
}

}  // namespace oci7
