#include "server/sqlite_util.h"

#include <memory>

#include "server/row_locks.h"
#include "server/storage_rules.h"

namespace ctlib {

Prepared::Prepared(sqlite3* db, const std::string& sql) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Prepared::~Prepared() { sqlite3_finalize(statement_); }

Prepared& Prepared::bind(int index, const std::string& text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Prepared& Prepared::bind(int index, long long value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

bool execute(sqlite3* db, const std::string& sql, std::string* error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    if (error != nullptr) *error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
  }
  return true;
}

sqlite3* openDatabase(const std::string& path, bool create, int lockTimeoutMs, std::string& error) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // Closed however the open ends, also when it runs out of memory, unless it is given out.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
  if (rc != SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db) : "cannot open database";
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, lockTimeoutMs);
  // Server SQL must not reach past its own databases.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  execute(db, "PRAGMA case_sensitive_like = ON");
  // WAL keeps every commit against a crash of the process; syncing each one to the disk would make
  // the embedded server, not its callers, what a benchmark measures.
  execute(db, "PRAGMA synchronous = NORMAL");
  // The files' own rules (their triggers and collations) need these on every handle.
  registerStorageRules(db);
  registerRowLockFunctions(db, nullptr, 0);
  return owned.release();
}

namespace {

std::string quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

}  // namespace

std::string quoteIdentifier(const std::string& name) { return quoted(name, '"'); }
std::string quoteString(const std::string& text) { return quoted(text, '\''); }

}  // namespace ctlib
