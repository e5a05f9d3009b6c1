#include "server/session.h"

#include "server/catalog.h"
#include "server/result_set.h"
#include "server/server_errors.h"
#include "server/sql_functions.h"
#include "server/sqlite_util.h"
#include "server/storage_rules.h"

namespace ctlib {

Session::Session(std::shared_ptr<Server> server, Login login, long connectionId)
    : server_(std::move(server)), login_(std::move(login)), connectionId_(connectionId),
      processId_(server_->nextProcessId()) {}

Session::~Session() { close(); }

void Session::close() {
  if (db_ != nullptr) {
    // Closing ends the connection's work: what it left open rolls back.
    if (!sqlite3_get_autocommit(db_)) ctlib::execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  attached_.clear();
  trancount_ = 0;
}

bool Session::open(const std::string& database, ServerMessage& failure, int line) {
  std::string error;
  sqlite3* db = openDatabase(server_->databasePath(database), false, server_->lockTimeoutMs(), error);
  // A file that does not open, or opens as no database of this server, is reported as what it is.
  if (db == nullptr || !catalogReadable(db, "main", error)) {
    sqlite3_close_v2(db);
    failure = unreadable(database, error, line);
    return false;
  }
  if (database != "master") {
    Prepared attachMaster(db, "ATTACH DATABASE ? AS master");
    attachMaster.bind(1, server_->databasePath("master"));
    const bool attached = attachMaster.ok() && attachMaster.step() == SQLITE_DONE;
    if (!attached || !catalogReadable(db, "master", error)) {
      failure = attached ? unreadable("master", error, line) : attachFailure(db, "master", line);
      sqlite3_close_v2(db);
      return false;
    }
  }
  registerFunctions(db, this);
  close();
  db_ = db;
  database_ = database;
  if (database != "master") attached_.insert("master");
  ownersLoaded_ = false;
  typeCache_.clear();
  return true;
}

bool Session::start(std::vector<ServerMessage>& messages) {
  // A default database that is gone leaves the login in master; one whose file is broken fails it.
  const std::string database = server_->databaseExists(login_.defaultDatabase) ? login_.defaultDatabase : "master";
  ServerMessage failure;
  if (!open(database, failure, 1)) {
    messages.push_back(failure);
    return false;
  }
  messages.push_back(message(5701, 10, "Changed database context to '" + database + "'."));
  messages.push_back(message(5703, 10, "Changed language setting to 'us_english'."));
  return true;
}

ServerMessage Session::unreadable(const std::string& database, const std::string& reason, int line) const {
  ServerMessage m = unreadableDatabase(database, reason);
  m.server = server_->name();
  m.line = line;
  return m;
}

ServerMessage Session::attachFailure(sqlite3* db, const std::string& database, int line) const {
  const std::string text = sqlite3_errmsg(db);
  return isFileFailure(sqlite3_extended_errcode(db)) ? unreadable(database, text, line)
                                                     : message(50000, 16, boundedText(text), line);
}

ServerMessage Session::engineFailure(const std::string& verb, int line) {
  const int code = sqlite3_extended_errcode(db_);
  const std::string text = sqlite3_errmsg(db_);
  if (!isFileFailure(code)) {
    ServerMessage m = messageForSqliteError(code, text, verb);
    m.server = server_->name();
    m.line = line;
    return m;
  }
  // Name the database whose file fails, when one of those the statement reached can be told.
  std::string database = database_;
  std::string reason;
  if (catalogReadable(db_, "main", reason)) {
    for (const std::string& other : attached_) {
      if (!catalogReadable(db_, other, reason)) {
        database = other;
        break;
      }
    }
  }
  return unreadable(database, text, line);
}

ServerMessage Session::message(CS_INT number, CS_INT severity, const std::string& text, int line) const {
  ServerMessage m;
  m.number = number;
  m.severity = severity;
  m.state = 1;
  m.line = line;
  m.text = text;
  m.server = server_->name();
  return m;
}

bool Session::globalOverride(const std::string& name, long long& value) const {
  auto it = globalOverrides_.find(name);
  if (it == globalOverrides_.end()) return false;
  value = it->second;
  return true;
}

long Session::uidInCurrentDatabase() {
  Prepared query(db_, "SELECT uid FROM main.sysusers WHERE suid = ?");
  query.bind(1, static_cast<long long>(login_.suid));
  if (query.ok() && query.step() == SQLITE_ROW) return sqlite3_column_int64(query.get(), 0);
  return login_.suid == 1 ? 1 : 2;
}

std::string Session::userName() {
  Prepared query(db_, "SELECT name FROM main.sysusers WHERE suid = ?");
  query.bind(1, static_cast<long long>(login_.suid));
  if (query.ok() && query.step() == SQLITE_ROW) {
    return reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
  }
  return login_.suid == 1 ? "dbo" : "guest";
}

bool Session::isOwner(const std::string& name) {
  if (name == "dbo") return true;
  if (!ownersLoaded_) {
    owners_.clear();
    Prepared query(db_, "SELECT name FROM main.sysusers");
    while (query.ok() && query.step() == SQLITE_ROW) {
      owners_.insert(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
    }
    ownersLoaded_ = true;
  }
  return owners_.count(name) != 0;
}

bool Session::isDatabase(const std::string& name) { return name == database_ || server_->databaseExists(name); }

bool Session::translate(const StatementSource& source, Statement& out, CompileError& error) {
  TranslationContext context;
  context.currentDatabase = database_;
  context.isDatabase = [this](const std::string& n) { return isDatabase(n); };
  context.isOwner = [this](const std::string& n) { return isOwner(n); };
  return ctlib::translate(source, context, out, error);
}

bool Session::syntaxError(const Statement& statement, ServerMessage& m) {
  if (statement.kind != Statement::Kind::Sql || statement.refused) return false;
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v2(db_, statement.sql.c_str(), static_cast<int>(statement.sql.size()), &prepared, nullptr);
  sqlite3_finalize(prepared);
  if (rc == SQLITE_OK) return false;
  std::string text = sqlite3_errmsg(db_);
  if (!isSyntaxError(sqlite3_extended_errcode(db_), text)) return false;
  m = messageForSqliteError(sqlite3_extended_errcode(db_), text, "");
  m.server = server_->name();
  m.line = statement.line;
  return true;
}

bool Session::attach(const std::string& database, ServerMessage& failure, int line) {
  if (database == "main" || attached_.count(database) != 0) return true;
  if (!server_->databaseExists(database)) {
    failure = message(911, 11,
                      "Attempt to locate entry in sysdatabases for database '" + boundedName(database) +
                          "' by name failed - no entry found under that name. Make sure that name is entered "
                          "properly.",
                      line);
    return false;
  }
  Prepared statement(db_, "ATTACH DATABASE ? AS " + quoteIdentifier(database));
  statement.bind(1, server_->databasePath(database));
  if (!statement.ok() || statement.step() != SQLITE_DONE) {
    failure = attachFailure(db_, database, line);
    return false;
  }
  std::string reason;
  if (!catalogReadable(db_, database, reason)) {
    ctlib::execute(db_, "DETACH DATABASE " + quoteIdentifier(database));
    failure = unreadable(database, reason, line);
    return false;
  }
  attached_.insert(database);
  return true;
}

Outcome Session::failed(ServerMessage m) {
  Outcome o;
  o.kind = Outcome::Kind::Failed;
  lastError_ = m.number;
  o.messages.push_back(std::move(m));
  return o;
}

Outcome Session::execute(const Statement& s) {
  Outcome o;
  switch (s.kind) {
    case Statement::Kind::Empty: return o;
    case Statement::Kind::Use: return runUse(s);
    case Statement::Kind::Begin:
    case Statement::Kind::Commit:
    case Statement::Kind::Rollback: return runTransaction(s);
    case Statement::Kind::SetIsolation:
      isolation_ = s.number;
      o.kind = Outcome::Kind::Succeeded;
      return o;
    case Statement::Kind::SetOption:
      // Options other than textsize are accepted and have no effect here.
      if (s.argument == "textsize") textSize_ = s.number > 0 ? s.number : 32768;
      o.kind = Outcome::Kind::Succeeded;
      return o;
    case Statement::Kind::Exec:
      return failed(message(2812, 16,
                            "Stored procedure '" + boundedName(s.argument) +
                                "' not found. Specify owner.objectname or use sp_help to check whether the object "
                                "exists (sp_help may produce lots of output).",
                            s.line));
    case Statement::Kind::Sql: return runSql(s);
  }
  return o;
}

Outcome Session::runUse(const Statement& s) {
  if (trancount_ > 0) {
    return failed(message(226, 16, "USE command not allowed within multi-statement transaction.", s.line));
  }
  const std::string& name = s.argument;
  if (!server_->databaseExists(name)) {
    return failed(message(911, 11,
                          "Attempt to locate entry in sysdatabases for database '" + boundedName(name) +
                              "' by name failed - no entry found under that name. Make sure that name is entered "
                              "properly.",
                          s.line));
  }
  ServerMessage failure;
  if (!open(name, failure, s.line)) return failed(failure);
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  o.messages.push_back(message(5701, 10, "Changed database context to '" + name + "'.", s.line));
  lastError_ = 0;
  return o;
}

Outcome Session::runTransaction(const Statement& s) {
  std::string error;
  if (s.kind == Statement::Kind::Begin) {
    if (trancount_ == 0 && !ctlib::execute(db_, "BEGIN", &error)) return failed(message(50000, 16, error, s.line));
    ++trancount_;
  } else if (s.kind == Statement::Kind::Commit) {
    if (trancount_ == 0) {
      return failed(message(3902, 16, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                            s.line));
    }
    if (trancount_ == 1 && !ctlib::execute(db_, "COMMIT", &error)) return failed(engineFailure("commit", s.line));
    --trancount_;
  } else {
    if (trancount_ == 0) {
      return failed(message(3903, 16, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                            s.line));
    }
    if (!sqlite3_get_autocommit(db_)) ctlib::execute(db_, "ROLLBACK", &error);
    trancount_ = 0;
  }
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  lastError_ = 0;
  return o;
}

Outcome Session::runSql(const Statement& s) {
  if (s.droppedColumn.empty() || s.refused) return runStatement(s);
  // SQLite drops no column a trigger names: the table's storage rules go first and come back for
  // the columns it keeps, whether the drop worked or not.
  std::string error;
  releaseStorageRules(db_, s.tableSchema, s.table, error);
  Outcome o = runStatement(s);
  restoreStorageRules(db_, s.tableSchema, s.table, error);
  return o;
}

Outcome Session::runStatement(const Statement& s) {
  if (s.refused) return failed(message(s.refusalNumber, s.refusalSeverity, s.refusalText, s.line));
  for (const std::string& database : s.databases) {
    ServerMessage failure;
    if (!attach(database, failure, s.line)) return failed(failure);
  }
  sqlite3_stmt* raw = nullptr;
  std::string verb = lower(s.sql.substr(0, s.sql.find(' ')));
  auto sqliteFailure = [&]() {
    ServerMessage m = engineFailure(verb, s.line);
    if (trancount_ > 0 && sqlite3_get_autocommit(db_)) trancount_ = 0;  // the engine rolled back
    return failed(m);
  };
  if (sqlite3_prepare_v2(db_, s.sql.c_str(), static_cast<int>(s.sql.size()), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return sqliteFailure();
  }
  std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
  if (statement == nullptr) {
    Outcome o;
    o.kind = Outcome::Kind::Succeeded;
    return o;
  }
  if (sqlite3_column_count(statement.get()) > 0) {
    ServerMessage failure;
    std::unique_ptr<ResultSet> rows = ResultSet::start(*this, std::move(statement), s, failure);
    if (!rows) {
      failure.server = server_->name();
      failure.line = s.line;
      if (trancount_ > 0 && sqlite3_get_autocommit(db_)) trancount_ = 0;
      return failed(failure);
    }
    Outcome o;
    o.kind = Outcome::Kind::Rows;
    o.rows = std::move(rows);
    lastError_ = 0;
    return o;
  }
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return sqliteFailure();
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  o.count = s.dml ? static_cast<CS_INT>(sqlite3_changes(db_)) : -1;
  lastRowCount_ = s.dml ? o.count : 0;
  lastError_ = 0;
  if (s.ddl) {
    std::string error;
    typeCache_.clear();
    const std::string schema = s.tableSchema.empty() ? "main" : s.tableSchema;
    if (schema == "temp") {
      ctlib::execute(db_,
                     "CREATE TABLE IF NOT EXISTS temp.ctlib_columns (tbl TEXT NOT NULL, col TEXT NOT NULL, "
                     "type TEXT NOT NULL, length INTEGER NOT NULL, prec INTEGER NOT NULL, scale INTEGER NOT NULL, "
                     "PRIMARY KEY (tbl, col))");
    }
    if (!s.columns.empty() && !s.table.empty()) {
      recordColumns(db_, schema, s.table, s.columns, error);
      if (!applyStorageRules(db_, schema, s.table, s.columns, verb == "alter", error)) {
        ServerMessage m = messageForSqliteError(sqlite3_extended_errcode(db_), error, verb);
        m.server = server_->name();
        m.line = s.line;
        return failed(m);
      }
    }
    refreshCatalog(db_, "main", uidInCurrentDatabase(), error);
    if (schema != "main" && schema != "temp") refreshCatalog(db_, schema, 1, error);
  }
  return o;
}

bool Session::declaredType(const char* schema, const char* table, const char* column, TypeDecl& type,
                           bool& nullable) {
  std::string key = std::string(schema) + '\x1f' + table + '\x1f' + column;
  auto it = typeCache_.find(key);
  if (it == typeCache_.end()) {
    CachedType entry{false, TypeDecl(), true};
    entry.found = ctlib::declaredType(db_, schema, table, column, entry.type);
    int notNull = 0;
    if (sqlite3_table_column_metadata(db_, schema, table, column, nullptr, nullptr, &notNull, nullptr, nullptr) ==
        SQLITE_OK) {
      entry.nullable = notNull == 0;
    }
    it = typeCache_.emplace(key, entry).first;
  }
  type = it->second.type;
  nullable = it->second.nullable;
  return it->second.found;
}

}  // namespace ctlib
