// The prepared statements of one session, kept by their text for the next statement with the same
// text (a cursor opened again, the next row an inserter sends, the run after the compile check).
#ifndef CTLIB_SERVER_STATEMENT_CACHE_H
#define CTLIB_SERVER_STATEMENT_CACHE_H

#include <sqlite3.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace ctlib {

class StatementCache;

// Gives a statement back to its cache (or finalizes it when it has none).
struct ReturnStatement {
  StatementCache* cache = nullptr;
  void operator()(sqlite3_stmt* statement) const;
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, ReturnStatement>;

class StatementCache {
 public:
  explicit StatementCache(size_t capacity = 64) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A statement for sql on db, reset with no bindings: a kept one, or a new one. Null with the
  // error on db when it does not prepare; null without error for text holding no statement.
  StatementHandle take(sqlite3* db, const std::string& sql, int& rc);
  // Keeps a statement for its text (reset, bindings cleared); the least recently used beyond
  // the capacity are finalized.
  void give(sqlite3_stmt* statement);
  // Finalizes every kept statement (before the handle closes, or after the schema changed).
  void clear();

 private:
  using Entry = std::pair<std::string, sqlite3_stmt*>;
  size_t capacity_;
  std::list<Entry> order_;  // most recently given first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace ctlib

#endif
