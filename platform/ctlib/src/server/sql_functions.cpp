/*
 * Supplies the scalar SQL functions that statements call on a SQLite handle. registerFunctions
 * ties SQL names to the callbacks here; those that need connection state get the Session as user
 * data, which sessionOf reads back. A callback reads its arguments, then sets a result or, through
 * raise, an error on the context. convert takes the longest path: parseSpec turns its first
 * argument into a declared type, and that type's value class picks the branch. SQLite holds the
 * session as a plain pointer, so the session must outlive the last call.
 */
#include "server/sql_functions.h"

#include <cstring>
#include <string>
#include <vector>

#include "datetime.h"
#include "decimal.h"
#include "server/numeric_columns.h"
#include "server/server_errors.h"
#include "server/session.h"
#include "server/tokenizer.h"
#include "server/types.h"

namespace ctlib {

namespace {

// Only for callbacks registered with the session as user data: getdate, datalength, convert and
// binaryLike get null there and must not call it.
Session* sessionOf(sqlite3_context* context) { return static_cast<Session*>(sqlite3_user_data(context)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes before this returns, so callers may pass locals and
// temporaries.
void resultText(sqlite3_context* context, const std::string& text) {
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLite takes only a text here, so functionError combines the number with it. Nothing is thrown:
// a caller has to return right after, or a later result call would replace the error.
void raise(sqlite3_context* context, int number, const std::string& text) {
  std::string message = functionError(number, text);
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

void getdate(sqlite3_context* context, int, sqlite3_value**) {
  char buffer[40];
  DateTime::now().formatStored(buffer, sizeof buffer);
  resultText(context, buffer);
}

void userName(sqlite3_context* context, int, sqlite3_value**) { resultText(context, sessionOf(context)->userName()); }

void suserName(sqlite3_context* context, int, sqlite3_value**) {
  resultText(context, sessionOf(context)->loginName());
}

void dbName(sqlite3_context* context, int, sqlite3_value**) {
  resultText(context, sessionOf(context)->currentDatabase());
}

// @@version: the server, the protocol level its connections report (CS_TDS_VERSION), the engine.
std::string versionText(CS_INT tds) {
  const char* level = tds == CS_TDS_50 ? "5.0" : tds == CS_TDS_495 ? "4.9.5" : tds == CS_TDS_46 ? "4.6"
                      : tds == CS_TDS_42 ? "4.2" : tds == CS_TDS_40 ? "4.0" : "unknown";
  return std::string("ctlib embedded server/TDS ") + level + "/SQLite " + sqlite3_libversion();
}

// Overrides are looked up first, so they win over the real values and also answer names the list
// below lacks. Names compare exactly, without "@@" and in lower case; one that matches nothing
// raises 137.
void global(sqlite3_context* context, int, sqlite3_value** argv) {
  Session* s = sessionOf(context);
  const char* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string name = raw != nullptr ? raw : "";
  long long forced = 0;
  if (s->globalOverride(name, forced)) {
    sqlite3_result_int64(context, forced);
    return;
  }
  if (name == "trancount") return sqlite3_result_int(context, s->trancount());
  if (name == "isolation") return sqlite3_result_int(context, s->isolation());
  if (name == "spid") return sqlite3_result_int64(context, s->processId());
  if (name == "rowcount") return sqlite3_result_int(context, s->lastRowCount());
  if (name == "error") return sqlite3_result_int(context, s->lastError());
  if (name == "textsize") return sqlite3_result_int(context, s->textSize());
  // The rowid belongs to the handle, not to a table: it is that of the latest successful insert
  // into a rowid table on this connection.
  if (name == "identity") return sqlite3_result_int64(context, sqlite3_last_insert_rowid(s->handle()));
  if (name == "servername") return resultText(context, s->serverName());
  if (name == "version") return resultText(context, versionText(s->server().tdsVersion()));
  if (name == "nestlevel") return sqlite3_result_int(context, 0);
  raise(context, 137, "Must declare variable '@@" + name + "'.");
}

// Counts bytes, not characters: a two-byte UTF-8 letter gives 2. NULL needs its own test because
// sqlite3_value_bytes would answer 0 for it.
void datalength(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
}

// The type named by convert()'s first argument, written by the translator.
bool parseSpec(const char* spec, TypeDecl& type) {
  std::vector<Token> tokens;
  TokenizeError error;
  if (spec == nullptr || !tokenize(spec, tokens, error) || tokens.empty()) return false;
  // -1 tells canonicalType that a number was not given. Parentheses and commas are tokens too, so
  // "numeric(10,2)" has 10 at index 2 and 2 at index 4, while "varchar(30)" has just the one at
  // index 2.
  int first = -1, second = -1;
  if (tokens.size() >= 4) first = std::atoi(tokens[2].text.c_str());
  if (tokens.size() >= 6) second = std::atoi(tokens[4].text.c_str());
  return canonicalType(tokens[0].text, first, second, type);
}

// The text is fetched before its size because fetching may convert the value, and the size must be
// that of the converted form. Taking the size also keeps zero bytes inside the text.
std::string valueText(sqlite3_value* v) {
  const unsigned char* text = sqlite3_value_text(v);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(v)))
                         : std::string();
}

// Upper-cases the type name by ASCII arithmetic, so the message does not depend on the process
// locale.
void conversionError(sqlite3_context* context, sqlite3_value* v, const TypeDecl& type) {
  std::string upper = type.name;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  raise(context, 249, "Syntax error during explicit conversion of VARCHAR value '" + valueText(v) + "' to a " + upper +
                          " field.");
}

// Registered for any number of arguments, so the count is checked here before argv[1] is touched.
// A bad type is reported even when the value is NULL, since the type is parsed first.
void convert(sqlite3_context* context, int argc, sqlite3_value** argv) {
  TypeDecl type;
  if (argc < 2 || !parseSpec(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), type)) {
    return raise(context, 2715, "Can't find type.");
  }
  sqlite3_value* v = argv[1];
  // Read before any text or blob access: those may convert the value in place, after which its
  // reported type can no longer be relied on.
  const int kind = sqlite3_value_type(v);
  if (kind == SQLITE_NULL) return sqlite3_result_null(context);
  const TypeInfo info = typeInfo(type);
  switch (info.valueClass) {
    case ValueClass::Text: {
      std::string text = valueText(v);
      // SQLite would write the float 1 as "1.0"; %.15g gives "1", and 0.1 stays "0.1" without the
      // noise of further digits.
      if (kind == SQLITE_FLOAT) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_value_double(v));
        text = buffer;
      }
      // Longer text is cut without an error, so 'abcdef' as varchar(3) gives 'abc'; shorter text
      // is not padded. The type text has no limit.
      if (type.name != "text" && text.size() > static_cast<size_t>(type.length)) text.resize(type.length);
      return resultText(context, text);
    }
    case ValueClass::Binary: {
      const void* bytes = sqlite3_value_blob(v);
      int size = sqlite3_value_bytes(v);
      if (type.name != "image" && size > type.length) size = type.length;
      return sqlite3_result_blob(context, bytes, size, SQLITE_TRANSIENT);
    }
    case ValueClass::Integer: {
      if (kind == SQLITE_INTEGER) return sqlite3_result_int64(context, sqlite3_value_int64(v));
      // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
      if (kind == SQLITE_FLOAT) return sqlite3_result_int64(context, static_cast<long long>(sqlite3_value_double(v)));
      std::string text = valueText(v);
      Decimal d;
      int64_t n = 0;
      // Text is held to a stricter rule than a float: where the parsed decimal keeps a scale, as
      // with '12.5', it is an error and not truncated.
      if (!Decimal::parse(text.data(), text.size(), d) || d.scale != 0 || !d.toInteger(n)) {
        return conversionError(context, v, type);
      }
      return sqlite3_result_int64(context, n);
    }
    case ValueClass::Real: {
      if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return sqlite3_result_double(context, sqlite3_value_double(v));
      std::string text = valueText(v);
      Decimal d;
      if (!Decimal::parse(text.data(), text.size(), d)) return conversionError(context, v, type);
      return sqlite3_result_double(context, d.toDouble());
    }
    case ValueClass::DateTime: {
      std::string text = valueText(v);
      DateTime dt;
      if (!DateTime::parse(text.data(), text.size(), dt)) return conversionError(context, v, type);
      // Rounds to the nearest minute by integer division, halves upward: 89999 ms becomes 60000
      // and 90000 ms becomes 120000.
      if (type.name == "smalldatetime") dt.milliseconds = (dt.milliseconds + 30000) / 60000 * 60000;
      char buffer[40];
      dt.formatStored(buffer, sizeof buffer);
      return resultText(context, buffer);
    }
    case ValueClass::Decimal: {
      Decimal d;
      bool ok;
      if (kind == SQLITE_INTEGER) {
        d = Decimal::fromInteger(sqlite3_value_int64(v));
        ok = true;
      } else if (kind == SQLITE_FLOAT) {
        ok = Decimal::fromDouble(sqlite3_value_double(v), type.scale, d);
      } else {
        std::string text = valueText(v);
        ok = Decimal::parse(text.data(), text.size(), d);
      }
      if (!ok) return conversionError(context, v, type);
      // Rescaling comes before the digit check so that the check sees the value as it will be
      // returned. For numeric(5,2) at most 5 - 2 = 3 integer digits fit: 123.45 passes, 1234.5
      // raises 247.
      d.rescale(type.scale);
      if (d.integerDigits() > type.precision - type.scale) {
        return raise(context, 247, "Arithmetic overflow during explicit conversion to a " + type.name + " field.");
      }
      int64_t n = 0;
      // A whole number too large for 64 bits fails toInteger and falls through to the double or
      // text form below.
      if (type.scale == 0 && d.toInteger(n)) return sqlite3_result_int64(context, n);
      // A double holds 15 digits; a value with more stays exact as its text.
      const int kDoubleDigits = 15;
      if (d.length <= kDoubleDigits) return sqlite3_result_double(context, d.toDouble());
      char text[Decimal::kMaxDigits + 8];
      size_t size = d.format(text, sizeof text);
      return sqlite3_result_text(context, text, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    case ValueClass::Dynamic: break;
  }
  // Reached only for Dynamic, whose value passes through with its own type and bytes.
  sqlite3_result_value(context, v);
}

// Whether bytes [v, v + n) match the binary pattern [p, p + m): '%' (0x25) stands for any run of
// bytes, '_' (0x5f) for any one byte, every other byte for itself.
bool matchesBinaryPattern(const unsigned char* v, size_t n, const unsigned char* p, size_t m) {
  // When a byte fails to match, the last '%' takes one byte more and the rest of the pattern is
  // tried again. Value 01 02 03 02 with pattern 25 02: the first 02 matches but leaves bytes over,
  // so the run grows until the final 02 ends both. Retrying just the last '%' is enough, since a
  // longer run for an earlier one gains nothing.
  size_t i = 0, j = 0;
  // m cannot be the index of a '%', so it marks that none was seen.
  size_t star = m, resume = 0;  // the last '%' seen, and where its run ends for now
  while (i < n) {
    // Tested before the literal comparison, so a 0x25 in the pattern is a wildcard even when the
    // value holds 0x25 at this place.
    if (j < m && p[j] == '%') {
      star = j++;
      resume = i;
    } else if (j < m && (p[j] == '_' || p[j] == v[i])) {
      ++i;
      ++j;
    } else if (star != m) {
      j = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (j < m && p[j] == '%') ++j;
  // With the value used up, what is left of the pattern may only be '%'. An empty value thus
  // matches an empty pattern or one made of '%' alone.
  return j == m;
}

// ctlib_binary_like(value, pattern): LIKE with a binary pattern, byte for byte (SQLite's own LIKE
// reads both sides as text).
void binaryLike(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    return sqlite3_result_null(context);
  }
  // A zero-length blob comes back as a null pointer; its size is 0, so the matcher never reads
  // through it.
  const unsigned char* value = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
  const size_t valueSize = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
  const unsigned char* pattern = static_cast<const unsigned char*>(sqlite3_value_blob(argv[1]));
  const size_t patternSize = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
  sqlite3_result_int(context, matchesBinaryPattern(value, valueSize, pattern, patternSize) ? 1 : 0);
}

}  // namespace

// SQLITE_DETERMINISTIC lets SQLite evaluate a call with constant arguments once. The clock and
// session functions go without it, as their answers change between calls with equal arguments.
// SQLITE_INNOCUOUS keeps ctlib_binary_like callable from triggers and views on a handle with
// TRUSTED_SCHEMA off, as openDatabase sets it.
void registerFunctions(sqlite3* db, Session* session) {
  const int flags = SQLITE_UTF8;
  sqlite3_create_function(db, "getdate", 0, flags, nullptr, getdate, nullptr, nullptr);
  sqlite3_create_function(db, "user_name", 0, flags, session, userName, nullptr, nullptr);
  sqlite3_create_function(db, "suser_name", 0, flags, session, suserName, nullptr, nullptr);
  sqlite3_create_function(db, "db_name", 0, flags, session, dbName, nullptr, nullptr);
  sqlite3_create_function(db, "ctlib_global", 1, flags, session, global, nullptr, nullptr);
  sqlite3_create_function(db, "ctlib_datalength", 1, flags | SQLITE_DETERMINISTIC, nullptr, datalength, nullptr,
                          nullptr);
  sqlite3_create_function(db, "ctlib_convert", -1, flags | SQLITE_DETERMINISTIC, nullptr, convert, nullptr, nullptr);
  sqlite3_create_function(db, "ctlib_binary_like", 2, flags | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          binaryLike, nullptr, nullptr);
  registerNumericFunctions(db);
}

}  // namespace ctlib
