// Small owners and helpers around the SQLite C interface.
#ifndef CTLIB_SERVER_SQLITE_UTIL_H
#define CTLIB_SERVER_SQLITE_UTIL_H

#include <sqlite3.h>

#include <string>

namespace ctlib {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// A prepared statement that finalizes itself.
class Prepared {
 public:
  Prepared(sqlite3* db, const std::string& sql);
  ~Prepared();
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  bool ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  Prepared& bind(int index, const std::string& text);
  Prepared& bind(int index, long long value);
  int step() { return sqlite3_step(statement_); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL without results; false with SQLite's message in error.
bool execute(sqlite3* db, const std::string& sql, std::string* error = nullptr);
// Opens a database file (read-write, created if asked) with the server's settings.
sqlite3* openDatabase(const std::string& path, bool create, int lockTimeoutMs, std::string& error);
// "name" quoted as an SQLite identifier, 'text' as an SQL string literal.
std::string quoteIdentifier(const std::string& name);
std::string quoteString(const std::string& text);

}  // namespace ctlib

#endif
