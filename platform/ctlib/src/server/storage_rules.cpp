#include "server/storage_rules.h"

#include <cstring>

#include "datetime.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"

namespace ctlib {

namespace {

// Orders date-times (in any form the server reads) by their instant, before every other text.
int compareDateTimes(void*, int size1, const void* text1, int size2, const void* text2) {
  DateTime a, b;
  const bool dateA = DateTime::parse(static_cast<const char*>(text1), static_cast<size_t>(size1), a);
  const bool dateB = DateTime::parse(static_cast<const char*>(text2), static_cast<size_t>(size2), b);
  if (dateA != dateB) return dateA ? -1 : 1;
  if (dateA) {
    if (a.days != b.days) return a.days < b.days ? -1 : 1;
    if (a.milliseconds != b.milliseconds) return a.milliseconds < b.milliseconds ? -1 : 1;
    return 0;
  }
  int order = std::memcmp(text1, text2, static_cast<size_t>(size1 < size2 ? size1 : size2));
  if (order != 0) return order;
  return size1 == size2 ? 0 : (size1 < size2 ? -1 : 1);
}

// ctlib_stored_datetime(value): the stored form of a date-time given in any text form; null for
// null. Anything else fails as the server's implicit conversion does.
void storedDateTime(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* value = argv[0];
  const int kind = sqlite3_value_type(value);
  if (kind == SQLITE_NULL) return sqlite3_result_null(context);
  std::string message;
  if (kind == SQLITE_TEXT) {
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const size_t size = static_cast<size_t>(sqlite3_value_bytes(value));
    DateTime dt;
    if (DateTime::parse(text, size, dt)) {
      char stored[40];
      const size_t length = dt.formatStored(stored, sizeof stored);
      return sqlite3_result_text(context, stored, static_cast<int>(length), SQLITE_TRANSIENT);
    }
    message = functionError(249, "Syntax error during implicit conversion of VARCHAR value '" +
                                     boundedText(std::string(text, size), 128) + "' to a DATETIME field.");
  } else {
    message = functionError(257, "Implicit conversion from this datatype to 'DATETIME' is not allowed. Use the "
                                 "CONVERT function to run this query.");
  }
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

std::string columnTrigger(const std::string& schema, const std::string& table, const std::string& column,
                          bool onUpdate, const std::string& when, const std::string& value) {
  const std::string name = quoteIdentifier(schema) + "." +
                           quoteIdentifier("ctlib_rule:" + table + ":" + column + (onUpdate ? ":update" : ":insert"));
  const std::string t = quoteIdentifier(table);
  const std::string c = quoteIdentifier(column);
  return "DROP TRIGGER IF EXISTS " + name + "; CREATE TRIGGER " + name + " AFTER " +
         (onUpdate ? "UPDATE OF " + c : std::string("INSERT")) + " ON " + t + " FOR EACH ROW WHEN " + when +
         " BEGIN UPDATE " + t + " SET " + c + " = " + value + " WHERE rowid = NEW.rowid; END";
}

}  // namespace

void registerStorageRules(sqlite3* db) {
  sqlite3_create_collation_v2(db, kDateTimeCollation, SQLITE_UTF8, nullptr, compareDateTimes, nullptr);
  // Innocuous: the rules run inside the files' own triggers.
  sqlite3_create_function(db, "ctlib_stored_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                          nullptr, storedDateTime, nullptr, nullptr);
}

bool applyStorageRules(sqlite3* db, const std::string& schema, const std::string& table,
                       const std::vector<ColumnDecl>& columns, std::string& error) {
  for (const ColumnDecl& column : columns) {
    const std::string& type = column.type.name;
    const std::string next = "NEW." + quoteIdentifier(column.name);
    const std::string c = quoteIdentifier(column.name);
    std::string when, value;
    if (type == "char" || type == "varchar" || type == "binary" || type == "varbinary") {
      // Lengths count bytes, as the server's do.
      const std::string length = std::to_string(column.type.length);
      when = "length(CAST(" + next + " AS BLOB)) > " + length;
      value = "CASE typeof(" + c + ") WHEN 'blob' THEN substr(" + c + ", 1, " + length + ") ELSE CAST(substr(CAST(" +
              c + " AS BLOB), 1, " + length + ") AS TEXT) END";
    } else if (type == "datetime" || type == "smalldatetime") {
      when = next + " COLLATE BINARY IS NOT ctlib_stored_datetime(" + next + ")";
      value = "ctlib_stored_datetime(" + c + ")";
    } else {
      continue;
    }
    for (bool onUpdate : {false, true}) {
      if (!execute(db, columnTrigger(schema, table, column.name, onUpdate, when, value), &error)) return false;
    }
  }
  return true;
}

}  // namespace ctlib
