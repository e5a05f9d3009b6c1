/*
 * Turns the text of CREATE PROCEDURE into a Procedure and moves that text in and out of the
 * catalog tables. parseProcedure walks one token vector with a single index, from the header
 * through the parameters to AS, and hands the rest to splitBody, which cuts it into statements
 * without judging whether they can run. recordProcedure writes the parsed header to sysobjects and
 * syscolumns and the source to syscomments; procedureText joins the source again, ready for
 * parseProcedure. Nothing is kept between calls, and a failure comes back as false.
 */
#include "server/procedure.h"

#include <cstdlib>

#include "datetime.h"
#include "server/catalog.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"
#include "server/typed_values.h"

namespace ctlib {

namespace {

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }

// A literal default: a number (with its sign), a string, a binary, NULL.
bool literal(const std::vector<Token>& t, size_t& k, SqlValue& out) {
  bool negative = false;
  // The sign is taken before the kind of literal is known, so the string, binary and NULL cases
  // give back !negative: -5 is a default, -'a' is not.
  if (k < t.size() && (t[k].isOperator("-") || t[k].isOperator("+"))) negative = t[k++].isOperator("-");
  if (k >= t.size()) return false;
  // The token is passed even when it is then refused; parseProcedure relies on this when it names
  // t[k - 1] in its syntax error.
  const Token& x = t[k++];
  switch (x.kind) {
    case TokenKind::Number: {
      const std::string text = (negative ? "-" : "") + x.text;
      // Digits without a point or exponent are tried as an integer: -12 becomes one, while 1.50
      // and 2e3 go on as text.
      if (x.text.find_first_of(".eE") == std::string::npos) {
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (*end == '\0') {
          out = SqlValue::ofInteger(v);
          return true;
        }
      }
      // Kept as its text: exact numerics take it whole.
      out = SqlValue::ofText(text);
      return true;
    }
    case TokenKind::String: out = SqlValue::ofText(x.text); return !negative;
    case TokenKind::Hex: {
      std::string bytes;
      // Two digits make a byte, so an odd count gets a leading zero: abc is read as 0abc and gives
      // the bytes 0a and bc.
      const std::string digits = x.text.size() % 2 != 0 ? "0" + x.text : x.text;
      for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
      }
      out = SqlValue::ofBlob(bytes);
      return !negative;
    }
    case TokenKind::Word:
      if (x.is("null")) {
        out = SqlValue();
        return !negative;
      }
      return false;
    default: return false;
  }
}

// Decides whether x begins a new statement, given the tokens gathered so far. IF, WHILE, ELSE and
// END are in the list too, so that they come to stand at the front of a statement instead of being
// swallowed by the one before.
bool startsStatement(const Token& x, const std::vector<Token>& current) {
  static const char* const starts[] = {"insert", "update",  "delete", "return", "raiserror", "print",  "declare",
                                       "exec",   "execute", "if",     "while",  "begin",     "commit", "rollback",
                                       "truncate", "create", "drop",  "use",    "waitfor",   "else",   "end"};
  // With nothing gathered there is no statement to end; the test also keeps front() and back()
  // below valid.
  if (current.empty() || x.kind != TokenKind::Word) return false;
  const Token& first = current.front();
  const Token& previous = current.back();
  auto has = [&](const char* word) {
    for (const Token& c : current) {
      if (c.is(word)) return true;
    }
    return false;
  };
  // A SELECT after UNION [ALL] continues the query. An INSERT without VALUES takes the first
  // SELECT: in "insert t select a from u select b" the first one stays, and the second finds
  // has("select") true and starts a statement.
  if (x.is("select")) {
    if (previous.is("union") || previous.is("all")) return false;
    // INSERT ... SELECT
    return !(first.is("insert") && !has("values") && !has("select"));
  }
  // The first SET belongs to its UPDATE and a second one does not: "update t set a = 1 set @v = 2"
  // is cut before the second.
  if (x.is("set")) return !(first.is("update") && !has("set"));
  // "begin tran", "commit tran" and the like stay one statement; FOR UPDATE stays the SELECT's.
  if ((x.is("update") || x.is("delete")) && previous.is("for")) return false;
  for (const char* s : starts) {
    if (x.is(s)) return true;
  }
  return false;
}

// Cuts are made at parenthesis depth 0 only, so a subquery stays with its statement. Statements
// without tokens are dropped, and run and checkProcedureBody depend on that when they take
// front().
std::vector<BodyStatement> splitBody(const std::vector<Token>& t, size_t from) {
  std::vector<BodyStatement> body;
  BodyStatement current;
  int depth = 0;
  auto finish = [&]() {
    if (!current.tokens.empty()) {
      current.line = current.tokens.front().line;
      body.push_back(std::move(current));
    }
    // The tokens were moved away by push_back, so a fresh statement is started rather than reusing
    // what the move left.
    current = BodyStatement();
  };
  for (size_t k = from; k < t.size(); ++k) {
    const Token& x = t[k];
    if (depth == 0 && x.isPunct(';')) {
      finish();
      continue;
    }
    if (depth == 0 && startsStatement(x, current.tokens)) finish();
    if (x.isPunct('(')) ++depth;
    if (x.isPunct(')')) --depth;
    current.tokens.push_back(x);
  }
  finish();
  return body;
}

// Gives false in each case, so that a caller can return it directly. An index past the end falls
// back to the last token, which gives a text that stops too early a word and a line to name.
bool syntax(CompileError& error, const std::vector<Token>& t, size_t k) {
  error = CompileError();
  if (t.empty()) {
    error.text = "Incorrect syntax near ''.";
    return false;
  }
  const Token& near = t[k < t.size() ? k : t.size() - 1];
  error.text = "Incorrect syntax near '" + boundedName(near.text) + "'.";
  error.line = near.line;
  return false;
}

}  // namespace

bool parseProcedure(const std::string& text, Procedure& out, CompileError& error) {
  std::vector<Token> t;
  TokenizeError bad;
  if (!tokenize(text, t, bad)) {
    error = CompileError();
    error.text = "Incorrect syntax near '" + bad.near + "'.";
    error.line = bad.line;
    return false;
  }
  out = Procedure();
  size_t k = 2;
  // The shortest header has four tokens (create, proc, a name, as); testing the size first keeps
  // the indexing after it in range.
  if (t.size() < 4 || !t[0].is("create") || !(t[1].is("proc") || t[1].is("procedure")) || !isName(t[k])) {
    return syntax(error, t, k);
  }
  out.name = t[k++].text;
  // The first name was taken for the procedure's, and a dot after it shows that it was the
  // owner's: for dbo.p, name goes from dbo to p.
  if (k + 1 < t.size() && t[k].isPunct('.') && isName(t[k + 1])) {
    out.owner = out.name;
    out.name = t[k + 1].text;
    k += 2;
  }
  if (k + 1 < t.size() && t[k].isPunct(';') && t[k + 1].kind == TokenKind::Number) {
    out.group = std::atoi(t[k + 1].text.c_str());
    if (out.group < 1 || out.group > 32767) return syntax(error, t, k + 1);
    k += 2;
  }
  const bool parenthesised = k < t.size() && t[k].isPunct('(');
  if (parenthesised) ++k;
  while (k < t.size() && t[k].kind == TokenKind::Variable) {
    ProcedureParameter p;
    p.name = t[k++].text;
    size_t next = 0;
    if (!parseTypeAt(t, k, p.type, next)) {
      error = CompileError();
      error.number = 2715;
      error.severity = 16;
      error.text = "Can't find type '" + boundedName(k < t.size() ? t[k].text : std::string()) + "'.";
      // When the text ends where the type should be, k is past the last token and the line is that
      // of the variable before it.
      error.line = t[k < t.size() ? k : k - 1].line;
      return false;
    }
    k = next;
    if (k < t.size() && t[k].isOperator("=")) {
      ++k;
      SqlValue given;
      if (!literal(t, k, given)) return syntax(error, t, k - 1);
      CS_INT number = 0;
      std::string message;
      // The default is converted to the parameter's type now, so a bad one is refused here and
      // bindArguments can use defaultValue as it stands.
      if (!coerceValue(given, p.type, p.defaultValue, number, message)) {
        error = CompileError();
        error.number = number;
        error.severity = 16;
        error.text = message;
        error.line = t[k - 1].line;
        return false;
      }
      p.hasDefault = true;
    }
    if (k < t.size() && (t[k].is("output") || t[k].is("out"))) {
      p.output = true;
      ++k;
    }
    // Compared in lower case because a call keys its variables that way: @A and @a would share one
    // entry.
    for (const ProcedureParameter& other : out.parameters) {
      if (lower(other.name) == lower(p.name)) {
        error = CompileError();
        error.number = 134;
        error.severity = 15;
        error.text = "The variable name '" + boundedName(p.name) + "' has already been declared.";
        error.line = t[k - 1].line;
        return false;
      }
    }
    out.parameters.push_back(std::move(p));
    if (k < t.size() && t[k].isPunct(',')) ++k;
  }
  if (parenthesised) {
    if (k >= t.size() || !t[k].isPunct(')')) return syntax(error, t, k);
    ++k;
  }
  // Accepted and passed over; nothing of it is kept in out.
  if (k + 1 < t.size() && t[k].is("with") && t[k + 1].is("recompile")) k += 2;
  if (k >= t.size() || !t[k].is("as")) return syntax(error, t, k);
  out.body = splitBody(t, k + 1);
  return true;
}

bool parseProcedureName(const std::string& text, ProcedureName& out) {
  std::vector<Token> t;
  TokenizeError bad;
  if (!tokenize(text, t, bad) || t.empty()) return false;
  out = ProcedureName();
  std::vector<std::string> parts;
  size_t k = 0;
  // Each turn adds one part, an empty string where no name stands, and goes on only after a dot:
  // d..p gives "d", "" and "p", hence database d and an empty owner.
  for (;;) {
    if (k < t.size() && isName(t[k])) {
      parts.push_back(t[k++].text);
    } else {
      parts.push_back(std::string());
    }
    if (k < t.size() && t[k].isPunct('.')) {
      ++k;
      continue;
    }
    break;
  }
  if (k + 1 < t.size() && t[k].isPunct(';') && t[k + 1].kind == TokenKind::Number) {
    out.group = std::atoi(t[k + 1].text.c_str());
    k += 2;
  }
  // Refuses left-over tokens, a fourth part, a missing last name (as in "p.") and a group below 1.
  if (k != t.size() || parts.size() > 3 || parts.back().empty() || out.group < 1) return false;
  out.name = parts.back();
  if (parts.size() >= 2) out.owner = parts[parts.size() - 2];
  if (parts.size() == 3) out.database = parts[0];
  // "..p" has three parts with an empty first one and is refused, while ".p" passes with an empty
  // owner.
  return !(parts.size() == 3 && out.database.empty());
}

bool recordProcedure(sqlite3* db, const std::string& schema, const Procedure& p, long uid, const std::string& text,
                     CS_INT& number, std::string& message) {
  const std::string s = quoteIdentifier(schema);
  std::string type;
  long id = objectId(db, schema, p.name, &type);
  const std::string exists = "There is already an object named '" + boundedName(p.name) + "' in the database.";
  // sqlite3_errmsg tells of the latest call on the connection, so this has to run straight after
  // the one that failed.
  auto engine = [&]() {
    number = 50000;
    message = sqlite3_errmsg(db);
    return false;
  };
  if (id != 0 && type != "P") {
    number = 2714;
    message = exists;
    return false;
  }
  // The name is a procedure already: its id is reused and only the group has to be new. With p;1
  // stored, p;2 goes on under the same id and a second p;1 gets 2714.
  if (id != 0) {
    Prepared group(db, "SELECT 1 FROM " + s + ".syscomments WHERE id = ? AND number = ?");
    if (group.ok() && group.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(p.group)).step() ==
                          SQLITE_ROW) {
      number = 2714;
      message = exists;
      return false;
    }
  } else {
    Prepared object(db, "INSERT INTO " + s + ".sysobjects (name, uid, type, userstat, sysstat, crdate, deltrig, "
                                             "instrig, updtrig, seltrig) VALUES (?, ?, 'P', 0, 0, ?, 0, 0, 0, 0)");
    char now[40];
    // formatStored fills the buffer and gives the length; arguments are evaluated before the
    // string is built, so it copies the finished text.
    const std::string created(now, DateTime::now().formatStored(now, sizeof now));
    if (!object.ok() || object.bind(1, p.name).bind(2, static_cast<long long>(uid)).bind(3, created).step() != SQLITE_DONE) {
      return engine();
    }
    // The object's id is the rowid of the row just inserted, so it must be read before any other
    // insert on this connection.
    id = static_cast<long>(sqlite3_last_insert_rowid(db));
  }
  Prepared column(db, "INSERT INTO " + s + ".syscolumns VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, 0, ?, NULL, ?, ?)");
  if (!column.ok()) return engine();
  for (size_t k = 0; k < p.parameters.size(); ++k) {
    const ProcedureParameter& parameter = p.parameters[k];
    const CatalogType c = catalogType(parameter.type);
    // One prepared statement serves the parameters in turn; sqlite3_reset makes it ready again but
    // keeps the old bindings.
    sqlite3_reset(column.get());
    column.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(p.group));
    column.bind(3, static_cast<long long>(k + 1));
    column.bind(4, kColumnAllowsNulls | (parameter.output ? kParameterIsOutput : 0));
    column.bind(5, static_cast<long long>(c.type)).bind(6, static_cast<long long>(c.length));
    column.bind(7, static_cast<long long>(c.usertype)).bind(8, parameter.name);
    if (parameter.type.name == "numeric" || parameter.type.name == "decimal") {
      column.bind(9, static_cast<long long>(parameter.type.precision)).bind(10, static_cast<long long>(parameter.type.scale));
    } else {
      // Without these two, a parameter that follows a numeric(10,2) one would inherit its 10 and
      // 2.
      sqlite3_bind_null(column.get(), 9);
      sqlite3_bind_null(column.get(), 10);
    }
    if (column.step() != SQLITE_DONE) return engine();
  }
  std::string error;
  if (!recordText(db, schema, id, p.group, text, error)) {
    number = 50000;
    message = error;
    return false;
  }
  return true;
}

// The id is set as soon as the object is found, even when the group then has no rows and the
// result is false.
bool procedureText(sqlite3* db, const std::string& schema, const std::string& name, long uid, int group, long& id,
                   std::string& text) {
  const std::string s = quoteIdentifier(schema);
  Prepared object(db, "SELECT id FROM " + s + ".sysobjects WHERE name = ? AND type = 'P' AND (? < 0 OR uid = ?)");
  if (!object.ok()) return false;
  object.bind(1, name).bind(2, static_cast<long long>(uid)).bind(3, static_cast<long long>(uid));
  if (object.step() != SQLITE_ROW) return false;
  id = static_cast<long>(sqlite3_column_int64(object.get(), 0));
  Prepared rows(db, "SELECT text FROM " + s + ".syscomments WHERE id = ? AND number = ? ORDER BY colid");
  if (!rows.ok()) return false;
  rows.bind(1, static_cast<long long>(id)).bind(2, static_cast<long long>(group));
  bool found = false;
  text.clear();
  while (rows.step() == SQLITE_ROW) {
    found = true;
    const unsigned char* chunk = sqlite3_column_text(rows.get(), 0);
    if (chunk != nullptr) text += reinterpret_cast<const char*>(chunk);
  }
  return found;
}

}  // namespace ctlib
