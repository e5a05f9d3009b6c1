#include "server/storage_rules.h"

#include <cstring>

#include "datetime.h"
#include "server/numeric_columns.h"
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
    // A text in the stored form already is what it stands for.
    CS_DATETIME stored;
    if (DateTime::storedToCsDateTime(text, size, stored)) return sqlite3_result_value(context, value);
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

bool isLengthType(const std::string& type) {
  return type == "char" || type == "varchar" || type == "binary" || type == "varbinary";
}

const char kRulePrefix[] = "ctlib_rule:";

// The rule of a declared column, as SQL over `x`: `when` holds for a value the column does not
// keep as it stands, `value` is what the column keeps of it. False for a column without a rule.
bool columnRule(const ColumnDecl& column, const std::string& x, std::string& when, std::string& value) {
  const std::string& type = column.type.name;
  if (isLengthType(type)) {
    // Lengths count bytes, as the server's do.
    const std::string length = std::to_string(column.type.length);
    when = "length(CAST(" + x + " AS BLOB)) > " + length;
    value = "CASE typeof(" + x + ") WHEN 'blob' THEN substr(" + x + ", 1, " + length + ") ELSE CAST(substr(CAST(" +
            x + " AS BLOB), 1, " + length + ") AS TEXT) END";
    return true;
  }
  if (type == "datetime" || type == "smalldatetime") {
    when = x + " COLLATE BINARY IS NOT ctlib_stored_datetime(" + x + ")";
    value = "ctlib_stored_datetime(" + x + ")";
    return true;
  }
  std::string exact;
  if (exactColumnValue(column, x, exact)) {
    when = x + " IS NOT " + exact + " COLLATE BINARY";
    value = exact;
    return true;
  }
  return false;
}

// After an insert, and after an update of the column, the row is brought to what the column
// keeps; a value it cannot keep fails the statement inside the rule.
std::string columnTrigger(const std::string& schema, const std::string& table, const ColumnDecl& column,
                          bool onUpdate) {
  const std::string name = quoteIdentifier(schema) + "." +
                           quoteIdentifier(kRulePrefix + table + ":" + column.name + (onUpdate ? ":update" : ":insert"));
  const std::string t = quoteIdentifier(table);
  const std::string c = quoteIdentifier(column.name);
  std::string when, ignored, value;
  columnRule(column, "NEW." + c, when, ignored);
  columnRule(column, c, ignored, value);
  return "DROP TRIGGER IF EXISTS " + name + "; CREATE TRIGGER " + name + " AFTER " +
         (onUpdate ? "UPDATE OF " + c : std::string("INSERT")) + " ON " + t + " FOR EACH ROW WHEN " + when +
         " BEGIN UPDATE " + t + " SET " + c + " = " + value + " WHERE rowid = NEW.rowid; END";
}

}  // namespace

bool enterValue(const TypeDecl& type, SqlValue& value) {
  const bool text = value.kind == SqlValue::Kind::Text;
  if (isLengthType(type.name)) {
    // Text and binary columns hold texts and blobs as they come.
    const bool binary = type.name == "binary" || type.name == "varbinary";
    if (!(text || value.kind == SqlValue::Kind::Blob) || (binary && text) || type.length < 0) return false;
    if (value.bytes.size() > static_cast<size_t>(type.length)) value.bytes.resize(static_cast<size_t>(type.length));
    return true;
  }
  if (type.name == "datetime" || type.name == "smalldatetime") {
    DateTime dt;
    if (!text || !DateTime::parse(value.bytes.data(), value.bytes.size(), dt)) return false;
    char stored[40];
    value.bytes.assign(stored, dt.formatStored(stored, sizeof stored));
    return true;
  }
  // Exact numerics are texts in the file (integers stay as they are: their rule only checks).
  if (!text || typeInfo(type).valueClass != ValueClass::Decimal || !keepsNumbers(type.name.c_str())) return false;
  ValueView view;
  view.kind = SQLITE_TEXT;
  view.data = value.bytes.data();
  view.size = value.bytes.size();
  KeptNumber kept = keepNumber(view, type.name.c_str(), type.precision, type.scale);
  if (!kept.kept) return false;
  value = std::move(kept.value);
  return true;
}

void registerStorageRules(sqlite3* db) {
  sqlite3_create_collation_v2(db, kDateTimeCollation, SQLITE_UTF8, nullptr, compareDateTimes, nullptr);
  // Innocuous: the rules run inside the files' own triggers.
  sqlite3_create_function(db, "ctlib_stored_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                          nullptr, storedDateTime, nullptr, nullptr);
}

bool applyStorageRules(sqlite3* db, const std::string& schema, const std::string& table,
                       const std::vector<ColumnDecl>& columns, bool added, std::string& error) {
  for (const ColumnDecl& column : columns) {
    const std::string c = quoteIdentifier(column.name);
    std::string when, value;
    if (!columnRule(column, c, when, value)) continue;
    for (bool onUpdate : {false, true}) {
      if (!execute(db, columnTrigger(schema, table, column, onUpdate), &error)) return false;
    }
    if (added && !execute(db,
                          "UPDATE " + quoteIdentifier(schema) + "." + quoteIdentifier(table) + " SET " + c + " = " +
                              value + " WHERE " + when,
                          &error)) {
      return false;
    }
  }
  return true;
}

bool releaseStorageRules(sqlite3* db, const std::string& schema, const std::string& table, std::string& error) {
  std::vector<std::string> triggers;
  {
    Prepared query(db, "SELECT name FROM " + quoteIdentifier(schema) +
                           ".sqlite_schema WHERE type = 'trigger' AND tbl_name = ? AND substr(name, 1, ?) = ?");
    if (!query.ok()) {
      error = sqlite3_errmsg(db);
      return false;
    }
    query.bind(1, table).bind(2, static_cast<int>(sizeof kRulePrefix - 1)).bind(3, std::string(kRulePrefix));
    while (query.step() == SQLITE_ROW) triggers.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
  }
  for (const std::string& name : triggers) {
    if (!execute(db, "DROP TRIGGER " + quoteIdentifier(schema) + "." + quoteIdentifier(name), &error)) return false;
  }
  return true;
}

bool restoreStorageRules(sqlite3* db, const std::string& schema, const std::string& table, std::string& error) {
  if (!releaseStorageRules(db, schema, table, error)) return false;
  std::vector<ColumnDecl> columns;
  {
    Prepared query(db, "SELECT col, type, length, prec, scale FROM " + quoteIdentifier(schema) +
                           ".ctlib_columns WHERE tbl = ? AND col IN (SELECT name FROM pragma_table_info(?, ?))");
    if (!query.ok()) {
      error = sqlite3_errmsg(db);
      return false;
    }
    query.bind(1, table).bind(2, table).bind(3, schema);
    while (query.step() == SQLITE_ROW) {
      ColumnDecl c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
      c.type.name = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 1));
      c.type.length = sqlite3_column_int(query.get(), 2);
      c.type.precision = sqlite3_column_int(query.get(), 3);
      c.type.scale = sqlite3_column_int(query.get(), 4);
      columns.push_back(c);
    }
  }
  return applyStorageRules(db, schema, table, columns, false, error);
}

}  // namespace ctlib
