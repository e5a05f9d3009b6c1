/*
 * Keeps an in-memory record of the rows that cursors stand on and makes other sessions' updates
 * and deletes wait for them. hold and release maintain the record; the triggers made by
 * applyRowLockRules read it through the two SQL functions, which end in waitFor. A handle needs
 * those functions registered before it runs a statement that fires the triggers. The record lives
 * in one process, so connections of different processes do not see each other's locks.
 */
#include "server/row_locks.h"

#include <chrono>

#include "server/server_errors.h"
#include "server/sqlite_util.h"
#include "server/tokenizer.h"

namespace ctlib {

RowLocks& RowLocks::instance() {
  static RowLocks* locks = new RowLocks;
  return *locks;
}

void RowLocks::hold(const void* holder, const void* session, const std::string& file, const std::string& table,
                    int64_t rowid) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A holder has at most one lock, and held_ follows the size of locks_. A cursor moving from row
  // 5 to row 6 erases one entry and adds one, so the count stays; only a new holder raises it.
  if (locks_.erase(holder) == 0) held_.fetch_add(1, std::memory_order_release);
  locks_[holder] = Lock{session, file, lower(table), rowid};
  // A moved cursor has left its old row, so waiters must look again here as well as after a
  // release.
  released_.notify_all();
}

void RowLocks::release(const void* holderOrSession) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = locks_.begin(); it != locks_.end();) {
    if (it->first == holderOrSession || it->second.session == holderOrSession) {
      it = locks_.erase(it);
      held_.fetch_sub(1, std::memory_order_release);
    } else {
      ++it;
    }
  }
  released_.notify_all();
}

// The caller must hold mutex_. The table name has to be in lower case already, as hold stores it.
bool RowLocks::heldByOther(const void* session, const std::string& file, const std::string& table,
                           int64_t rowid) const {
  for (const auto& entry : locks_) {
    const Lock& l = entry.second;
    if (l.session != session && l.rowid == rowid && l.table == table && l.file == file) return true;
  }
  return false;
}

bool RowLocks::waitFor(const void* session, const std::string& file, const std::string& table, int64_t rowid,
                       int timeoutMs) {
  const std::string key = lower(table);
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested before any sleep, so a timeout of zero or below tests once and
  // returns. The mutex is free during the sleep, which lets hold and release get in.
  return released_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                            [&] { return !heldByOther(session, file, key, rowid); });
}

namespace {

struct LockContext {
  const void* session;
  int timeoutMs;
};

void rowLocked(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_int(context, RowLocks::instance().anyHeld() ? 1 : 0);
}

// ctlib_check_row(database, table, rowid): waits for a cursor of another connection that holds
// the row; fails with the lock error when the wait runs out.
void checkRow(sqlite3_context* context, int, sqlite3_value** argv) {
  const LockContext* lc = static_cast<const LockContext*>(sqlite3_user_data(context));
  if (lc == nullptr || lc->session == nullptr) return sqlite3_result_null(context);
  const char* database = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const char* table = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (database == nullptr || table == nullptr) return sqlite3_result_null(context);
  // The files of one server lie side by side: the database's is beside the handle's own.
  const char* main = sqlite3_db_filename(sqlite3_context_db_handle(context), "main");
  // For a main file /srv/S/pubs.db and database master this gives /srv/S/master.db. Files are
  // compared as plain strings, so hold must be given the same spelling.
  std::string file = main != nullptr ? main : "";
  file = file.substr(0, file.rfind('/') + 1) + database + ".db";
  if (RowLocks::instance().waitFor(lc->session, file, table, sqlite3_value_int64(argv[2]), lc->timeoutMs)) {
    return sqlite3_result_null(context);
  }
  const std::string message =
      functionError(12205, "Could not acquire a lock within the specified wait period. The command was stopped.");
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

void freeContext(void* p) { delete static_cast<LockContext*>(p); }

}  // namespace

void registerRowLockFunctions(sqlite3* db, const void* session, int lockTimeoutMs) {
  // Innocuous: they run in the files' own triggers.
  const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
  sqlite3_create_function(db, "ctlib_row_locked", 0, flags, nullptr, rowLocked, nullptr, nullptr);
  // SQLite owns the context and frees it through freeContext, even when the registration fails.
  // The timeout is copied in, so a later change does not reach this handle.
  sqlite3_create_function_v2(db, "ctlib_check_row", 3, flags, new LockContext{session, lockTimeoutMs}, checkRow,
                             nullptr, nullptr, freeContext);
}

bool applyRowLockRules(sqlite3* db, const std::string& schema, const std::string& database, const std::string& table,
                       std::string& error) {
  const std::string t = quoteIdentifier(table);
  for (const char* action : {"UPDATE", "DELETE"}) {
    const std::string name = quoteIdentifier(schema) + "." + quoteIdentifier("ctlib_lock:" + table + ":" + action);
    // The WHEN clause reads one atomic counter, so rows skip the mutex and the search while no
    // cursor holds anything.
    const std::string sql = "CREATE TRIGGER IF NOT EXISTS " + name + " BEFORE " + action + " ON " + t +
                            " FOR EACH ROW WHEN ctlib_row_locked() BEGIN SELECT ctlib_check_row(" +
                            quoteString(database) + ", " + quoteString(table) + ", OLD.rowid); END";
    if (!execute(db, sql, &error)) return false;
  }
  return true;
}

}  // namespace ctlib
