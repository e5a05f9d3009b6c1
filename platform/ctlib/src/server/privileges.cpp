/*
 * Carries out GRANT and REVOKE as changes to the sysprotects table of the object's schema. The
 * object, permissions, columns and grantees are resolved in that order, and the first that does
 * not fit ends the call with a server message before anything is written. Then, for each pair of
 * grantee and permission, matching rows are deleted and a new one is inserted where needed. It
 * opens no transaction of its own.
 */
#include "server/privileges.h"

#include <algorithm>

#include "server/catalog.h"
#include "server/result_set.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"
#include "server/tokenizer.h"

namespace ctlib {

namespace {

struct Action {
  const char* name;
  int code;
  bool onTables;      // tables and views
  bool onProcedures;
  bool byColumn;      // may name columns
};

// The codes are stored in the action column of sysprotects, and a later REVOKE finds rows by them,
// so they must stay the same for existing databases.
const Action kActions[] = {
    {"select", 193, true, false, true},  {"insert", 195, true, false, false},
    {"delete", 196, true, false, false}, {"update", 197, true, false, true},
    {"references", 151, true, false, true}, {"execute", 224, false, true, false},
};

// Compares names as they are, so the statement must carry its permissions in lower case.
const Action* action(const std::string& name) {
  for (const Action& a : kActions) {
    if (name == a.name) return &a;
  }
  return nullptr;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

}  // namespace

Outcome runPrivilege(Session& session, const Statement& s) {
  auto refuse = [&](CS_INT number, const std::string& text) {
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    o.messages.push_back(session.message(number, 16, text, s.line));
    return o;
  };
  sqlite3* db = session.handle();
  const std::string schema = s.tableSchema.empty() ? "main" : s.tableSchema;
  std::string type;
  const long id = objectId(db, schema, s.table, &type);
  if (id == 0) {
    return refuse(208, boundedName(s.table) + " not found. Specify owner.objectname or use sp_help to check whether "
                                              "the object exists (sp_help may produce lots of output).");
  }
  const bool procedure = type == "P";
  std::vector<const Action*> actions;
  for (const std::string& p : s.privileges) {
    // ALL expands to what the object allows: execute for a procedure, the other five for a table
    // or view.
    if (p == "all") {
      for (const Action& a : kActions) {
        if (procedure ? a.onProcedures : a.onTables) actions.push_back(&a);
      }
      continue;
    }
    const Action* a = action(p);
    if (a == nullptr || !(procedure ? a->onProcedures : a->onTables)) {
      return refuse(4617, "Permission '" + upper(p) + "' is not applicable to " +
                              (procedure ? "procedure '" : "table or view '") + boundedName(s.table) + "'.");
    }
    actions.push_back(a);
  }
  std::string columns;
  for (const std::string& c : s.privilegeColumns) {
    Prepared exists(db, "SELECT 1 FROM pragma_table_info(?, ?) WHERE name = ?");
    if (!exists.ok() || exists.bind(1, s.table).bind(2, schema).bind(3, c).step() != SQLITE_ROW) {
      return refuse(207, "Invalid column name '" + boundedName(c) + "'.");
    }
    // The names are joined in statement order into one text, so (city, state) is stored as
    // "city,state".
    columns += (columns.empty() ? "" : ",") + c;
  }
  if (!columns.empty()) {
    for (const Action* a : actions) {
      // ALL with a column list on a table is refused here too, since it includes insert and
      // delete.
      if (!a->byColumn) {
        return refuse(4617, "Permission '" + upper(a->name) + "' is not applicable to columns of '" +
                                boundedName(s.table) + "'.");
      }
    }
  }
  std::vector<long> grantees;
  for (const std::string& g : s.grantees) {
    // public is user 0 and is not looked up, so only a negative id means an unknown name.
    const long uid = lower(g) == "public" ? 0 : userId(db, schema, g);
    if (uid < 0) return refuse(4604, "There is no such user or group '" + boundedName(g) + "'.");
    grantees.push_back(uid);
  }
  const std::string table = quoteIdentifier(schema) + ".sysprotects";
  // Without a column list ?4 is NULL and every row of the object, grantee and action goes,
  // column-level ones included. With a list, only rows whose stored text is the same go.
  Prepared remove(db, "DELETE FROM " + table + " WHERE id = ?1 AND uid = ?2 AND action = ?3 AND (?4 IS NULL OR columns IS ?4)");
  Prepared insert(db, "INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?, ?)");
  Prepared wholeGrant(db, "SELECT 1 FROM " + table + " WHERE id = ? AND uid = ? AND action = ? AND protecttype = 1 "
                          "AND columns IS NULL");
  if (!remove.ok() || !insert.ok() || !wholeGrant.ok()) {
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    o.messages.push_back(session.engineFailure(s.revoke ? "revoke" : "grant", s.line));
    return o;
  }
  const long grantor = session.userIdIn(schema);
  auto bindColumns = [&](sqlite3_stmt* st, int index) {
    // NULL, not an empty text, marks a permission on the whole object; the delete and wholeGrant
    // both test for it.
    if (columns.empty()) {
      sqlite3_bind_null(st, index);
    } else {
      sqlite3_bind_text(st, index, columns.data(), static_cast<int>(columns.size()), SQLITE_TRANSIENT);
    }
  };
  for (long uid : grantees) {
    for (const Action* a : actions) {
      // Taking columns out of a whole-object grant cannot be done by deleting. After a grant of
      // select on t, revoking select on t (city) keeps the row with NULL columns and adds one with
      // protecttype 2 and "city".
      bool columnsOfWholeGrant = false;
      if (s.revoke && !columns.empty()) {
        sqlite3_reset(wholeGrant.get());
        wholeGrant.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(uid));
        wholeGrant.bind(3, static_cast<long long>(a->code));
        columnsOfWholeGrant = wholeGrant.step() == SQLITE_ROW;
      }
      // The prepared statements are reused for every pair, and SQLite refuses new bindings on a
      // stepped statement until it is reset.
      sqlite3_reset(remove.get());
      remove.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(uid)).bind(3, static_cast<long long>(a->code));
      bindColumns(remove.get(), 4);
      bool ok = remove.step() == SQLITE_DONE;
      // A GRANT inserts after its delete, so repeating it leaves one row instead of duplicates,
      // and a whole-object GRANT also clears earlier column revokes. A plain REVOKE ends with the
      // delete, even when no row matched.
      if (ok && (!s.revoke || columnsOfWholeGrant)) {
        sqlite3_reset(insert.get());
        insert.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(uid));
        insert.bind(3, static_cast<long long>(a->code)).bind(4, s.revoke ? 2LL : 1LL);
        bindColumns(insert.get(), 5);
        insert.bind(6, static_cast<long long>(grantor));
        ok = insert.step() == SQLITE_DONE;
      }
      if (!ok) {
        Outcome o;
        o.kind = Outcome::Kind::Failed;
        o.messages.push_back(session.engineFailure(s.revoke ? "revoke" : "grant", s.line));
        return o;
      }
    }
  }
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  return o;
}

}  // namespace ctlib
