// One login on an embedded server: the SQLite handle on the current database, the transaction
// count, the isolation level and the other state a connection keeps on the server.
#ifndef CTLIB_SERVER_SESSION_H
#define CTLIB_SERVER_SESSION_H

#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "messages.h"
#include "server/server.h"
#include "server/sql_value.h"
#include "server/statement_cache.h"
#include "server/translation_cache.h"
#include "server/translator.h"

namespace ctlib {

class Cursor;
class ResultSet;

// What running one statement gave.
struct Outcome {
  enum class Kind { Nothing, Succeeded, Failed, Rows } kind = Kind::Nothing;
  CS_INT count = -1;
  std::vector<ServerMessage> messages;
  std::unique_ptr<ResultSet> rows;
};

class Session {
 public:
  Session(std::shared_ptr<Server> server, Login login, long connectionId);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the login's default database (master when it is gone); the login messages go to
  // `messages`. False when not even master opens.
  bool start(std::vector<ServerMessage>& messages);

  Outcome execute(const Statement& statement);
  // Runs one translated statement with these named parameters bound besides its own values.
  Outcome run(const Statement& statement, const NamedValues& named);

  // Cursors of this connection (names are the connection's). Declaring compiles the SELECT.
  Outcome declareCursor(const std::string& name, const std::string& text, CS_INT option);
  Cursor* cursor(const std::string& name);
  Outcome openCursor(const std::string& name);
  // Closes the cursor (when open) and, with deallocate, forgets it.
  Outcome closeCursor(const std::string& name, bool deallocate);
  // The positioned UPDATE (text) or DELETE (remove) of a cursor's current row of `table`.
  Outcome changeCurrentRow(const std::string& cursor, const std::string& table, const std::string& text, bool remove);
  // A prepared statement of this session's handle (kept for the next use of the same text).
  StatementHandle prepare(const std::string& sql, int& rc) { return statements_.take(db_, sql, rc); }
  // The file of a schema ("main" or an attached database) of the handle.
  std::string schemaFile(const std::string& schema) const;
  // The schema of a database on the handle ("main" for the current one; another is attached);
  // false with the server's message when there is no such database or its file cannot be used.
  bool schemaFor(const std::string& database, std::string& schema, ServerMessage& failure);
  // The login's uid in a schema's database (guest when it is no user there).
  long userIdIn(const std::string& schema);
  // The database a schema of the handle is.
  std::string databaseOf(const std::string& schema) const { return schema == "main" ? database_ : schema; }
  // Translation with this session's names (current database, owners, databases), and a
  // procedure's variables when given (names by their lower case; declared names and types).
  struct Variables {
    std::map<std::string, std::string> names;
    std::map<std::string, TypeDecl> types;
  };
  bool translate(const StatementSource& source, Statement& out, CompileError& error,
                 const Variables* variables = nullptr);
  // A command text that is one change of a literal shape translated before (rememberText): its
  // translation, found without splitting or tokenizing the text; null when there is none. The
  // statement is the session's own, good until the next call: the next row's translation takes
  // the buffers of this one's.
  const Statement* translateKnown(const std::string& text) {
    return translations_.findText(text, database_, known_) ? &known_ : nullptr;
  }
  // After a command text of one statement compiled: the next text of its literal shape is known.
  void rememberText(const std::string& text, const StatementSource& source) {
    translations_.rememberText(text, source, database_);
  }
  // Whether SQLite would reject the statement's text as a syntax error (compile check).
  bool syntaxError(const Statement& statement, ServerMessage& message);

  ServerMessage message(CS_INT number, CS_INT severity, const std::string& text, int line = 1) const;
  // The message for the engine's last failure on this session's handle, in the server's words; a
  // database file that cannot be read is named (926).
  ServerMessage engineFailure(const std::string& verb, int line = 1);

  const std::string& serverName() const { return server_->name(); }
  Server& server() { return *server_; }
  sqlite3* handle() const { return db_; }
  const std::string& currentDatabase() const { return database_; }
  const std::string& loginName() const { return login_.name; }
  std::string userName();
  long processId() const { return processId_; }
  long connectionId() const { return connectionId_; }
  int trancount() const { return trancount_; }
  int isolation() const { return isolation_; }
  CS_INT textSize() const { return textSize_; }
  CS_INT lastRowCount() const { return lastRowCount_; }
  CS_INT lastError() const { return lastError_; }
  void setLastRowCount(CS_INT count) { lastRowCount_ = count; }
  void setLastError(CS_INT number) { lastError_ = number; }
  // Makes another database the current one without a message (a procedure of it runs there);
  // false with the server's message.
  bool switchDatabase(const std::string& database, ServerMessage& failure) { return open(database, failure, 1); }
  // Answers @@name with this value instead of the real one (test interface).
  void overrideGlobal(const std::string& name, long long value) { globalOverrides_[name] = value; }
  bool globalOverride(const std::string& name, long long& value) const;
  // Declared type of a result column's origin (cached until the next DDL or use).
  bool declaredType(const char* schema, const char* table, const char* column, TypeDecl& type, bool& nullable);

 private:
  // Makes the database current; false with the message when its file cannot be used.
  bool open(const std::string& database, ServerMessage& failure, int line);
  ServerMessage unreadable(const std::string& database, const std::string& reason, int line) const;
  // The message for a failed ATTACH of the database on `db`.
  ServerMessage attachFailure(sqlite3* db, const std::string& database, int line) const;
  void close();
  bool attach(const std::string& database, ServerMessage& failure, int line);
  Outcome runUse(const Statement& s);
  Outcome runTransaction(const Statement& s);
  Outcome runSql(const Statement& s);
  Outcome runStatement(const Statement& s, const NamedValues& named);
  Outcome runPositioned(const Statement& s);
  Outcome createProcedure(const Statement& s);
  Outcome dropProcedure(const Statement& s);
  bool selectsTextOrImage(sqlite3_stmt* statement);
  // The values of an INSERT with the rules of their columns applied (storage_rules.h); false when
  // none was applied.
  bool enterValues(const Statement& s, std::vector<SqlValue>& entered);
  // Whether the declared types read are those of the schema as the open transaction sees it;
  // they are forgotten when another connection, or a rollback, changed it. False outside a
  // transaction, where the schema may change before the statement runs.
  bool typesCurrent(const std::string& schema);
  void forgetTypes();
  Outcome failed(ServerMessage m);
  bool beforeDdl(const Statement& s, ServerMessage& failure);
  // Brings the catalog up to what a DDL statement did; false with the message when it cannot.
  bool afterDdl(const Statement& s, const std::string& verb, ServerMessage& failure);
  bool recordViewColumns(const Statement& s, const std::string& schema, std::string& error);
  bool isOwner(const std::string& name);
  bool isDatabase(const std::string& name);

  std::shared_ptr<Server> server_;
  Login login_;
  long connectionId_;
  long processId_;
  sqlite3* db_ = nullptr;
  std::string database_;
  std::set<std::string> attached_;
  std::set<std::string> owners_;
  bool ownersLoaded_ = false;
  int trancount_ = 0;
  int isolation_ = 1;
  CS_INT textSize_ = 32768;
  CS_INT lastRowCount_ = 0;
  CS_INT lastError_ = 0;
  std::map<std::string, long long> globalOverrides_;
  struct CachedType {
    bool found;
    TypeDecl type;
    bool nullable;
  };
  std::map<std::string, CachedType> typeCache_;
  // Of each schema, when its declared types were last found current: its schema version, and the
  // data version of its file, which stays while no other connection commits to it.
  struct TypeVersion {
    int schema;
    unsigned data;
  };
  std::map<std::string, TypeVersion> typeVersions_;
  // The declared types of the columns the values of an INSERT go to, by the statement's SQL
  // (empty names for columns of no declared type); forgotten with the declared types.
  std::unordered_map<std::string, std::vector<TypeDecl>> valueTypes_;
  StatementCache statements_;
  TranslationCache translations_;
  Statement known_;  // translateKnown's
  // After the statement cache: a cursor gives its statement back when it goes.
  std::map<std::string, std::unique_ptr<Cursor>> cursors_;
};

}  // namespace ctlib

#endif
