/*
 * Turns SQLite's error codes and texts into the numbered messages a client of the server expects.
 * messageForSqliteError does most of the work, matching the wording SQLite uses and lifting table,
 * column or object names out of it, so it depends on that wording staying the same. functionError
 * is its counterpart: SQL functions wrap a number and text with it, and the wrapped form is
 * unpacked here. Names and texts taken from SQLite are cut to a limit before they enter a message.
 */
#include "server/server_errors.h"

#include <sqlite3.h>

#include <cstdlib>

namespace ctlib {

namespace {

// A string shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The string must be at least as long as the prefix, or substr throws; callers test with
// startsWith first.
std::string after(const std::string& s, const char* prefix) {
  return s.substr(std::char_traits<char>::length(prefix));
}

ServerMessage make(CS_INT number, CS_INT severity, std::string text) {
  ServerMessage m;
  m.number = number;
  m.severity = severity;
  m.text = std::move(text);
  return m;
}

// "t.c" -> table t, column c.
void splitColumn(const std::string& qualified, std::string& table, std::string& column) {
  // The last dot divides, so "a.b.c" gives table "a.b" and column "c". Without a dot the table is
  // left empty.
  size_t dot = qualified.rfind('.');
  table = dot == std::string::npos ? std::string() : qualified.substr(0, dot);
  column = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
}

}  // namespace

// The limit counts the bytes kept from the text. The dots come on top, so a name of 130 bytes cut
// at 128 comes back with 131.
std::string boundedText(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + "...";
}

std::string boundedName(const std::string& name) { return boundedText(name, 128); }

bool isFileFailure(int code) {
  // Extended codes carry the primary code in their low byte: SQLITE_IOERR_READ is 266, and 266 &
  // 0xff is 10, SQLITE_IOERR. A busy or locked database is not a file failure.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
         primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

ServerMessage unreadableDatabase(const std::string& database, const std::string& reason) {
  const std::string name = boundedName(database);
  return make(926, 14, "Database '" + name + "' cannot be opened: its file " + name +
                           ".db is corrupt or unreadable (" + boundedText(reason, 200) + ").");
}

std::string functionError(int number, const std::string& text) {
  return "ctlib:" + std::to_string(number) + ":" + text;
}

bool isSyntaxError(int code, const std::string& text) {
  // The code is tested first, so a constraint failure whose text happens to contain these words is
  // not taken for a syntax error.
  if ((code & 0xff) != SQLITE_ERROR) return false;
  return text.find("syntax error") != std::string::npos || startsWith(text, "incomplete input") ||
         startsWith(text, "unrecognized token");
}

ServerMessage messageForSqliteError(int code, const std::string& text, const std::string& verb) {
  // Wrapped errors come first because their own number outranks SQLite's code. In
  // "ctlib:12205:Could not..." the second colon is at 11, so the five characters from 6 on give
  // 12205, which gets severity 13.
  if (startsWith(text, "ctlib:")) {
    size_t colon = text.find(':', 6);
    CS_INT number = std::atoi(text.substr(6, colon - 6).c_str());
    CS_INT severity = number == 137 ? 15 : (number == 12205 ? 13 : 16);
    return make(number, severity, boundedText(colon == std::string::npos ? text : text.substr(colon + 1)));
  }
  const int primary = code & 0xff;
  // SQLite's own file locks give the same number and text as a wait for a cursor's row that ran
  // out, so clients handle both alike.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    return make(12205, 13, "Could not acquire a lock within the specified wait period. The command was stopped.");
  }
  if (primary == SQLITE_CONSTRAINT) {
    std::string table, column;
    if (startsWith(text, "NOT NULL constraint failed: ")) {
      splitColumn(after(text, "NOT NULL constraint failed: "), table, column);
      return make(515, 16, "Attempt to insert NULL value into column '" + boundedName(column) + "', table '" +
                               boundedName(table) + "'; column does not allow nulls. Update fails.");
    }
    if (startsWith(text, "UNIQUE constraint failed: ")) {
      // SQLite lists every column of the key, and only the first is used: "t.a, t.b" becomes table
      // t and index name "t_a". That name is put together here, not looked up.
      std::string columns = after(text, "UNIQUE constraint failed: ");
      splitColumn(columns.substr(0, columns.find(',')), table, column);
      return make(2601, 14, "Attempt to insert duplicate key row in object '" + boundedName(table) +
                                "' with unique index '" + boundedName(table + "_" + column) + "'");
    }
    // Constraint failures with other wording end here, foreign keys among them.
    return make(548, 16, "Check constraint violation occurred: " + boundedText(text));
  }
  if (startsWith(text, "no such table: ")) {
    std::string name = after(text, "no such table: ");
    // The current database is SQLite's main schema; users know it by no such name.
    if (startsWith(name, "main.")) name = name.substr(5);
    name = boundedName(name);
    // The verb matters only for a missing table, and it is compared exactly, so it must arrive in
    // lower case.
    if (verb == "drop") {
      return make(3701, 11, "Cannot drop the table '" + name + "', because it doesn't exist in the system catalogs.");
    }
    return make(208, 16, name + " not found. Specify owner.objectname or use sp_help to check whether the object "
                                "exists (sp_help may produce lots of output).");
  }
  if (startsWith(text, "no such view: ")) {
    return make(3701, 11, "Cannot drop the view '" + boundedName(after(text, "no such view: ")) +
                              "', because it doesn't exist in the system catalogs.");
  }
  if (startsWith(text, "no such index: ")) {
    return make(3701, 11, "Cannot drop the index '" + boundedName(after(text, "no such index: ")) +
                              "', because it doesn't exist in the system catalogs.");
  }
  if (startsWith(text, "no such column: ")) {
    return make(207, 16, "Invalid column name '" + boundedName(after(text, "no such column: ")) + "'.");
  }
  if (startsWith(text, "no such function: ")) {
    return make(14216, 16, "Function '" + boundedName(after(text, "no such function: ")) + "' not found.");
  }
  size_t exists = text.find(" already exists");
  if ((startsWith(text, "table ") || startsWith(text, "view ") || startsWith(text, "index ")) &&
      exists != std::string::npos) {
    // In "table titles already exists" the space is at 5 and the ending starts at 12, so the six
    // characters from 6 on give "titles".
    size_t space = text.find(' ');
    return make(2714, 16, "There is already an object named '" +
                              boundedName(text.substr(space + 1, exists - space - 1)) + "' in the database.");
  }
  if (isSyntaxError(code, text)) {
    std::string near = text;
    size_t q1 = text.find('"');
    size_t q2 = q1 == std::string::npos ? q1 : text.find('"', q1 + 1);
    // For near "form": syntax error the quotes are at 5 and 10, which leaves form. Texts without a
    // quoted pair, such as "incomplete input", are shown whole.
    if (q2 != std::string::npos) near = text.substr(q1 + 1, q2 - q1 - 1);
    return make(102, 15, "Incorrect syntax near '" + boundedName(near) + "'.");
  }
  // Whatever matched nothing above keeps SQLite's own words under a general number, so no error is
  // lost.
  return make(50000, 16, boundedText(text));
}

}  // namespace ctlib
