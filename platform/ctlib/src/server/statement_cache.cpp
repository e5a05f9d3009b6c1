#include "server/statement_cache.h"

#include <new>

namespace ctlib {

void ReturnStatement::operator()(sqlite3_stmt* statement) const {
  if (cache == nullptr) {
    sqlite3_finalize(statement);
    return;
  }
  // Run by destructors: a statement the cache has no memory to keep is finalized.
  try {
    cache->give(statement);
  } catch (const std::bad_alloc&) {
    sqlite3_finalize(statement);
  }
}

StatementHandle StatementCache::take(sqlite3* db, const std::string& sql, int& rc) {
  auto found = index_.find(sql);
  if (found != index_.end() && !found->second->inUse) {
    found->second->inUse = true;
    order_.splice(order_.begin(), order_, found->second);
    rc = SQLITE_OK;
    return StatementHandle(found->second->statement, ReturnStatement{this});
  }
  // Not kept, or kept and in use (the same text twice at once): a statement of its own.
  sqlite3_stmt* statement = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return StatementHandle(nullptr, ReturnStatement{this});
  }
  return StatementHandle(statement, ReturnStatement{this});
}

void StatementCache::give(sqlite3_stmt* statement) {
  if (statement == nullptr) return;
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  auto kept = byStatement_.find(statement);
  if (kept != byStatement_.end()) {
    kept->second->inUse = false;
    return;
  }
  const char* text = sqlite3_sql(statement);
  std::string sql = text != nullptr ? text : "";
  if (capacity_ == 0 || index_.count(sql) != 0) {
    sqlite3_finalize(statement);
    return;
  }
  // Made apart and spliced in, so that a give that runs out of memory keeps nothing.
  std::list<Entry> entry;
  entry.push_back(Entry{std::move(sql), statement, false});
  index_[entry.front().sql] = entry.begin();
  try {
    byStatement_[statement] = entry.begin();
  } catch (...) {
    index_.erase(entry.front().sql);
    throw;
  }
  order_.splice(order_.begin(), entry);
  trim();
}

void StatementCache::trim() {
  for (auto it = order_.end(); order_.size() > capacity_ && it != order_.begin();) {
    --it;
    if (it->inUse) continue;
    index_.erase(it->sql);
    byStatement_.erase(it->statement);
    sqlite3_finalize(it->statement);
    it = order_.erase(it);
  }
}

void StatementCache::clear() {
  // Those in use are their handles' until they come back.
  for (Entry& e : order_) {
    if (!e.inUse) sqlite3_finalize(e.statement);
  }
  order_.clear();
  index_.clear();
  byStatement_.clear();
}

}  // namespace ctlib
