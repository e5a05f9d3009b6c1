/*
 * Keeps one user's connection to a server: logon opens the user's own file as main, attaches other
 * users' files beside it and holds a second connection to the server database. schemas_ maps
 * owners to SQLite names, and unqualified tables are looked up through it in order, own schema
 * first. Work on db_ starts with beginWork and ends with endStatement, commit or rollback. DDL
 * takes its own path through runDdl, which commits what was open and then changes objects and
 * dictionary in a single transaction.
 */
#include "session.h"

#include <ocidfn.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "catalog_views.h"
#include "cursor.h"
#include "data_areas.h"
#include "dictionary.h"
#include "privileges.h"
#include "procedures.h"
#include "rowid.h"
#include "server_storage.h"
#include "sql_functions.h"
#include "synonyms.h"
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
    // A connection of its own keeps the session's transaction out of the check. Without the create
    // flag a missing file fails instead of being made. quick_check answers with the single row ok
    // when it finds no damage.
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
    // Counted before the first step that can fail, because the destructor takes one off for a
    // Session given up halfway too.
    ++gLiveSessions;
    s->id_ = gNextSessionId++;
    s->user_ = normalUserName(userName);
    s->serverDir_ = serverDir;
    s->lockWait_ = lockTimeout();
    const std::string own = schemaPath(serverDir, s->user_);
    if (Failure f = openDatabase(own, false, &s->db_)) return f;
    // openDatabase reads the process setting itself, which another thread may have changed since
    // the session saved it. The saved value is the one waitForLocks returns to later.
    setLockWait(s->db_, s->lockWait_);
    if (Failure f = openDatabase(serverDatabasePath(serverDir), false, &s->serverDb_)) return f;
    if (Failure f = installFunctions(s->db_, &s->user_)) return f;
    if (Failure f = installRowIdFunctions(s->db_)) return f;
    if (Failure f = installServerDictionary(s->serverDb_)) return aboutFile(f, serverDatabasePath(serverDir));
    if (Failure f = installSchemaDictionary(s->db_, "main")) return aboutFile(f, own);
    if (Failure f = installCatalog(s->db_)) return aboutFile(f, own);
    // The own schema goes in first, so unqualified names find the user's tables before another
    // user's.
    s->schemas_.push_back({s->user_, "main"});
    for (const std::string& other : listUsers(serverDir)) {
        // schemas_ already counts main, so its size passes 9 once nine files are attached. Users
        // beyond that are skipped without a failure, and their schemas are then unknown to this
        // session.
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

// Tests each file alone, the schemas in their order and the server database last. When all of them
// read well the first is returned, so the result is a candidate and no proof of damage.
std::string Session::failedFile() const {
    std::vector<std::string> files;
    for (const SchemaName& schema : schemas_) files.push_back(schemaPath(serverDir_, schema.owner));
    files.push_back(serverDatabasePath(serverDir_));
    for (const std::string& file : files)
        if (!readsThrough(file)) return file;
    return files.front();
}

// Also runs for a logon that failed halfway, when a handle may still be null. sqlite3_close_v2
// accepts that, and it puts off the closing while statements remain open.
Session::~Session() {
    --gLiveSessions;
    statementCache_.clear();
    if (db_ && !sqlite3_get_autocommit(db_)) execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
    sqlite3_close_v2(serverDb_);
}

namespace {

std::atomic<unsigned long> ddlRunsEnded{0};

}  // namespace

// The acquire pairs with the release in runDdl, so a thread that sees a new count also sees what
// was written in memory before it.
unsigned long Session::ddlRuns() { return ddlRunsEnded.load(std::memory_order_acquire); }

// The functions keep pointers to this session and its schemas_, so the context must not outlive
// the session. isSchema compares SQLite names: the session's own schema answers to main and not to
// the user's name.
TranslationContext Session::context() const {
    TranslationContext c;
    c.currentUser = user_;
    c.tableColumns = [this](const FromTable& table, std::vector<ColumnDefinition>& out, ColumnTypesSource& source) {
        columnsOf(table, out, source);
    };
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

// sqlite3_get_autocommit is true while no transaction is open; autocommit_ is something else, the
// session's own setting that endStatement obeys. transactions_ moves with each begin, commit and
// rollback that is attempted, but not when there is nothing to do.
Failure Session::beginWork() {
    if (!sqlite3_get_autocommit(db_)) return {};
    ++transactions_;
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

// The view must exist already, since its column list comes from preparing a query on it. The query
// is never stepped, so no row is read.
Failure Session::viewColumns(const Translation& t, std::vector<ColumnDefinition>& out) const {
    out.clear();
    std::string sql = "SELECT * FROM \"" + t.ddlSchema + "\".\"" + t.ddlTable + "\"";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db_);
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        ColumnDefinition c;
        c.name = sqlite3_column_name(stmt, i);
        if (!originColumnType(db_, stmt, i, c.type)) {
            // An expression: typed by what the translator saw of it.
            c.type = varchar2Type(kExpressionTextSize);
            // Later sources win: first the default text type, then the type recorded under the
            // column's name, then that of the column it refers to. The nullable mark is set last,
            // so that a copied type cannot bring its own.
            for (const ColumnDefinition& typed : t.addedColumns)
                if (typed.name == c.name) c.type = typed.type;
            for (const auto& [name, ref] : t.viewColumnRefs)
                if (name == c.name) columnRefType(db_, schemas_, t.fromTables, ref, c.type);
            c.type.nullable = true;
        }
        out.push_back(c);
    }
    sqlite3_finalize(stmt);
    return {};
}

// Takes indexes made by CREATE INDEX (origin c), because SQLite refuses to drop those behind a
// UNIQUE or PRIMARY KEY constraint. An index over several columns goes as soon as one of them is
// the given column.
Failure Session::dropIndexesOf(const std::string& schema, const std::string& table, const std::string& column) {
    std::string s = sqlLiteral(schema);
    std::string sql = "SELECT DISTINCT l.name FROM pragma_index_list(" + sqlLiteral(table) + ", " + s +
                      ") l, pragma_index_info(l.name, " + s + ") i WHERE i.name = " + sqlLiteral(column) +
                      " AND l.origin = 'c'";
    // The names are collected and the query is finalized before the first drop, as SQLite drops no
    // index while a statement is still reading.
    std::vector<std::string> indexes;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db_);
    while (sqlite3_step(stmt) == SQLITE_ROW) indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const std::string& index : indexes) {
        if (Failure f = execute(db_, "DROP INDEX \"" + schema + "\".\"" + index + "\"")) return f;
        if (Failure f = forgetObject(db_, schema, index, "INDEX")) return f;
    }
    return {};
}

std::string Session::ownerOf(const std::string& schema) const {
    for (const SchemaName& s : schemas_)
        if (s.sqliteName == schema) return s.owner;
    return schema;
}

// The inverse of ownerOf, except that an unknown owner gives an empty string; callers take this
// for a missing object or a missing right.
std::string Session::schemaOf(const std::string& owner) const {
    for (const SchemaName& s : schemas_)
        if (s.owner == owner) return s.sqliteName;
    return std::string();
}

// Synonyms may stand for synonyms; a chain this long is a loop.
const int kMaxSynonymChain = 16;

// Follows the chain until it reaches a table or view. True can also mean that it ended at another
// name, such as a procedure, so callers must check what out names. False leaves failure unset when
// the name is no synonym or a target's owner is not in schemas_. With A standing for B and B for
// A, 16 steps pass and failure becomes 1775.
bool Session::resolveSynonym(const FromTable& written, FromTable& out, Failure& failure) const {
    std::string schema = written.schema.empty() ? "main" : written.schema;
    std::string name = written.name;
    for (int step = 0; step < kMaxSynonymChain; ++step) {
        std::string owner;
        std::string target;
        // Unqualified names are the user's own synonyms first, then the public ones.
        bool found = synonymTarget(db_, serverDb_, schema, name, owner, target) ||
                     (step == 0 && written.schema.empty() && synonymTarget(db_, serverDb_, "", name, owner, target));
        if (!found) return step > 0;
        std::string targetSchema = schemaOf(owner);
        if (targetSchema.empty()) return false;
        out = FromTable{targetSchema, target, ""};
        if (!tableSchema(out).empty()) return true;
        schema = targetSchema;
        name = target;
    }
    failure = {1775, "looping chain of synonyms"};
    return false;
}

Failure Session::describeProcedure(const std::string& objectName, std::vector<DescribedArgument>& out) const {
    out.clear();
    std::vector<Token> t;
    std::string owner;
    std::string name;
    if (!tokenize(objectName, t) && t.size() == 1 && t[0].kind == TokenKind::Word) {
        name = t[0].text;
    } else if (!tokenize(objectName, t) && t.size() == 3 && t[0].kind == TokenKind::Word && t[1].isSymbol(".") &&
               t[2].kind == TokenKind::Word) {
        owner = t[0].text;
        name = t[2].text;
    }
    Failure unknown{OCI7_NO_SUCH_OBJECT, "no object " + objectName};
    unknown.message = "ORA-06564: object " + objectName + " does not exist";
    if (name.empty()) return unknown;
    const std::string& ownerName = owner.empty() ? user_ : owner;
    std::string schema = ownerName == user_ ? "main" : schemaOf(ownerName);
    if (schema.empty()) return unknown;
    Failure undescribable{OCI7_CANNOT_DESCRIBE, objectName + " cannot be described"};
    undescribable.message = "ORA-20003: object " + objectName + " cannot be described";
    Procedure p;
    if (findProcedure(db_, serverDir_, schema, ownerName, name, p)) {
        if (!p.valid) return undescribable;
        out = p.arguments;
        return {};
    }
    // Tells a name that exists but is no procedure from one that is not there at all; the two have
    // different error numbers.
    if (holdsTable(schema, name) || objectId(db_, schema, name, "SYNONYM")) return undescribable;
    return unknown;
}

// A body that does not compile is no failure of the statement: the procedure is stored as invalid.
// Replacing needs the replace flag and the same kind, so a function cannot take the name of an
// existing procedure. A table, view or synonym of that name blocks it in any case.
Failure Session::createProcedure(const ProcedureDefinition& d) {
    std::string schema = d.owner.empty() || d.owner == user_ ? "main" : schemaOf(d.owner);
    if (schema.empty()) return {OCI7_INSUFFICIENT_PRIVILEGES, "no schema " + d.owner + " to write to"};
    const char* type = d.isFunction ? "FUNCTION" : "PROCEDURE";
    std::string kind = procedureKind(db_, schema, d.name);
    if (holdsTable(schema, d.name) || objectId(db_, schema, d.name, "SYNONYM") ||
        (!kind.empty() && (!d.replace || kind != type)))
        return {OCI7_NAME_IN_USE, "name " + d.name + " is used"};
    std::vector<DescribedColumns> cursorColumns(d.parameters.size());
    bool valid = d.runnable && bodyCompiles(d, cursorColumns);
    // A replaced procedure keeps its object number; a new one is drawn when none is recorded.
    long long id = kind.empty() ? 0 : objectId(db_, schema, d.name, type);
    if (!id)
        if (Failure f = allocateObjectId(serverDb_, id)) return f;
    return storeProcedure(db_, schema, d, id, valid, describedArguments(d, cursorColumns));
}

// Stops at the first step that does not parse, and fields found until then stay in cursorColumns.
// The vector must already have one entry for each parameter, because the target of an OPEN step is
// used as its index.
bool Session::bodyCompiles(const ProcedureDefinition& d, std::vector<DescribedColumns>& cursorColumns) {
    for (const BodyStep& step : d.steps) {
        if (step.sql.empty()) continue;
        Cursor scratch(this);
        if (scratch.parse(step.sql, false)) return false;
        if (step.kind != BodyStep::Open) continue;
        // A cursor variable opened for a query returns that query's rows.
        DescribedColumns& columns = cursorColumns[static_cast<size_t>(step.targets[0])];
        // When several OPEN steps name the same variable, the first query that yields columns
        // fixes the description.
        if (!columns.empty()) continue;
        const ColumnInfo* c = nullptr;
        // Positions count from 1, and the first one that describe refuses, normally the one after
        // the last column, ends the loop.
        for (int position = 1; !scratch.describe(position, c); ++position) {
            DescribedArgument a;
            a.name = c->name;
            a.type = c->type.code;
            a.mode = 1;
            a.length = c->type.length;
            a.precision = c->type.precision;
            a.scale = c->type.scale;
            columns.push_back(a);
        }
    }
    return true;
}

// The name itself is tried before any synonym. A looping chain is reported as such and not as a
// missing object. The kind is looked up again after resolving, because a synonym can point to
// something that does not exist.
Failure Session::findGrantedObject(const FromTable& written, GrantedObject& out) const {
    FromTable named = written;
    if (named.schema.empty()) named.schema = "main";
    if (!holdsTable(named.schema, named.name) && !objectId(db_, named.schema, named.name, "PROCEDURE") &&
        !objectId(db_, named.schema, named.name, "FUNCTION")) {
        // A synonym grants on what it stands for.
        Failure loop;
        FromTable target;
        if (!resolveSynonym(written, target, loop)) return loop ? loop : Failure{OCI7_NO_SUCH_TABLE, "no object " + written.name};
        named = target;
    }
    out.schema = named.schema;
    out.owner = ownerOf(named.schema);
    out.name = named.name;
    if (objectId(db_, named.schema, named.name, "PROCEDURE")) out.type = "PROCEDURE";
    else if (objectId(db_, named.schema, named.name, "FUNCTION")) out.type = "FUNCTION";
    else if (holdsTable(named.schema, named.name)) out.type = isView(named.schema, named.name) ? "VIEW" : "TABLE";
    else return {OCI7_NO_SUCH_TABLE, "no object " + named.name};
    return {};
}

bool Session::isView(const std::string& schema, const std::string& name) const {
    return hasRow(db_, "SELECT 1 FROM \"" + schema + "\".sqlite_master WHERE name = ?1 AND type = 'view'", name);
}

bool Session::serverHasUser(const std::string& name) const {
    return hasRow(serverDb_, "SELECT 1 FROM USERS WHERE NAME = ?1", name);
}

Cursor* Session::openCursor(Cda_Def* area) {
    // The area may still be held by a cursor of another session, so the old cursor leaves its own
    // session's set before it is deleted. Otherwise that set would keep a dangling pointer.
    if (Cursor* old = findCursor(area)) {
        old->session()->cursors().erase(old);
        forgetHandle(old->handle);
        delete old;
    }
    // Owned until the session holds it: an open that runs out of memory loses nothing.
    auto owned = std::make_unique<Cursor>(this);
    cursors_.insert(owned.get());
    Cursor* c = owned.release();
    c->handle = registerCursor(area, c);
    area->rpc = 0;
    area->ft = 0;
    std::memset(area->rid, 0, sizeof area->rid);
    return c;
}

bool Session::endQueries() {
    bool ended = false;
    // endQuery stands first in the expression: the other way round, the remaining cursors would be
    // skipped after the first one that had a query to end.
    for (Cursor* c : cursors_) ended = c->endQuery() || ended;
    return ended;
}

// The temp schema is answered from the list of catalog names, without a look into the database.
bool Session::holdsTable(const std::string& schema, const std::string& name) const {
    if (schema == "temp") return isCatalogTable(name);
    return hasRow(db_, "SELECT 1 FROM \"" + schema + "\".sqlite_master WHERE name = ?1 AND type IN ('table', 'view')", name);
}

// For a catalog table or an unknown one, out stays empty and source keeps its defaults.
void Session::columnsOf(const FromTable& table, std::vector<ColumnDefinition>& out, ColumnTypesSource& source) const {
    out.clear();
    source = ColumnTypesSource{};
    // The version is read before the columns: DDL of another process in between makes the
    // statement's version old, so it is translated again rather than kept with old types.
    auto read = [&](sqlite3* db, const std::string& schema, const std::string& name) {
        const long long version = schemaVersion(db, name);
        recordedColumns(db, name, table.name, out);
        source.schema = schema;
        source.version = version;
    };
    if (sqlite3_get_autocommit(db_)) {
        const std::string schema = tableSchema(table);
        if (!schema.empty() && schema != "temp") read(db_, schema, schema);
        return;
    }
    // In a transaction, a file it has read nothing of yet would take its snapshot from this read,
    // and a commit of another session before the transaction's first write there would then fail
    // that write instead of making it wait: such a file is read on a connection of its own.
    std::vector<std::string> candidates;
    if (!table.schema.empty()) candidates.push_back(table.schema);
    else
        for (const SchemaName& s : schemas_) candidates.push_back(s.sqliteName);
    for (const std::string& schema : candidates) {
        if (schema == "temp") continue;
        // A file the transaction has already read goes through db_, which also shows the
        // transaction's own uncommitted changes.
        if (sqlite3_txn_state(db_, schema.c_str()) != SQLITE_TXN_NONE) {
            if (!holdsTable(schema, table.name)) continue;
            read(db_, schema, schema);
            return;
        }
        const char* file = sqlite3_db_filename(db_, schema.c_str());
        if (!file || !*file) continue;
        sqlite3* opened = nullptr;
        const int rc = sqlite3_open_v2(file, &opened, SQLITE_OPEN_READONLY, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(opened, sqlite3_close);
        if (rc != SQLITE_OK) continue;
        if (!hasRow(reader.get(), "SELECT 1 FROM main.sqlite_master WHERE name = ?1 AND type IN ('table', 'view')",
                    table.name))
            continue;
        // On this connection the file is called main, while source must carry the name the session
        // knows it by.
        read(reader.get(), schema, "main");
        return;
    }
}

// A written schema is the only one searched; without one, the first of schemas_ that has the name
// wins. Empty means not found.
std::string Session::tableSchema(const FromTable& table) const {
    if (!table.schema.empty()) return holdsTable(table.schema, table.name) ? table.schema : std::string();
    for (const SchemaName& s : schemas_)
        if (holdsTable(s.sqliteName, table.name)) return s.sqliteName;
    return std::string();
}

long long Session::tableObjectId(const FromTable& table) const {
    std::string schema = tableSchema(table);
    if (schema.empty() || schema == "temp") return 0;
    return objectId(db_, schema, table.name, "TABLE");
}

// SQLite locks whole files, so two tables of one schema need a single lock, and the other tables
// of that schema are locked with them. Names that are not found are passed over. After a refusal,
// locks already taken stay with the open transaction.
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
    // Reached after a refused lock too; otherwise the session's later statements would go on
    // without waiting.
    if (nowait) waitForLocks(true);
    return f;
}

// The open transaction is committed first, so earlier work stays even when the DDL fails. After
// that each step runs only while f is empty, which lets the first failure stand and leads it to
// the rollback. A new kind of step has to keep to this and come before that rollback.
Failure Session::runDdl(const Translation& t) {
    statementCache_.clear();
    // Counted when it has ended (committed or not), after the return value is made.
    struct Ended {
        ~Ended() { ddlRunsEnded.fetch_add(1, std::memory_order_acq_rel); }
    } ended;
    if (Failure f = commit()) return f;
    ++transactions_;
    if (Failure f = execute(db_, "BEGIN")) return f;
    Failure f;
    // SQLite refuses to drop a column that an index covers, so these indexes go before the
    // statements run.
    for (const std::string& column : t.droppedColumns)
        if ((f = dropIndexesOf(t.ddlSchema, t.ddlTable, column))) break;
    for (size_t i = 0; !f && i < t.statements.size(); ++i) {
        f = execute(db_, t.statements[i]);
        // The engine drops or alters nothing while a query of the session reads: as on the server,
        // the session's open queries end (their next fetch fails) and the statement goes on.
        if (f && (sqlite3_errcode(db_) & 0xff) == SQLITE_LOCKED && endQueries()) f = execute(db_, t.statements[i]);
        if (f) break;
    }
    if (!f && t.forgetTypes) f = forgetTable(db_, t.ddlSchema, t.ddlTable);
    for (const std::string& column : t.droppedColumns)
        if (!f) f = forgetColumn(db_, t.ddlSchema, t.ddlTable, column);
    std::vector<ColumnDefinition> columns = t.addedColumns;
    // The columns of a view can be read only now that its CREATE statement has run; a dropped view
    // has none to read.
    if (!f && t.ddlObjectType == "VIEW" && !t.ddlDrops) f = viewColumns(t, columns);
    if (!f && !columns.empty()) f = recordColumns(db_, t.ddlSchema, t.ddlTable, columns);
    if (!f && t.action == Translation::Action::CreateSynonym) {
        const SynonymDefinition& d = t.synonym;
        f = createSynonym(db_, serverDb_, d.isPublic ? user_ : ownerOf(d.schema), d);
    }
    if (!f && t.action == Translation::Action::DropSynonym) f = dropSynonym(db_, serverDb_, t.synonym);
    if (!f && t.action == Translation::Action::CreateProcedure) f = createProcedure(t.procedure);
    if (!f && t.action == Translation::Action::DropProcedure)
        f = dropProcedure(db_, t.dropped.schema, t.dropped.name, t.dropped.isFunction);
    if (!f && (t.action == Translation::Action::Grant || t.action == Translation::Action::Revoke)) {
        GrantedObject object;
        f = findGrantedObject(t.privilege.object, object);
        auto isUser = [this](const std::string& name) { return serverHasUser(name); };
        if (!f && t.action == Translation::Action::Grant) f = grantPrivileges(db_, object, user_, t.privilege, isUser);
        else if (!f) f = revokePrivileges(db_, object, user_, t.privilege, isUser);
    }
    if (!f && !t.ddlObjectType.empty()) {
        if (t.ddlDrops) {
            f = forgetObject(db_, t.ddlSchema, t.ddlTable, t.ddlObjectType);
        } else {
            // Tables, views, synonyms and procedures share one name space; a replaced object
            // keeps its number.
            if (t.ddlObjectType != "INDEX" && (objectId(db_, t.ddlSchema, t.ddlTable, "SYNONYM") ||
                                               objectId(db_, t.ddlSchema, t.ddlTable, "PROCEDURE") ||
                                               objectId(db_, t.ddlSchema, t.ddlTable, "FUNCTION")))
                f = {OCI7_NAME_IN_USE, "name " + t.ddlTable + " is used"};
            long long id = objectId(db_, t.ddlSchema, t.ddlTable, t.ddlObjectType);
            // The number comes through serverDb_, outside the transaction on db_, so the rollback
            // below does not give it back.
            if (!f && !id) f = allocateObjectId(serverDb_, id);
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
    // The namespace is written out because inside the class the plain name means this method.
    return oci7::refreshCatalog(db_, serverDb_, schemas_, t.catalogNames);
}

}  // namespace oci7
