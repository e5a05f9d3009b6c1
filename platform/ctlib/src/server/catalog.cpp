#include "server/catalog.h"

#include "datetime.h"
#include "server/sqlite_util.h"

namespace ctlib {

namespace {

std::string nowStored() {
  char buffer[40];
  DateTime::now().formatStored(buffer, sizeof buffer);
  return buffer;
}

ColumnDecl decl(const char* name, const char* type, int length) {
  ColumnDecl d;
  d.name = name;
  canonicalType(type, length, -1, d.type);
  d.nullable = false;
  return d;
}

bool createTable(sqlite3* db, const std::string& table, const std::vector<ColumnDecl>& columns,
                 const std::string& extra, std::string& error) {
  std::string sql = "CREATE TABLE " + table + " (";
  for (size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) sql += ", ";
    sql += columns[k].name + " " + typeInfo(columns[k].type).storage + (columns[k].nullable ? "" : " NOT NULL");
  }
  sql += extra + ")";
  return execute(db, sql, &error) && recordColumns(db, "main", table, columns, error);
}

}  // namespace

bool createCatalog(sqlite3* db, bool master, long ownerSuid, std::string& error) {
  if (!execute(db, "PRAGMA journal_mode = WAL", &error)) return false;
  if (!execute(db,
               "CREATE TABLE ctlib_columns (tbl TEXT NOT NULL, col TEXT NOT NULL, type TEXT NOT NULL, "
               "length INTEGER NOT NULL, prec INTEGER NOT NULL, scale INTEGER NOT NULL, PRIMARY KEY (tbl, col))",
               &error)) {
    return false;
  }
  if (!createTable(db, "sysobjects",
                   {decl("name", "varchar", 255), decl("id", "int", -1), decl("uid", "int", -1),
                    decl("type", "char", 2), decl("userstat", "smallint", -1), decl("sysstat", "smallint", -1),
                    decl("crdate", "datetime", -1), decl("deltrig", "int", -1), decl("instrig", "int", -1),
                    decl("updtrig", "int", -1), decl("seltrig", "int", -1)},
                   ", PRIMARY KEY (id)", error)) {
    return false;
  }
  if (!createTable(db, "sysusers",
                   {decl("suid", "int", -1), decl("uid", "int", -1), decl("gid", "int", -1),
                    decl("name", "varchar", 255)},
                   "", error)) {
    return false;
  }
  Prepared users(db, "INSERT INTO sysusers VALUES (?, 1, 0, 'dbo'), (-1, 2, 0, 'guest')");
  if (!users.ok() || users.bind(1, static_cast<long long>(ownerSuid)).step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  if (master) {
    if (!createTable(db, "sysdatabases",
                     {decl("name", "varchar", 255), decl("dbid", "smallint", -1), decl("suid", "int", -1),
                      decl("crdate", "datetime", -1)},
                     "", error)) {
      return false;
    }
    if (!execute(db,
                 "CREATE TABLE ctlib_logins (suid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                 "hash TEXT NOT NULL, dbname TEXT NOT NULL)",
                 &error)) {
      return false;
    }
  }
  return refreshCatalog(db, "main", 1, error);
}

bool refreshCatalog(sqlite3* db, const std::string& schema, long uid, std::string& error) {
  const std::string s = quoteIdentifier(schema);
  const std::string objects = "(SELECT name FROM " + s + ".sqlite_schema WHERE type IN ('table', 'view'))";
  if (!execute(db, "DELETE FROM " + s + ".sysobjects WHERE type IN ('U', 'V', 'S') AND name NOT IN " + objects,
               &error) ||
      !execute(db, "DELETE FROM " + s + ".ctlib_columns WHERE tbl NOT IN " + objects, &error) ||
      !execute(db, "DELETE FROM " + s + ".ctlib_columns WHERE NOT EXISTS (SELECT 1 FROM pragma_table_info(tbl, " +
                       quoteString(schema) + ") WHERE name = col)",
               &error)) {
    return false;
  }
  Prepared insert(db, "INSERT INTO " + s +
                          ".sysobjects (name, uid, type, userstat, sysstat, crdate, deltrig, instrig, updtrig, "
                          "seltrig) SELECT name, ?, CASE WHEN type = 'view' THEN 'V' WHEN name IN ('sysobjects', "
                          "'sysusers', 'sysdatabases') THEN 'S' ELSE 'U' END, 0, 0, ?, 0, 0, 0, 0 FROM " +
                          s + ".sqlite_schema WHERE type IN ('table', 'view') AND substr(name, 1, 7) <> 'sqlite_' "
                          "AND substr(name, 1, 6) <> 'ctlib_' AND name NOT IN (SELECT name FROM " + s +
                          ".sysobjects)");
  if (!insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  insert.bind(1, static_cast<long long>(uid)).bind(2, nowStored());
  if (insert.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

bool recordColumns(sqlite3* db, const std::string& schema, const std::string& table,
                   const std::vector<ColumnDecl>& columns, std::string& error) {
  Prepared insert(db, "INSERT OR REPLACE INTO " + quoteIdentifier(schema) +
                          ".ctlib_columns (tbl, col, type, length, prec, scale) VALUES (?, ?, ?, ?, ?, ?)");
  if (!insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  for (const ColumnDecl& c : columns) {
    sqlite3_reset(insert.get());
    insert.bind(1, table).bind(2, c.name).bind(3, c.type.name).bind(4, static_cast<long long>(c.type.length));
    insert.bind(5, static_cast<long long>(c.type.precision)).bind(6, static_cast<long long>(c.type.scale));
    if (insert.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

bool catalogReadable(sqlite3* db, const std::string& schema, std::string& reason) {
  Prepared query(db, "SELECT count(*) FROM " + quoteIdentifier(schema) +
                         ".sqlite_schema WHERE type = 'table' AND name = 'ctlib_columns'");
  const int rc = query.ok() ? query.step() : SQLITE_ERROR;
  if (rc != SQLITE_ROW) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  if (sqlite3_column_int(query.get(), 0) != 1) {
    reason = "the server's catalog is missing";
    return false;
  }
  return true;
}

bool declaredType(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column,
                  TypeDecl& out) {
  Prepared query(db, "SELECT type, length, prec, scale FROM " + quoteIdentifier(schema) +
                         ".ctlib_columns WHERE tbl = ? AND col = ?");
  if (!query.ok()) return false;
  query.bind(1, table).bind(2, column);
  if (query.step() != SQLITE_ROW) return false;
  out.name = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
  out.length = sqlite3_column_int(query.get(), 1);
  out.precision = sqlite3_column_int(query.get(), 2);
  out.scale = sqlite3_column_int(query.get(), 3);
  return true;
}

}  // namespace ctlib
