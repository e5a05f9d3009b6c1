#include "session.h"

#include <ocidfn.h>

#include <atomic>
#include <cstring>

#include "cursor.h"
#include "dictionary.h"
#include "rowid.h"
#include "server_storage.h"
#include "sql_functions.h"
#include "tokenizer.h"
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
    if (Failure f = installRowIdFunctions(s->db_)) return f;
    if (Failure f = installServerDictionary(s->serverDb_)) return aboutFile(f, serverDatabasePath(serverDir));
    if (Failure f = installSchemaDictionary(s->db_, "main")) return aboutFile(f, own);
    if (Failure f = installCatalog(s->db_)) return aboutFile(f, own);
    s->schemas_.push_back({s->user_, "main"});
    for (const std::string& other : listUsers(serverDir)) {
        if (other == s->user_ || s->schemas_.size() > kMaxAttachedSchemas) continue;
        std::string path = schemaPath(serverDir, other);
        if (Failure f = execute(s->db_, "ATTACH DATABASE " + sqlLiteral(path) + " AS \"" + other + "\""))
            return aboutFile(f, path);
        if (Failure f = installSchemaDictionary(s->db_, other)) return aboutFile(f, path);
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
    ++transactions_;
    return execute(db_, "COMMIT");
}

Failure Session::rollback() {
    if (sqlite3_get_autocommit(db_)) return {};
    ++transactions_;
    return execute(db_, "ROLLBACK");
}

bool Session::endQueries() {
    bool ended = false;
    for (Cursor* c : cursors_) ended = c->endQuery() || ended;
    return ended;
}

std::string Session::tableSchema(const FromTable& table) const {
    if (!table.schema.empty()) return table.schema;
    for (const SchemaName& s : schemas_) {
        sqlite3_stmt* stmt = nullptr;
        std::string sql = "SELECT 1 FROM \"" + s.sqliteName + "\".sqlite_master WHERE name = ?1 AND type IN ('table', 'view')";
        bool found = false;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(stmt) == SQLITE_ROW;
        }
        sqlite3_finalize(stmt);
        if (found) return s.sqliteName;
    }
    return std::string();
}

long long Session::tableObjectId(const FromTable& table) const {
    std::string schema = tableSchema(table);
    if (schema.empty() || schema == "temp") return 0;
    return objectId(db_, schema, table.name, "TABLE");
}

Failure Session::lockTables(const std::vector<FromTable>& tables, bool nowait) {
    // Names are resolved first: a transaction that has read a file can take its write lock only
    // while nobody wrote it since, and waiting would then be in vain.
    std::set<std::string> files;
    for (const FromTable& t : tables) {
        std::string schema = tableSchema(t);
        if (!schema.empty() && schema != "temp") files.insert(schema);
    }
    if (Failure f = beginWork()) return f;
    if (nowait) waitForLocks(false);
    Failure f;
    for (const std::string& schema : files) {
        // A write that changes nothing takes the file's write lock for the transaction.
        if ((f = execute(db_, "UPDATE \"" + schema + "\".\"OCI7$OBJECTS\" SET OBJECT_ID = OBJECT_ID WHERE 0"))) break;
    }
    if (nowait) waitForLocks(true);
    return f;
}

Failure Session::runDdl(const Translation& t) {
    if (Failure f = commit()) return f;
    if (Failure f = execute(db_, "BEGIN")) return f;
    Failure f;
    for (size_t i = 0; i < t.statements.size(); ++i) {
        f = execute(db_, t.statements[i]);
        // The engine drops or alters nothing while a query of the session reads: as on the server,
        // the session's open queries end (their next fetch fails) and the statement goes on.
        if (f && (sqlite3_errcode(db_) & 0xff) == SQLITE_LOCKED && endQueries()) f = execute(db_, t.statements[i]);
        if (f) break;
    }
    if (!f && t.forgetTypes) f = forgetTable(db_, t.ddlSchema, t.ddlTable);
    std::vector<ColumnDefinition> columns = t.addedColumns;
    for (const auto& [name, ref] : t.viewColumnRefs) {
        OracleType type;
        if (columnRefType(db_, schemas_, t.fromTables, ref, type)) columns.push_back({name, type});
    }
    if (!f && !columns.empty()) f = recordColumns(db_, t.ddlSchema, t.ddlTable, columns);
    if (!f && !t.ddlObjectType.empty()) {
        if (t.ddlDrops) {
            f = forgetObject(db_, t.ddlSchema, t.ddlTable, t.ddlObjectType);
        } else {
            // A replaced object keeps its number.
            long long id = objectId(db_, t.ddlSchema, t.ddlTable, t.ddlObjectType);
            if (!id) f = allocateObjectId(serverDb_, id);
            if (!f) f = recordObject(db_, t.ddlSchema, t.ddlTable, t.ddlObjectType, id, "VALID", t.ddlText);
        }
    }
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
