// The update locks of cursors declared for update: a cursor holds one on the row it stands on,
// and another connection that updates or deletes that row waits for it, as long as its lock wait
// lasts, and then fails with 12205. The check runs in triggers each table gets when it is made.
#ifndef CTLIB_SERVER_ROW_LOCKS_H
#define CTLIB_SERVER_ROW_LOCKS_H

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ctlib {

class RowLocks {
 public:
  static RowLocks& instance();

  // The row `holder` (a cursor) now holds for `session`, in place of the one it held before.
  // `file` is the database file as SQLite names it.
  void hold(const void* holder, const void* session, const std::string& file, const std::string& table,
            int64_t rowid);
  // Releases the lock of a holder, or every lock of a session.
  void release(const void* holderOrSession);
  // Waits while a holder of another session keeps the row; false when it still does after
  // timeoutMs.
  bool waitFor(const void* session, const std::string& file, const std::string& table, int64_t rowid,
               int timeoutMs);
  bool anyHeld() const { return held_.load(std::memory_order_acquire) > 0; }

 private:
  struct Lock {
    const void* session;
    std::string file;
    std::string table;
    int64_t rowid;
  };
  bool heldByOther(const void* session, const std::string& file, const std::string& table, int64_t rowid) const;

  std::mutex mutex_;
  std::condition_variable released_;
  std::map<const void*, Lock> locks_;  // by holder
  std::atomic<int> held_{0};
};

// Registers ctlib_row_locked() and ctlib_check_row(database, table, rowid) on a handle; session
// is the Session the handle belongs to (null for handles of no connection, which never wait).
void registerRowLockFunctions(sqlite3* db, const void* session, int lockTimeoutMs);

// The triggers that make updates and deletes of a table's rows wait for cursors' locks.
bool applyRowLockRules(sqlite3* db, const std::string& schema, const std::string& database, const std::string& table,
                       std::string& error);

}  // namespace ctlib

#endif
