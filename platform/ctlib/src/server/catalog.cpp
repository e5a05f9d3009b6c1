/*
 * Builds and maintains the system tables kept inside a SQLite database file. createCatalog makes
 * them in a new file and ends with refreshCatalog, which compares sysobjects with sqlite_schema,
 * drops rows whose object is gone, adds rows for new tables and views, and has rebuildColumns
 * write syscolumns afresh. Declared types come from ctlib_columns, filled by recordColumns,
 * because the tables themselves are created with SQLite storage types. The other functions look up
 * or add single facts such as an id, an index or a text. State lives in the database alone;
 * functions with an error argument return false and put SQLite's message there.
 */
#include "server/catalog.h"

#include <cstring>

#include "datetime.h"
#include "server/sqlite_util.h"
#include "server/tokenizer.h"

namespace ctlib {

namespace {

std::string nowStored() {
  char buffer[40];
  DateTime::now().formatStored(buffer, sizeof buffer);
  return buffer;
}

// A catalog column is NOT NULL unless the caller wraps it in nullable. A length of -1 stands for a
// type declared without one.
ColumnDecl decl(const char* name, const char* type, int length) {
  ColumnDecl d;
  d.name = name;
  canonicalType(type, length, -1, d.type);
  d.nullable = false;
  return d;
}

// The extra text goes inside the parentheses after the last column, so it is either empty or
// starts with a comma, as ", PRIMARY KEY (id)" does. The declared types are recorded straight
// after the table is made, so ctlib_columns has to exist before the first call.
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
  // SQLite refuses to change to WAL inside a transaction, so this runs before anything is written,
  // and the caller must not have a transaction open.
  if (!execute(db, "PRAGMA journal_mode = WAL", &error)) return false;
  // Made before the other tables because createTable writes into it. The key (tbl, col) is what
  // lets recordColumns replace a column's type instead of adding a second row.
  if (!execute(db,
               "CREATE TABLE ctlib_columns (tbl TEXT NOT NULL, col TEXT NOT NULL, type TEXT NOT NULL, "
               "length INTEGER NOT NULL, prec INTEGER NOT NULL, scale INTEGER NOT NULL, PRIMARY KEY (tbl, col))",
               &error)) {
    return false;
  }
  const auto name = [](const char* n) { return decl(n, "varchar", 255); };
  const auto nullable = [](ColumnDecl d) {
    d.nullable = true;
    return d;
  };
  struct Table {
    const char* name;
    std::vector<ColumnDecl> columns;
    const char* extra;
  };
  // The order of columns matters beyond this list: the INSERTs into sysusers, systypes,
  // syscolumns, sysindexes and syscomments give values by position, without column names. A column
  // added or moved here has to be matched in those statements.
  const Table tables[] = {
      {"sysobjects",
       {name("name"), decl("id", "int", -1), decl("uid", "int", -1), decl("type", "char", 2),
        decl("userstat", "smallint", -1), decl("sysstat", "smallint", -1), decl("crdate", "datetime", -1),
        decl("deltrig", "int", -1), decl("instrig", "int", -1), decl("updtrig", "int", -1),
        decl("seltrig", "int", -1)},
       ", PRIMARY KEY (id)"},
      {"sysusers", {decl("suid", "int", -1), decl("uid", "int", -1), decl("gid", "int", -1), name("name")}, ""},
      {"syscolumns",
       {decl("id", "int", -1), decl("number", "smallint", -1), decl("colid", "smallint", -1),
        decl("status", "tinyint", -1), decl("type", "tinyint", -1), decl("length", "int", -1),
        decl("offset", "smallint", -1), decl("usertype", "smallint", -1), decl("cdefault", "int", -1),
        decl("domain", "int", -1), name("name"), nullable(name("printfmt")), nullable(decl("prec", "tinyint", -1)),
        nullable(decl("scale", "tinyint", -1))},
       ""},
      {"systypes",
       {decl("uid", "int", -1), decl("usertype", "smallint", -1), decl("variable", "bit", -1),
        decl("allownulls", "bit", -1), decl("type", "tinyint", -1), decl("length", "int", -1),
        decl("tdefault", "int", -1), decl("domain", "int", -1), name("name"), nullable(name("printfmt")),
        nullable(decl("prec", "tinyint", -1)), nullable(decl("scale", "tinyint", -1)), decl("ident", "tinyint", -1),
        decl("hierarchy", "tinyint", -1)},
       ""},
      {"syscomments",
       {decl("id", "int", -1), decl("number", "smallint", -1), decl("colid", "smallint", -1),
        decl("texttype", "smallint", -1), decl("language", "smallint", -1), nullable(name("text")),
        decl("colid2", "smallint", -1)},
       ""},
      {"sysprotects",
       {decl("id", "int", -1), decl("uid", "int", -1), decl("action", "smallint", -1),
        decl("protecttype", "tinyint", -1), nullable(name("columns")), decl("grantor", "int", -1)},
       ""},
      {"sysindexes",
       {name("name"), decl("id", "int", -1), decl("indid", "smallint", -1), decl("status", "smallint", -1),
        decl("keycnt", "smallint", -1)},
       ""},
  };
  for (const Table& t : tables) {
    if (!createTable(db, t.name, t.columns, t.extra, error)) return false;
  }
  // Uid 1 is dbo, the owner passed to refreshCatalog at the end. Uid 0 is taken by public, which
  // is why userId answers -1 and not 0 for an unknown name.
  Prepared users(db, "INSERT INTO sysusers VALUES (?, 1, 0, 'dbo'), (-1, 2, 0, 'guest'), (-2, 0, 0, 'public')");
  if (!users.ok() || users.bind(1, static_cast<long long>(ownerSuid)).step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // The parameters are, in order, usertype, variable, type, length, name, prec and scale; the
  // fixed 1s are the uid and allownulls.
  Prepared types(db, "INSERT INTO systypes VALUES (1, ?, ?, 1, ?, ?, 0, 0, ?, NULL, ?, ?, 0, 0)");
  if (!types.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  size_t count = 0;
  const CatalogType* base = catalogTypes(count);
  for (size_t k = 0; k < count; ++k) {
    const bool exact = std::strcmp(base[k].name, "numeric") == 0 || std::strcmp(base[k].name, "decimal") == 0;
    sqlite3_reset(types.get());
    types.bind(1, static_cast<long long>(base[k].usertype)).bind(2, base[k].variable ? 1LL : 0LL);
    types.bind(3, static_cast<long long>(base[k].type)).bind(4, static_cast<long long>(base[k].length));
    types.bind(5, std::string(base[k].name));
    // sqlite3_reset keeps the old bindings, so both are set to NULL on each round; otherwise a
    // type listed after numeric or decimal would inherit its precision 18 and scale 0.
    sqlite3_bind_null(types.get(), 6);
    sqlite3_bind_null(types.get(), 7);
    if (exact) types.bind(6, 18LL).bind(7, 0LL);
    if (types.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  if (master) {
    if (!createTable(db, "sysdatabases",
                     {name("name"), decl("dbid", "smallint", -1), decl("suid", "int", -1),
                      decl("crdate", "datetime", -1)},
                     "", error) ||
        !createTable(db, "syslogins",
                     {decl("suid", "int", -1), decl("status", "smallint", -1), decl("accdate", "datetime", -1),
                      decl("dbname", "varchar", 30), decl("name", "varchar", 30),
                      nullable(decl("password", "varbinary", 30)), nullable(decl("language", "varchar", 30))},
                     "", error)) {
      return false;
    }
    // The prefix ctlib_ keeps this table out of sysobjects, since refreshCatalog skips such names.
    // It is created directly and not through createTable, so its columns are not recorded in
    // ctlib_columns either.
    if (!execute(db,
                 "CREATE TABLE ctlib_logins (suid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                 "hash TEXT NOT NULL, dbname TEXT NOT NULL)",
                 &error)) {
      return false;
    }
  }
  // Comes last because it finds objects by reading sqlite_schema: only now are all the catalog's
  // tables there, so that they get their own rows in sysobjects and syscolumns.
  return refreshCatalog(db, "main", 1, error);
}

namespace {

// Both isCatalogTable and the type 'S' given by refreshCatalog depend on this list, so a new
// catalog table has to be added here too. The names are in lower case because isCatalogTable
// lowers its argument before comparing. The same list serves master and the other databases.
const char* const kCatalogTables[] = {"sysobjects", "sysusers",    "syscolumns",   "systypes", "syscomments",
                                      "sysprotects", "sysindexes", "sysdatabases", "syslogins"};

// "('sysobjects', 'sysusers', ...)"
std::string catalogTableList() {
  std::string list = "(";
  for (const char* n : kCatalogTables) list += (list.size() > 1 ? ", " : "") + quoteString(n);
  return list + ")";
}

}  // namespace

bool isCatalogTable(const std::string& name) {
  const std::string l = lower(name);
  for (const char* n : kCatalogTables) {
    if (l == n) return true;
  }
  return false;
}

namespace {

// syscolumns of the tables and views: one row per column in table order, from the declared types.
bool rebuildColumns(sqlite3* db, const std::string& schema, std::string& error) {
  const std::string s = quoteIdentifier(schema);
  // The double negative picks two kinds of rows: those of tables and views, which are written
  // again below, and those whose id is no longer in sysobjects. Rows of objects of another type,
  // such as the parameters of a procedure, stay, as nothing here could rebuild them.
  if (!execute(db, "DELETE FROM " + s + ".syscolumns WHERE id NOT IN (SELECT id FROM " + s +
                       ".sysobjects WHERE type NOT IN ('U', 'S', 'V'))",
               &error)) {
    return false;
  }
  Prepared columns(db, "SELECT o.id, p.cid, p.name, p.\"notnull\", c.type, c.length, c.prec, c.scale FROM " + s +
                           ".sysobjects o, pragma_table_info(o.name, " + quoteString(schema) + ") p LEFT JOIN " + s +
                           ".ctlib_columns c ON c.tbl = o.name AND c.col = p.name WHERE o.type IN ('U', 'S', 'V') "
                           "ORDER BY o.id, p.cid");
  Prepared insert(db, "INSERT INTO " + s + ".syscolumns VALUES (?, 0, ?, ?, ?, ?, 0, ?, 0, 0, ?, NULL, ?, ?)");
  if (!columns.ok() || !insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = columns.step()) == SQLITE_ROW) {
    sqlite3_stmt* q = columns.get();
    TypeDecl type;
    // The type column of ctlib_columns is NOT NULL, so NULL here means that the join found no
    // record. Such a column is described as varchar(255).
    if (sqlite3_column_type(q, 4) == SQLITE_NULL) {
      canonicalType("varchar", 255, -1, type);
    } else {
      type.name = reinterpret_cast<const char*>(sqlite3_column_text(q, 4));
      type.length = sqlite3_column_int(q, 5);
      type.precision = sqlite3_column_int(q, 6);
      type.scale = sqlite3_column_int(q, 7);
    }
    const CatalogType c = catalogType(type);
    const bool allowsNulls = sqlite3_column_int(q, 3) == 0;
    sqlite3_reset(insert.get());
    insert.bind(1, static_cast<long long>(sqlite3_column_int64(q, 0)));
    // SQLite counts columns from 0 and colid from 1: the first column, cid 0, becomes colid 1.
    insert.bind(2, static_cast<long long>(sqlite3_column_int(q, 1) + 1));
    insert.bind(3, allowsNulls ? kColumnAllowsNulls : 0LL);
    insert.bind(4, static_cast<long long>(c.type)).bind(5, static_cast<long long>(c.length));
    insert.bind(6, static_cast<long long>(c.usertype));
    insert.bind(7, std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 2))));
    if (type.name == "numeric" || type.name == "decimal") {
      insert.bind(8, static_cast<long long>(type.precision)).bind(9, static_cast<long long>(type.scale));
    } else {
      // The bindings outlive the reset, so without these NULLs a column after a numeric one would
      // show that column's precision and scale.
      sqlite3_bind_null(insert.get(), 8);
      sqlite3_bind_null(insert.get(), 9);
    }
    if (insert.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
  }
  // The loop also ends when a step fails, so anything other than SQLITE_DONE means that the list
  // of columns is incomplete.
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

}  // namespace

bool refreshCatalog(sqlite3* db, const std::string& schema, long uid, std::string& error) {
  const std::string s = quoteIdentifier(schema);
  const std::string objects = "(SELECT name FROM " + s + ".sqlite_schema WHERE type IN ('table', 'view'))";
  // This is the text of a subquery and not a list read now: each statement evaluates it when it
  // runs, so the later DELETEs see sysobjects as the first one left it. That is why sysobjects is
  // cleaned before syscomments, sysprotects and sysindexes.
  const std::string ids = "(SELECT id FROM " + s + ".sysobjects)";
  // The filter on type spares objects that SQLite does not know, such as procedures: they have no
  // entry in sqlite_schema and would otherwise be deleted at each refresh. An index ix of table t
  // is looked for further down under the SQLite name "t.ix", so a row of sysindexes survives only
  // if the index was created with that name.
  if (!execute(db, "DELETE FROM " + s + ".sysobjects WHERE type IN ('U', 'V', 'S') AND name NOT IN " + objects,
               &error) ||
      !execute(db, "DELETE FROM " + s + ".ctlib_columns WHERE tbl NOT IN " + objects, &error) ||
      !execute(db, "DELETE FROM " + s + ".ctlib_columns WHERE NOT EXISTS (SELECT 1 FROM pragma_table_info(tbl, " +
                       quoteString(schema) + ") WHERE name = col)",
               &error) ||
      !execute(db, "DELETE FROM " + s + ".syscomments WHERE id NOT IN " + ids, &error) ||
      !execute(db, "DELETE FROM " + s + ".sysprotects WHERE id NOT IN " + ids, &error) ||
      // An index goes with its table, and with DROP INDEX.
      !execute(db, "DELETE FROM " + s + ".sysindexes WHERE id NOT IN " + ids + " OR NOT EXISTS (SELECT 1 FROM " + s +
                       ".sqlite_schema x, " + s + ".sysobjects o WHERE o.id = sysindexes.id AND x.type = 'index' AND "
                       "x.name = o.name || '.' || sysindexes.name)",
               &error)) {
    return false;
  }
  // Only names not yet in sysobjects are inserted, so known objects keep their id, owner and
  // creation date. No id is given: SQLite fills it in because id is the INTEGER primary key,
  // normally as the largest id plus one. If the highest object, say 9, was just dropped, the next
  // one can be 9 again, so the DELETEs above must come first, or it would inherit the old object's
  // texts and permissions.
  Prepared insert(db, "INSERT INTO " + s +
                          ".sysobjects (name, uid, type, userstat, sysstat, crdate, deltrig, instrig, updtrig, "
                          "seltrig) SELECT name, ?, CASE WHEN type = 'view' THEN 'V' WHEN name IN " +
                          catalogTableList() + " THEN 'S' ELSE 'U' END, 0, 0, ?, 0, 0, 0, 0 FROM " +
                          s + ".sqlite_schema WHERE type IN ('table', 'view') AND substr(name, 1, 7) <> 'sqlite_' "
                          "AND substr(name, 1, 6) <> 'ctlib_' AND name NOT IN (SELECT name FROM " + s +
                          ".sysobjects)");
  if (!insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // One statement inserts all the new objects, so they share the same owner and date. With nothing
  // new it inserts no row and still ends with SQLITE_DONE.
  insert.bind(1, static_cast<long long>(uid)).bind(2, nowStored());
  if (insert.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // Runs after the insert because it reads the ids from sysobjects, including those just assigned.
  return rebuildColumns(db, schema, error);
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

// SQLite reads a file when it is first queried and not when it is opened or attached, so this
// query is also what brings out an error such as a file that is not a database. A count(*) gives a
// row even when nothing matches; hence no row means that reading failed, and a count of 0 means
// that the file was read but has no catalog.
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

// Table and column names are compared exactly, case included. Until a row is found out is left as
// it was, so a caller can set a default beforehand.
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

// The ids that SQLite assigns by itself start at 1, which leaves 0 free for "none". A query that
// fails gives 0 as well, so the caller cannot tell the two apart.
long objectId(sqlite3* db, const std::string& schema, const std::string& name, std::string* type) {
  Prepared query(db, "SELECT id, type FROM " + quoteIdentifier(schema) + ".sysobjects WHERE name = ?");
  if (!query.ok() || query.bind(1, name).step() != SQLITE_ROW) return 0;
  if (type != nullptr) *type = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 1));
  return static_cast<long>(sqlite3_column_int64(query.get(), 0));
}

long userId(sqlite3* db, const std::string& schema, const std::string& name) {
  Prepared query(db, "SELECT uid FROM " + quoteIdentifier(schema) + ".sysusers WHERE name = ?");
  if (!query.ok() || query.bind(1, name).step() != SQLITE_ROW) return -1;
  return static_cast<long>(sqlite3_column_int64(query.get(), 0));
}

// Relies on recordIndex, which gives indid 1 to clustered indexes only. A query that cannot run
// counts as no clustered index.
bool hasClusteredIndex(sqlite3* db, const std::string& schema, const std::string& table) {
  const std::string s = quoteIdentifier(schema);
  Prepared query(db, "SELECT 1 FROM " + s + ".sysindexes i, " + s +
                         ".sysobjects o WHERE o.id = i.id AND o.name = ? AND i.indid = 1");
  return query.ok() && query.bind(1, table).step() == SQLITE_ROW;
}

// The table must already be in sysobjects: for an unknown one objectId gives 0, and the next
// refreshCatalog would delete a row with that id.
bool recordIndex(sqlite3* db, const std::string& schema, const std::string& table, const Statement::Index& index,
                 std::string& error) {
  const std::string s = quoteIdentifier(schema);
  const long id = objectId(db, schema, table);
  // A clustered index gets 1. Any other gets the table's highest indid plus one, but at least 2:
  // with no index yet, coalesce gives 1 and the result is 2; with only a clustered one it is again
  // 2; with 1, 2 and 4 it is 5, so gaps are not filled.
  Prepared insert(db, "INSERT INTO " + s + ".sysindexes VALUES (?1, ?2, CASE WHEN ?3 THEN 1 ELSE (SELECT max(2, "
                          "coalesce(max(indid), 1) + 1) FROM " + s + ".sysindexes WHERE id = ?2) END, ?4, ?5)");
  if (!insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // Status bits as the server keeps them: 2 unique, 16 clustered.
  const long long status = (index.unique ? 2 : 0) | (index.clustered ? 16 : 0);
  // The status is a sum of bits: a unique clustered index gets 2 + 16 = 18, a plain one 0.
  insert.bind(1, index.name).bind(2, static_cast<long long>(id)).bind(3, index.clustered ? 1LL : 0LL);
  insert.bind(4, status).bind(5, static_cast<long long>(index.keys));
  if (insert.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

bool recordText(sqlite3* db, const std::string& schema, long id, int number, const std::string& text,
                std::string& error) {
  const std::string s = quoteIdentifier(schema);
  // Earlier rows of the same id and number go first. Without this, a shorter new text would be
  // followed by the last rows of the old one.
  Prepared clear(db, "DELETE FROM " + s + ".syscomments WHERE id = ? AND number = ?");
  Prepared insert(db, "INSERT INTO " + s + ".syscomments VALUES (?, ?, ?, 0, 0, ?, 0)");
  if (!clear.ok() || !insert.ok()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  clear.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(number));
  if (clear.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  const size_t kRowBytes = 255;
  // A text of 600 bytes gives three rows: colid 1 and 2 with 255 bytes each and colid 3 with the
  // remaining 90. One of exactly 255 bytes gives a single row. The test at == 0 lets an empty text
  // through once, so that it is stored as one empty row.
  for (size_t at = 0, colid = 1; at < text.size() || at == 0; at += kRowBytes, ++colid) {
    sqlite3_reset(insert.get());
    insert.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(number));
    insert.bind(3, static_cast<long long>(colid)).bind(4, text.substr(at, kRowBytes));
    if (insert.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      return false;
    }
    if (text.empty()) break;
  }
  return true;
}

}  // namespace ctlib
