/*
 * Carries one client connection over a single SQLite handle, with the current database as main and
 * further databases attached under their own names when a statement reaches them. Text is
 * translated to a Statement, execute chooses the path for its kind, and runStatement compiles,
 * binds and steps the SQL, giving back either a live ResultSet or a row count. A successful open
 * has to come first, since the other paths work on db_. Cached translations and column types hold
 * only for the schema they were read from, so a change of database or DDL clears them. Errors pass
 * through failed, or set lastError_ beside it, and trancount_ counts nested BEGINs over the one
 * transaction SQLite has.
 */
#include "server/session.h"

#include "server/catalog.h"
#include "server/cursor.h"
#include "server/privileges.h"
#include "server/procedure.h"
#include "server/procedure_call.h"
#include "server/result_set.h"
#include "server/row_locks.h"
#include "server/server_errors.h"
#include "server/sql_functions.h"
#include "server/sqlite_util.h"
#include "server/storage_rules.h"

namespace ctlib {

// The process id is asked of server_, because the parameter is empty once moved from. This needs
// server_ to be declared before processId_ in the class, as members are initialised in order of
// declaration.
Session::Session(std::shared_ptr<Server> server, Login login, long connectionId)
    : server_(std::move(server)), login_(std::move(login)), connectionId_(connectionId),
      processId_(server_->nextProcessId()) {}

Session::~Session() {
  // Cursors left open go with the connection, and with them their locks.
  cursors_.clear();
  // Locks are released under this object's address, which a later session could be given again, so
  // the release must happen before the object is gone.
  RowLocks::instance().release(this);
  close();
}

// Safe to repeat: a second call finds db_ null and only clears empty state. The destructor uses
// it, and so does open when it swaps one connection for another.
void Session::close() {
  // Cached statements are finalized before the handle closes, because SQLite keeps a closed
  // connection alive for as long as a statement on it remains.
  statements_.clear();
  if (db_ != nullptr) {
    // Closing ends the connection's work: what it left open rolls back.
    if (!sqlite3_get_autocommit(db_)) ctlib::execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  attached_.clear();
  trancount_ = 0;
}

// The new connection is built and checked in a local handle, and the old one is closed only after
// the last check. A failed USE therefore returns false with the session still on its former
// database, its transaction count and attached databases unchanged.
bool Session::open(const std::string& database, ServerMessage& failure, int line) {
  std::string error;
  sqlite3* db = openDatabase(server_->databasePath(database), false, server_->lockTimeoutMs(), error);
  // Closed however the open ends, also when it runs out of memory, unless the session keeps it.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close_v2);
  // A file that does not open, or opens as no database of this server, is reported as what it is.
  if (db == nullptr || !catalogReadable(db, "main", error)) {
    failure = unreadable(database, error, line);
    return false;
  }
  if (database != "master") {
    // When master is not the current database it is attached at once under its own name, so SQL
    // can name it without a later attach. The path is bound as a parameter and needs no quoting.
    Prepared attachMaster(db, "ATTACH DATABASE ? AS master");
    attachMaster.bind(1, server_->databasePath("master"));
    const bool attached = attachMaster.ok() && attachMaster.step() == SQLITE_DONE;
    // A failed ATTACH has its reason in the handle's error state, which attachFailure reads; a
    // failed catalog check has its reason in error instead.
    if (!attached || !catalogReadable(db, "master", error)) {
      failure = attached ? unreadable("master", error, line) : attachFailure(db, "master", line);
      return false;
    }
  }
  registerFunctions(db, this);
  registerRowLockFunctions(db, this, server_->lockTimeoutMs());
  // This must come before db_ is assigned, or it would close the new connection. It also empties
  // attached_, which is why master is entered there only afterwards.
  close();
  db_ = owned.release();
  database_ = database;
  if (database != "master") attached_.insert("master");
  // Owners, column types and translations were read from the previous main database, and the same
  // names can mean other things in this one.
  ownersLoaded_ = false;
  forgetTypes();
  translations_.clear();
  return true;
}

// Gives the session its first connection. On failure messages receives just the error, without the
// two notices that follow a successful open.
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

// Takes the handle as a parameter because during open the failing connection is not yet db_. It
// must be called before another SQLite call on that handle replaces the error.
ServerMessage Session::attachFailure(sqlite3* db, const std::string& database, int line) const {
  const std::string text = sqlite3_errmsg(db);
  return isFileFailure(sqlite3_extended_errcode(db)) ? unreadable(database, text, line)
                                                     : message(50000, 16, boundedText(text), line);
}

// Code and text are copied first: the catalog checks below run queries on the same connection and
// would overwrite them.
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
  // If main is unreadable the loop is skipped and the current database is named. Otherwise the
  // first attached database that fails the check is named, and when all of them pass, the name
  // falls back to the current database. The reason reported stays the original error text, not the
  // check's.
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

// On false, value is left as the caller set it.
bool Session::globalOverride(const std::string& name, long long& value) const {
  auto it = globalOverrides_.find(name);
  if (it == globalOverrides_.end()) return false;
  value = it->second;
  return true;
}

// A login without a row in sysusers still gets a name: dbo for suid 1, guest for others.
std::string Session::userName() {
  Prepared query(db_, "SELECT name FROM main.sysusers WHERE suid = ?");
  query.bind(1, static_cast<long long>(login_.suid));
  if (query.ok() && query.step() == SQLITE_ROW) {
    return reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
  }
  return login_.suid == 1 ? "dbo" : "guest";
}

// The names are read from sysusers on the first question and then answered from memory; open
// resets the flag so that the next database is read afresh. The name dbo needs no lookup.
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

bool Session::translate(const StatementSource& source, Statement& out, CompileError& error,
                        const Variables* variables) {
  // A procedure's statements name its variables: those are not kept.
  if (variables == nullptr && translations_.find(source, database_, out)) return true;
  TranslationContext context;
  if (variables != nullptr) {
    context.variables = variables->names;
    context.variableTypes = variables->types;
  }
  // The current database is part of the context and of the cache key, since one text can translate
  // differently from one database to another. The callbacks below query this session's connection,
  // so translating needs an open database.
  context.currentDatabase = database_;
  context.serverName = server_->name();
  context.isDatabase = [this](const std::string& n) { return isDatabase(n); };
  context.isOwner = [this](const std::string& n) { return isOwner(n); };
  context.columnType = [this](const std::string& schema, const std::string& table, const std::string& column,
                              TypeDecl& type) {
    bool nullable = true;
    return declaredType(schema.c_str(), table.c_str(), column.c_str(), type, nullable);
  };
  if (!ctlib::translate(source, context, out, error)) return false;
  // Failed translations are not remembered, so the same wrong text is translated again and reports
  // its error again.
  if (variables == nullptr) translations_.remember(source, database_, out);
  return true;
}

// Compiles the statement without running it. Other compile errors, such as a missing table, return
// false here and are left for the run to report; a refused statement also returns false, as it
// brings its own message when run.
bool Session::syntaxError(const Statement& statement, ServerMessage& m) {
  if (statement.kind != Statement::Kind::Sql || statement.refused) return false;
  int rc = SQLITE_OK;
  // Kept for the run that follows.
  StatementHandle prepared = prepare(statement.sql, rc);
  prepared.reset();
  if (rc == SQLITE_OK) return false;
  std::string text = sqlite3_errmsg(db_);
  if (!isSyntaxError(sqlite3_extended_errcode(db_), text)) return false;
  m = messageForSqliteError(sqlite3_extended_errcode(db_), text, "");
  m.server = server_->name();
  m.line = statement.line;
  return true;
}

// Makes the database usable as a schema of the same name. Its name enters attached_ only after
// both the ATTACH and the catalog check succeed, so a failed attempt is tried again in full the
// next time.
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
    // Without the detach the name would stay taken in SQLite while attached_ lacks it, and the
    // next ATTACH under that name would fail for that reason.
    ctlib::execute(db_, "DETACH DATABASE " + quoteIdentifier(database));
    failure = unreadable(database, reason, line);
    return false;
  }
  attached_.insert(database);
  return true;
}

// The current database's file is already open as main, so its own name maps there instead of
// attaching the file a second time. Other databases use their name as the schema.
bool Session::schemaFor(const std::string& database, std::string& schema, ServerMessage& failure) {
  if (database == database_) {
    schema = "main";
    return true;
  }
  schema = database;
  return attach(database, failure, 1);
}

Outcome Session::failed(ServerMessage m) {
  Outcome o;
  o.kind = Outcome::Kind::Failed;
  // The number is read before m is moved into the outcome. Paths that get a finished Outcome from
  // elsewhere set lastError_ themselves.
  lastError_ = m.number;
  o.messages.push_back(std::move(m));
  return o;
}

// An empty statement returns a default Outcome and leaves lastError_ as it was. Sql splits once
// more: with a cursor name in currentOf it changes that cursor's current row, otherwise it runs as
// plain SQL.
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
    // A textsize of 0 or below sets 32768, while 100 sets 100.
    case Statement::Kind::SetOption:
      // Options other than textsize are accepted and have no effect here.
      if (s.argument == "textsize") textSize_ = s.number > 0 ? s.number : 32768;
      o.kind = Outcome::Kind::Succeeded;
      return o;
    // No lookup is made here: an Exec that arrives gets 2812 whatever its name.
    case Statement::Kind::Exec:
      return failed(message(2812, 16,
                            "Stored procedure '" + boundedName(s.argument) +
                                "' not found. Specify owner.objectname or use sp_help to check whether the object "
                                "exists (sp_help may produce lots of output).",
                            s.line));
    case Statement::Kind::Grant: {
      for (const std::string& database : s.databases) {
        ServerMessage failure;
        if (!attach(database, failure, s.line)) return failed(failure);
      }
      Outcome granted = runPrivilege(*this, s);
      // runPrivilege builds its own outcome without going through failed, so the error number is
      // copied from its first message.
      if (granted.kind == Outcome::Kind::Failed && !granted.messages.empty()) lastError_ = granted.messages[0].number;
      return granted;
    }
    case Statement::Kind::CreateProcedure: return createProcedure(s);
    case Statement::Kind::DropProcedure: return dropProcedure(s);
    case Statement::Kind::Sql: return s.currentOf.empty() ? runSql(s) : runPositioned(s);
  }
  return o;
}

// Skips the dispatch of execute and the storage rule handling of runSql: the kind, currentOf and
// droppedColumn of the statement are not looked at.
Outcome Session::run(const Statement& s, const NamedValues& named) { return runStatement(s, named); }

// SQLite gives null for a schema it does not know, and that becomes an empty string.
std::string Session::schemaFile(const std::string& schema) const {
  const char* file = sqlite3_db_filename(db_, schema.c_str());
  return file != nullptr ? file : std::string();
}

Outcome Session::runUse(const Statement& s) {
  // Changing database replaces the connection, and closing the old one would roll back the open
  // transaction, so USE is refused while one is active.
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

// Only the outermost pair reaches SQLite. BEGIN, BEGIN, COMMIT, COMMIT takes trancount_ through 1,
// 2, 1, 0, with SQLite seeing the first BEGIN and the last COMMIT. A ROLLBACK ends the whole
// transaction from whatever depth it is given at.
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
    // If COMMIT fails, trancount_ stays at 1, so the client can still commit again or roll back,
    // for instance after another connection held a lock.
    if (trancount_ == 1 && !ctlib::execute(db_, "COMMIT", &error)) return failed(engineFailure("commit", s.line));
    --trancount_;
  } else {
    if (trancount_ == 0) {
      return failed(message(3903, 16, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                            s.line));
    }
    // SQLite may have ended the transaction by itself after an error; a ROLLBACK would then only
    // fail, so autocommit is asked first.
    if (!sqlite3_get_autocommit(db_)) ctlib::execute(db_, "ROLLBACK", &error);
    trancount_ = 0;
    // The rollback can undo table changes, so types cached since BEGIN may describe columns that
    // no longer exist.
    forgetTypes();
  }
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  lastError_ = 0;
  return o;
}

Outcome Session::runSql(const Statement& s) {
  // A refused statement changes nothing, so its table's rules are left in place and runStatement
  // only reports the refusal.
  if (s.droppedColumn.empty() || s.refused) return runStatement(s, NamedValues());
  // SQLite drops no column a trigger names: the table's storage rules go first and come back for
  // the columns it keeps, whether the drop worked or not.
  std::string error;
  releaseStorageRules(db_, s.tableSchema, s.table, error);
  Outcome o = runStatement(s, NamedValues());
  restoreStorageRules(db_, s.tableSchema, s.table, error);
  return o;
}

Outcome Session::runStatement(const Statement& s, const NamedValues& named) {
  if (s.refused) return failed(message(s.refusalNumber, s.refusalSeverity, s.refusalText, s.line));
  // SQLite resolves schema names while compiling, so the databases a statement names must be
  // attached before prepare is called.
  for (const std::string& database : s.databases) {
    ServerMessage failure;
    if (!attach(database, failure, s.line)) return failed(failure);
  }
  if (s.ddl) {
    ServerMessage failure;
    if (!beforeDdl(s, failure)) return failed(failure);
  }
  // The verb is the lower-cased text up to the first space, "create" for "CREATE TABLE t"; with no
  // space the whole text is taken. It chooses the wording of error messages and the steps of
  // afterDdl.
  std::string verb = lower(s.sql.substr(0, s.sql.find(' ')));
  // Some errors, such as a full disk, make SQLite roll back the transaction itself. Autocommit is
  // then on while trancount_ is still positive, and the count must drop to 0 or a later COMMIT
  // would be sent with no transaction open.
  auto sqliteFailure = [&]() {
    ServerMessage m = engineFailure(verb, s.line);
    if (trancount_ > 0 && sqlite3_get_autocommit(db_)) {  // the engine rolled back
      trancount_ = 0;
      forgetTypes();
    }
    return failed(m);
  };
  int rc = SQLITE_OK;
  StatementHandle statement = prepare(s.sql, rc);
  if (rc != SQLITE_OK) return sqliteFailure();
  // SQLite returns no statement and no error for text that holds only blanks or comments; that
  // counts as success.
  if (statement == nullptr) {
    Outcome o;
    o.kind = Outcome::Kind::Succeeded;
    return o;
  }
  std::vector<SqlValue> entered;
  // Values converted for their columns are used if there are some, otherwise the statement's own
  // without a copy. When enterValues returns false, whatever it left in entered is ignored.
  const std::vector<SqlValue>& values = enterValues(s, entered) ? entered : s.values;
  // Binding is a lambda because it may run twice, the second time on the variant with rowids.
  // Parameters count from 1, so values[0] goes to parameter 1.
  auto bindAll = [&](sqlite3_stmt* st) {
    for (size_t k = 0; k < values.size(); ++k) bindValue(st, static_cast<int>(k + 1), values[k]);
    if (!named.empty()) bindNamed(st, named);
  };
  bindAll(statement.get());
  // A statement with result columns is not run to its end here: the ResultSet takes it over and
  // the caller reads its rows later.
  if (sqlite3_column_count(statement.get()) > 0) {
    ServerMessage failure;
    ResultSet::Options options;
    // Text and image values of one table's rows have text pointers: their rows carry rowids.
    if (!s.rowidSql.empty() && selectsTextOrImage(statement.get())) {
      // If this variant does not compile, the first statement, already bound, is used and no
      // column is marked as hidden.
      StatementHandle withRowids = prepare(s.rowidSql, rc);
      if (rc == SQLITE_OK && withRowids) {
        statement = std::move(withRowids);
        bindAll(statement.get());
        options.hidden = 1;
      }
    }
    std::unique_ptr<ResultSet> rows = ResultSet::start(*this, std::move(statement), s, failure, options);
    if (!rows) {
      failure.server = server_->name();
      failure.line = s.line;
      // This failure arrives through the ResultSet and not through sqliteFailure, so the check for
      // a transaction SQLite has ended is repeated.
      if (trancount_ > 0 && sqlite3_get_autocommit(db_)) {
        trancount_ = 0;
        forgetTypes();
      }
      return failed(failure);
    }
    Outcome o;
    o.kind = Outcome::Kind::Rows;
    o.rows = std::move(rows);
    lastError_ = 0;
    return o;
  }
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return sqliteFailure();
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  // sqlite3_changes keeps the figure of the last INSERT, UPDATE or DELETE, so it is asked only
  // after such a statement. An UPDATE of 3 rows gives count 3 and lastRowCount_ 3; a CREATE TABLE
  // gives -1 and 0.
  o.count = s.dml ? static_cast<CS_INT>(sqlite3_changes(db_)) : -1;
  lastRowCount_ = s.dml ? o.count : 0;
  lastError_ = 0;
  if (s.ddl) {
    ServerMessage failure;
    if (!afterDdl(s, verb, failure)) return failed(failure);
  }
  return o;
}

// SQLite has no notion of a clustered index and would accept a second one, so the limit is
// enforced before the SQL runs.
bool Session::beforeDdl(const Statement& s, ServerMessage& failure) {
  if (s.createsIndex && s.index.clustered && hasClusteredIndex(db_, s.tableSchema, s.table)) {
    failure = message(1902, 16, "Cannot create more than one clustered index on table '" + boundedName(s.table) + "'.",
                      s.line);
    return false;
  }
  return true;
}

// Brings the recorded columns, rules and catalog in line with DDL that has just run. The order
// matters: columns and rules come first, then the catalog refresh, and after it the index and the
// view's text, which is stored under the object id looked up in the catalog.
bool Session::afterDdl(const Statement& s, const std::string& verb, ServerMessage& failure) {
  std::string error;
  // Names may now stand for other columns or types, and translations were made with the old types.
  typeCache_.clear();
  valueTypes_.clear();
  translations_.clear();
  const std::string schema = s.tableSchema.empty() ? "main" : s.tableSchema;
  // Helpers leave their text in error, while the code is read from the connection, so this has to
  // be called right after the one that failed.
  auto engineError = [&]() {
    failure = messageForSqliteError(sqlite3_extended_errcode(db_), error, verb);
    failure.server = server_->name();
    failure.line = s.line;
    return false;
  };
  // A session's own tables (#t) have the declared types and storage rules, and no catalog.
  const bool temporary = schema == "temp";
  // The table for temporary columns is made on first need and lives in the temp schema, so it
  // disappears with the connection.
  if (temporary) {
    ctlib::execute(db_,
                   "CREATE TABLE IF NOT EXISTS temp.ctlib_columns (tbl TEXT NOT NULL, col TEXT NOT NULL, "
                   "type TEXT NOT NULL, length INTEGER NOT NULL, prec INTEGER NOT NULL, scale INTEGER NOT NULL, "
                   "PRIMARY KEY (tbl, col))");
  }
  if (!s.columns.empty() && !s.table.empty()) {
    recordColumns(db_, schema, s.table, s.columns, error);
    // Row lock rules are added only on create, and not for temporary tables, which no other
    // session can see.
    const bool rulesApplied =
        applyStorageRules(db_, schema, s.table, s.columns, verb == "alter", error) &&
        (verb != "create" || temporary || applyRowLockRules(db_, schema, databaseOf(schema), s.table, error));
    if (!rulesApplied) return engineError();
  }
  if (temporary) return true;
  // A CREATE that carries text but no column list is taken to be a view.
  const bool createsView = verb == "create" && s.columns.empty() && !s.text.empty();
  if (createsView && !recordViewColumns(s, schema, error)) return engineError();
  // Without a named owner the object belongs to the login's user in that schema, whose id can
  // differ from the one in main.
  const long owner = s.owner.empty() ? userIdIn(schema) : userId(db_, schema, s.owner);
  if (!refreshCatalog(db_, schema, owner, error)) return engineError();
  if (schema != "main") refreshCatalog(db_, "main", userIdIn("main"), error);
  if (s.createsIndex && !recordIndex(db_, schema, s.table, s.index, error)) return engineError();
  if (createsView && !recordText(db_, schema, objectId(db_, schema, s.table), 0, s.text, error)) return engineError();
  return true;
}

// Works in three passes: declared types and hints first, then a read of the view's rows to note
// kinds and lengths, then a type for each column still unknown.
bool Session::recordViewColumns(const Statement& s, const std::string& schema, std::string& error) {
  // What each column of the view is: a table's column keeps its declared type, an expression
  // the type the statement gave it, or else the type its values show.
  Prepared view(db_, "SELECT * FROM " + quoteIdentifier(schema) + "." + quoteIdentifier(s.table));
  if (!view.ok()) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_stmt* st = view.get();
  const int count = sqlite3_column_count(st);
  std::vector<ColumnDecl> columns(static_cast<size_t>(count));
  std::vector<bool> known(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    ColumnDecl& c = columns[static_cast<size_t>(i)];
    c.name = sqlite3_column_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    bool nullable = true;
    if (origin != nullptr) {
      known[static_cast<size_t>(i)] = declaredType(sqlite3_column_database_name(st, i), sqlite3_column_table_name(st, i),
                                                   origin, c.type, nullable);
    }
    // A hint is used only if the hints are valid, reach this column and carry a type, and it never
    // replaces a declared type.
    if (!known[static_cast<size_t>(i)] && s.hintsValid && static_cast<size_t>(i) < s.hints.size() &&
        s.hints[static_cast<size_t>(i)].typed) {
      c.type = s.hints[static_cast<size_t>(i)].type;
      known[static_cast<size_t>(i)] = true;
    }
  }
  // Lengths start at 1, so a column with only nulls or empty strings becomes varchar(1) and not a
  // type of length 0.
  std::vector<size_t> longest(static_cast<size_t>(count), 1);
  std::vector<int> kinds(static_cast<size_t>(count), SQLITE_NULL);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) {
      // The type is read before the length, because sqlite3_column_bytes can convert a number to
      // text, after which the type is undefined.
      const int kind = sqlite3_column_type(st, i);
      if (kind == SQLITE_NULL) continue;
      int& seen = kinds[static_cast<size_t>(i)];
      // Nulls are skipped and a mix of kinds settles on text for good. The values 1, null, 2.5 go
      // from integer to text, and with a longest value of 3 bytes the column becomes varchar(3).
      seen = seen == SQLITE_NULL ? kind : (seen == kind ? seen : SQLITE_TEXT);
      longest[static_cast<size_t>(i)] =
          std::max(longest[static_cast<size_t>(i)], static_cast<size_t>(sqlite3_column_bytes(st, i)));
    }
  }
  for (int i = 0; i < count; ++i) {
    if (known[static_cast<size_t>(i)]) continue;
    // Lengths are capped, so a longest value of 20000 bytes is recorded as 16384.
    const size_t n = std::min<size_t>(longest[static_cast<size_t>(i)], 16384);
    switch (kinds[static_cast<size_t>(i)]) {
      case SQLITE_INTEGER: canonicalType("int", -1, -1, columns[static_cast<size_t>(i)].type); break;
      case SQLITE_FLOAT: canonicalType("float", -1, -1, columns[static_cast<size_t>(i)].type); break;
      case SQLITE_BLOB: canonicalType("varbinary", static_cast<int>(n), -1, columns[static_cast<size_t>(i)].type); break;
      default: canonicalType("varchar", static_cast<int>(n), -1, columns[static_cast<size_t>(i)].type); break;
    }
  }
  return recordColumns(db_, schema, s.table, columns, error);
}

// Falls back in the same way as userName when the login has no row: 1 for suid 1, otherwise 2.
long Session::userIdIn(const std::string& schema) {
  Prepared query(db_, "SELECT uid FROM " + quoteIdentifier(schema) + ".sysusers WHERE suid = ?");
  query.bind(1, static_cast<long long>(login_.suid));
  if (query.ok() && query.step() == SQLITE_ROW) return sqlite3_column_int64(query.get(), 0);
  return login_.suid == 1 ? 1 : 2;
}

// Only columns taken directly from a table have an origin name; an expression over a text column
// does not count.
bool Session::selectsTextOrImage(sqlite3_stmt* statement) {
  const int count = sqlite3_column_count(statement);
  for (int i = 0; i < count; ++i) {
    const char* origin = sqlite3_column_origin_name(statement, i);
    TypeDecl type;
    bool nullable = true;
    if (origin != nullptr &&
        declaredType(sqlite3_column_database_name(statement, i), sqlite3_column_table_name(statement, i), origin, type,
                     nullable) &&
        (type.name == "text" || type.name == "image")) {
      return true;
    }
  }
  return false;
}

// Fits the statement's values to the declared types of the columns they go to. False means the
// caller should bind s.values as they are, either because no value was converted or because the
// types could not be confirmed as current.
bool Session::enterValues(const Statement& s, std::vector<SqlValue>& entered) {
  if (s.valueColumns.empty() || s.target.empty()) return false;
  // The conditional produces a temporary string in both cases, and the reference keeps it alive
  // until the function returns.
  const std::string& schema = s.targetSchema.empty() ? std::string("main") : s.targetSchema;
  if (!typesCurrent(schema)) return false;
  // Types are cached by SQL text, one for each value column, so a repeated INSERT skips the
  // lookups. An empty type name marks a value to leave alone.
  auto known = valueTypes_.find(s.sql);
  if (known == valueTypes_.end()) {
    std::vector<TypeDecl> types(s.valueColumns.size());
    for (size_t k = 0; k < s.valueColumns.size(); ++k) {
      bool nullable = true;
      if (!s.valueColumns[k].empty() &&
          !declaredType(schema.c_str(), s.target.c_str(), s.valueColumns[k].c_str(), types[k], nullable)) {
        // A failed lookup may have written part of the type, so it is reset to make sure the name
        // is empty.
        types[k] = TypeDecl();
      }
    }
    known = valueTypes_.emplace(s.sql, std::move(types)).first;
  }
  const std::vector<TypeDecl>& types = known->second;
  bool applied = false;
  for (size_t k = 0; k < types.size() && k < s.values.size(); ++k) {
    if (types[k].name.empty()) continue;
    // Until one conversion succeeds the values are copied afresh, which discards anything a call
    // returning false may have changed.
    if (!applied) entered = s.values;
    // The call stands to the left of the || on purpose: the other way round, the first converted
    // value would stop the remaining ones from being converted.
    applied = enterValue(types[k], entered[k]) || applied;
  }
  return applied;
}

// Confirms that cached types still match the schema. The data version is a cheap first test, and
// the schema version is read only if it moved. With schema 3 and data 7 stored, data 8 and schema
// 3 keeps the caches and stores 8, while schema 4 clears them.
bool Session::typesCurrent(const std::string& schema) {
  const int state = sqlite3_txn_state(db_, schema.c_str());
  // Outside a transaction another connection could alter the table between this check and the use
  // of the types, so nothing is confirmed then.
  if (state != SQLITE_TXN_READ && state != SQLITE_TXN_WRITE) return false;
  unsigned data = 0;
  if (sqlite3_file_control(db_, schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &data) != SQLITE_OK) return false;
  auto known = typeVersions_.find(schema);
  if (known != typeVersions_.end() && known->second.data == data) return true;
  int rc = SQLITE_OK;
  StatementHandle version = prepare("PRAGMA " + quoteIdentifier(schema) + ".schema_version", rc);
  if (rc != SQLITE_OK || !version || sqlite3_step(version.get()) != SQLITE_ROW) return false;
  const int current = sqlite3_column_int(version.get(), 0);
  if (known == typeVersions_.end() || known->second.schema != current) {
    // The caches are not split by schema, so entries of other databases go too and are read again
    // when needed.
    typeCache_.clear();
    valueTypes_.clear();
  }
  typeVersions_[schema] = TypeVersion{current, data};
  return true;
}

// The versions go with the types, so the next typesCurrent reads the schema version again instead
// of trusting a matching data version.
void Session::forgetTypes() {
  typeCache_.clear();
  valueTypes_.clear();
  typeVersions_.clear();
}

bool Session::declaredType(const char* schema, const char* table, const char* column, TypeDecl& type,
                           bool& nullable) {
  // The separator keeps names apart: table "ab" with column "c" and table "a" with column "bc" get
  // different keys. The three pointers must not be null.
  std::string key = std::string(schema) + '\x1f' + table + '\x1f' + column;
  auto it = typeCache_.find(key);
  if (it == typeCache_.end()) {
    CachedType entry{false, TypeDecl(), true};
    // A column that is not found is cached as well, with found false. Its nullable stays true
    // unless SQLite's metadata says NOT NULL.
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

namespace ctlib {

namespace {

// The one statement of a text; false (with the compile error) for none or several.
bool singleStatement(Session& session, const std::string& text, Statement& out, CompileError& error) {
  std::vector<StatementSource> sources;
  if (!splitBatch(text, sources, error)) return false;
  if (sources.size() != 1) {
    // Starting from a fresh CompileError keeps its default number and severity. With several
    // statements the line given is where the second one starts.
    error = CompileError();
    error.text = sources.empty() ? "Incorrect syntax near ''." : "Incorrect syntax near ';'.";
    error.line = sources.empty() ? 1 : sources[1].line;
    return false;
  }
  return session.translate(sources[0], out, error);
}

}  // namespace

// Checks the name and the SELECT and keeps them as a Cursor; rows are not read until openCursor.
Outcome Session::declareCursor(const std::string& name, const std::string& text, CS_INT option) {
  if (cursors_.count(name) != 0) {
    return failed(message(560, 16, "There is already a cursor named '" + boundedName(name) + "' on this connection."));
  }
  Statement select;
  CompileError error;
  if (!singleStatement(*this, text, select, error)) return failed(message(error.number, error.severity, error.text, error.line));
  if (select.kind != Statement::Kind::Sql || lower(select.sql.substr(0, 6)) != "select" || select.refused) {
    if (select.refused) return failed(message(select.refusalNumber, select.refusalSeverity, select.refusalText, select.line));
    return failed(message(102, 15, "Incorrect syntax: a cursor is declared on a SELECT.", select.line));
  }
  // The SELECT compiles now, as the server compiles a cursor when it is declared.
  int rc = SQLITE_OK;
  StatementHandle compiled = prepare(select.sql, rc);
  compiled.reset();
  if (rc != SQLITE_OK) return failed(engineFailure("select", select.line));
  // Read-only wins when the option and the statement's own clause disagree: CS_FOR_UPDATE with a
  // forClause of 2 gives readOnly true and forUpdate false. With neither given, both are false.
  const bool readOnly = option == CS_READ_ONLY || select.forClause == 2;
  const bool forUpdate = !readOnly && (option == CS_FOR_UPDATE || select.forClause == 1);
  cursors_[name] = std::make_unique<Cursor>(*this, name, std::move(select), forUpdate, readOnly);
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  return o;
}

// The pointer stays owned by cursors_ and is valid until the cursor is deallocated or the session
// ends; an unknown name gives null.
Cursor* Session::cursor(const std::string& name) {
  auto it = cursors_.find(name);
  return it == cursors_.end() ? nullptr : it->second.get();
}

Outcome Session::openCursor(const std::string& name) {
  Cursor* c = cursor(name);
  if (c == nullptr) return failed(message(557, 16, "The cursor '" + boundedName(name) + "' could not be found."));
  Outcome o = c->open();
  // The cursor makes its own outcome, so its error number is copied to lastError_ here.
  if (o.kind == Outcome::Kind::Failed && !o.messages.empty()) lastError_ = o.messages.front().number;
  return o;
}

Outcome Session::closeCursor(const std::string& name, bool deallocate) {
  auto it = cursors_.find(name);
  if (it == cursors_.end()) {
    return failed(message(557, 16, "The cursor '" + boundedName(name) + "' could not be found."));
  }
  // Closing a cursor that is not open is error 559, but deallocating one is allowed.
  if (!it->second->isOpen() && !deallocate) {
    return failed(message(559, 16, "Attempt to use a cursor '" + boundedName(name) + "' which is not open."));
  }
  it->second->close();
  if (deallocate) cursors_.erase(it);
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  return o;
}

// Turns a change sent apart from its cursor into a statement with currentOf set, then follows the
// same path as WHERE CURRENT OF in a batch. For a delete the SQL is built from the table name and
// text is ignored.
Outcome Session::changeCurrentRow(const std::string& cursorName, const std::string& table, const std::string& text,
                                  bool remove) {
  Statement change;
  CompileError error;
  const std::string sql = remove ? "delete from " + table : text;
  if (!singleStatement(*this, sql, change, error)) return failed(message(error.number, error.severity, error.text, error.line));
  const bool isChange = change.kind == Statement::Kind::Sql && !change.refused && !change.target.empty() &&
                        lower(change.sql.substr(0, 6)) == (remove ? "delete" : "update");
  // A delete's SQL comes from the table name alone, so a cursor clause in it means the name
  // carried more than a table, and it is rejected.
  if (!isChange || (remove && !change.currentOf.empty())) {
    if (change.refused) return failed(message(change.refusalNumber, change.refusalSeverity, change.refusalText, change.line));
    return failed(message(102, 15, "Incorrect syntax: the cursor's change is one UPDATE of its table.", change.line));
  }
  // The table named with the change is the one its text updates.
  const std::string named = table.substr(table.rfind('.') == std::string::npos ? 0 : table.rfind('.') + 1);
  // Only the part after the last dot is compared, without regard to case, so "pubs.dbo.Titles"
  // matches the target "titles".
  if (lower(named) != lower(change.target)) {
    return failed(message(563, 16, "Table '" + boundedName(table) + "' is not the table the cursor's change updates.", change.line));
  }
  // Replaces a cursor the UPDATE text may name itself: the cursor given by the caller decides.
  change.currentOf = cursorName;
  return runPositioned(change);
}

Outcome Session::runPositioned(const Statement& s) {
  Cursor* c = cursor(s.currentOf);
  if (c == nullptr) return failed(message(557, 16, "The cursor '" + boundedName(s.currentOf) + "' could not be found.", s.line));
  Outcome o = c->changeCurrentRow(s.target, s, lower(s.sql.substr(0, 6)) == "delete");
  if (o.kind == Outcome::Kind::Failed && !o.messages.empty()) lastError_ = o.messages.front().number;
  return o;
}

}  // namespace ctlib

namespace ctlib {

// The text is parsed and its body checked before anything is recorded, so a procedure with errors
// leaves no trace in the catalog.
Outcome Session::createProcedure(const Statement& s) {
  Procedure procedure;
  CompileError error;
  if (!parseProcedure(s.text, procedure, error) || !checkProcedureBody(*this, procedure, error)) {
    return failed(message(error.number, error.severity, error.text, error.line));
  }
  long uid = userIdIn("main");
  if (!procedure.owner.empty()) {
    // A negative id means the named owner is not a user of this database.
    uid = userId(db_, "main", procedure.owner);
    if (uid < 0) return failed(message(2760, 16, "Specified schema name '" + boundedName(procedure.owner) + "' does not exist.", s.line));
  }
  CS_INT number = 0;
  std::string text;
  if (!recordProcedure(db_, "main", procedure, uid, s.text, number, text)) return failed(message(number, 16, text, s.line));
  lastError_ = 0;
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  return o;
}

// Tries the possible owners in turn and stops at the first whose procedure is deleted, so one call
// removes at most one owner's procedure.
Outcome Session::dropProcedure(const Statement& s) {
  ProcedureName name;
  std::string schema = "main";
  ServerMessage failure;
  auto missing = [&]() {
    return failed(message(3701, 11, "Cannot drop the procedure '" + boundedName(s.argument) +
                                        "', because it doesn't exist in the system catalogs.",
                          s.line));
  };
  if (!parseProcedureName(s.argument, name)) return missing();
  if (!name.database.empty() && !schemaFor(name.database, schema, failure)) return failed(failure);
  // A group number drops the procedure whole: its groups go together, as on the server.
  std::vector<long> owners;
  if (!name.owner.empty()) {
    owners.push_back(userId(db_, schema, name.owner));
  } else {
    // Without a named owner the caller's own procedure comes before the one of uid 1. For a user
    // with id 5 the list is 5, 1, and if both have the procedure, only that of 5 is dropped.
    owners.push_back(userIdIn(schema));
    owners.push_back(1);
  }
  for (long uid : owners) {
    Prepared remove(db_, "DELETE FROM " + quoteIdentifier(schema) + ".sysobjects WHERE name = ? AND type = 'P' AND uid = ?");
    // A DELETE that matches nothing still ends in SQLITE_DONE, so the change count tells whether
    // the procedure was there. A negative uid, an owner that does not exist, is passed over before
    // the statement runs.
    if (uid < 0 || !remove.ok() || remove.bind(1, name.name).bind(2, static_cast<long long>(uid)).step() != SQLITE_DONE ||
        sqlite3_changes(db_) == 0) {
      continue;
    }
    std::string error;
    refreshCatalog(db_, schema, userIdIn(schema), error);
    lastError_ = 0;
    Outcome o;
    o.kind = Outcome::Kind::Succeeded;
    return o;
  }
  return missing();
}

}  // namespace ctlib
