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
  if (found != index_.end()) {
    sqlite3_stmt* statement = found->second->second;
    order_.erase(found->second);
    index_.erase(found);
    rc = SQLITE_OK;
    return StatementHandle(statement, ReturnStatement{this});
  }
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
  const char* text = sqlite3_sql(statement);
  std::string sql = text != nullptr ? text : "";
  if (capacity_ == 0 || index_.count(sql) != 0) {
    sqlite3_finalize(statement);
    return;
  }
  // Made apart and spliced in, so that a give that runs out of memory keeps nothing.
  std::list<Entry> entry;
  entry.emplace_back(std::move(sql), statement);
  index_[entry.front().first] = entry.begin();
  order_.splice(order_.begin(), entry);
  while (order_.size() > capacity_) {
    index_.erase(order_.back().first);
    sqlite3_finalize(order_.back().second);
    order_.pop_back();
  }
}

void StatementCache::clear() {
  for (Entry& e : order_) sqlite3_finalize(e.second);
  order_.clear();
  index_.clear();
}

}  // namespace ctlib
