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
  // Finalizes every kept statement (before the handle closes, or after the schema changed); those
  // in use are forgotten, and kept again when they come back.
  void clear();

 private:
  // A kept statement stays kept while it is in use: taking and giving it back move nothing.
  struct Entry {
    std::string sql;
    sqlite3_stmt* statement;
    bool inUse;
  };
  void trim();

  size_t capacity_;
  std::list<Entry> order_;  // most recently taken first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::unordered_map<sqlite3_stmt*, std::list<Entry>::iterator> byStatement_;
};

}  // namespace ctlib

#endif
