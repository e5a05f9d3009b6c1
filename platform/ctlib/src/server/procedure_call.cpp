/*
 * Runs one stored procedure call and queues what it gives. The constructor finds the procedure and
 * reads its text again, binds the arguments, runs a native body if findNative gives one, and calls
 * runAhead, which works in steps and pauses while rows are held. Parameters and declared variables
 * share one store: variables_ has names and types under the lower-case name, values_ the current
 * values in order. buildLast then makes the output parameters and the status. checkProcedureBody
 * goes through the same kinds of statement without running them, so it and run have to change
 * together.
 */
#include "server/procedure_call.h"

#include "ctpublic.h"
#include "server/catalog.h"
#include "server/native_procedures.h"
#include "server/result_set.h"
#include "server/server_errors.h"
#include "server/typed_values.h"

namespace ctlib {

namespace {

// At least one token must follow the '=', so "set @a =" is not taken for an assignment.
bool isAssignment(const std::vector<Token>& t, size_t at) {
  return at + 2 < t.size() && t[at].kind == TokenKind::Variable && t[at + 1].isOperator("=");
}

Token word(const char* text, int line) { return makeToken(TokenKind::Word, text, line); }

// The value of a native's text for a parameter or column of a declared type.
SqlValue nativeValue(const std::optional<std::string>& text, const TypeDecl& type) {
  if (!text) return SqlValue();
  // A binary type takes the native's string as raw bytes; for the other types it is text, which
  // the caller still has to convert with coerceValue.
  return typeInfo(type).valueClass == ValueClass::Binary ? SqlValue::ofBlob(*text) : SqlValue::ofText(*text);
}

// The way back from nativeValue: text and binary go out byte for byte, other kinds as valueText
// writes them, and NULL as no value.
std::optional<std::string> nativeText(const SqlValue& v) {
  if (v.isNull()) return std::nullopt;
  if (v.kind == SqlValue::Kind::Text || v.kind == SqlValue::Kind::Blob) return v.bytes;
  return valueText(v);
}

// SELECT @a = x, @b = y [FROM ...] (or SET @a = x) as "SELECT x, y [FROM ...]" and its targets;
// false when an item assigns nothing.
bool assignmentSelect(const std::vector<Token>& t, size_t from, int line, std::vector<std::string>& targets,
                      std::vector<Token>& select) {
  // Takes the variables out and leaves a plain query whose column n belongs to targets[n]: "@a =
  // f(1, 2), @b = y from t" gives "select f(1, 2), y from t" with the targets @a and @b.
  select.assign(1, word("select", line));
  int depth = 0;
  size_t k = from;
  for (bool itemStart = true; k < t.size(); ++k) {
    const Token& x = t[k];
    // These words end the list at depth 0 only; the FROM of a subquery inside parentheses is
    // copied as part of its expression.
    if (depth == 0 && (x.is("from") || x.is("where") || x.is("group") || x.is("order") || x.is("having"))) break;
    if (itemStart) {
      if (!isAssignment(t, k)) return false;
      targets.push_back(t[k].text);
      // k now stands on the '=', and the loop's own ++k steps past it to the expression.
      k += 1;  // the '=' goes with the variable
      itemStart = false;
      continue;
    }
    if (x.isPunct('(')) ++depth;
    if (x.isPunct(')')) --depth;
    // A comma inside parentheses separates arguments, as in f(1, 2), and starts no new item.
    if (depth == 0 && x.isPunct(',')) itemStart = true;
    select.push_back(x);
  }
  // The clauses after the list are copied untouched; when there are none, k is at the end and
  // nothing is added.
  select.insert(select.end(), t.begin() + static_cast<long>(k), t.end());
  return true;
}

bool typeNamed(const std::string& text, TypeDecl& type) {
  std::vector<Token> t;
  TokenizeError bad;
  size_t next = 0;
  // The type must use up the whole text, so a valid type with words left after it is refused.
  return tokenize(text, t, bad) && parseTypeAt(t, 0, type, next) && next == t.size();
}

}  // namespace

ProcedureCall::ProcedureCall(Session& session, const std::string& name, const std::vector<RpcArgument>& arguments)
    : ResultQueue(session) {
  ProcedureName parsed;
  // Whatever stops find, be it a name that cannot be read, an unknown database or a stored text
  // that no longer parses, reaches the client as 2812.
  if (!parseProcedureName(name, parsed) || !find(parsed)) {
    fail(2812, "Stored procedure '" + boundedName(name) +
                   "' not found. Specify owner.objectname or use sp_help to check whether the object exists "
                   "(sp_help may produce lots of output).");
    return;
  }
  // bindArguments has already queued its own error and the end of the call when it gives false.
  if (!bindArguments(arguments)) return;
  // Looked up after find, because find may have switched the session: the current database is then
  // the procedure's own, not the caller's.
  const ctlibtest::NativeProcedure native =
      findNative(session_.server().databasePath(session_.currentDatabase()), procedure_.name);
  if (native) runNative(native);
  runAhead();
}

// Its results go before the connection goes back to its database: none may be left on the
// handle of the procedure's.
ProcedureCall::~ProcedureCall() { cancelAll(); }

// Ends the call before any of the body has run: the message, CS_CMD_FAIL, then CS_CMD_DONE.
// finished_ keeps runAhead from adding to that, and the database is restored because find may have
// switched it before the arguments were refused.
void ProcedureCall::fail(CS_INT number, const std::string& text) {
  message(number, 16, text, 1);
  pushResult(CS_CMD_FAIL, -1);
  pushResult(CS_CMD_DONE, -1);
  finished_ = true;
  leaveDatabase();
}

void ProcedureCall::message(CS_INT number, CS_INT severity, const std::string& text, int line) {
  ServerMessage m = session_.message(number, severity, text, line);
  m.procedure = procedureName_;
  pushMessage(std::move(m));
  // Severity 10 and below is informational, so a PRINT leaves the last error as it was, while a
  // RAISERROR sets it.
  if (severity > 10) session_.setLastError(number);
}

void ProcedureCall::messages(std::vector<ServerMessage>& list) {
  for (ServerMessage& m : list) m.procedure = procedureName_;
  pushMessages(list);
}

bool ProcedureCall::find(const ProcedureName& name) {
  std::string schema = "main";
  ServerMessage failure;
  if (!name.database.empty() && !session_.schemaFor(name.database, schema, failure)) return false;
  sqlite3* db = session_.handle();
  // The owners are tried in order: the one named, alone, or else the caller's own user in that
  // schema and then uid 1. The caller's procedure thus hides one of the same name under uid 1.
  std::vector<long> owners;
  if (!name.owner.empty()) {
    owners.push_back(userId(db, schema, name.owner));
  } else {
    owners.push_back(session_.userIdIn(schema));
    owners.push_back(1);
  }
  long id = 0;
  std::string text;
  bool found = false;
  for (long uid : owners) {
    // A negative uid has to be passed over here, since procedureText would take it for any owner.
    if (uid >= 0 && procedureText(db, schema, name.name, uid, name.group, id, text)) {
      found = true;
      break;
    }
  }
  bool system = false;
  // The server's own procedures are found from every database.
  if (!found && name.database.empty() && lower(name.name).compare(0, 3, "sp_") == 0 &&
      session_.schemaFor("sybsystemprocs", schema, failure)) {
    // The search is under uid 1, whatever owner the call named.
    found = procedureText(db, schema, name.name, 1, name.group, id, text);
    system = found;
  }
  if (!found) return false;
  CompileError error;
  if (!parseProcedure(text, procedure_, error)) return false;
  // Messages carry the name as the CREATE spelled it, not as the call did.
  procedureName_ = procedure_.name;
  // A procedure of another database runs there; one of sybsystemprocs in the caller's.
  const std::string database = session_.databaseOf(schema);
  if (!system && database != session_.currentDatabase() && session_.trancount() == 0) {
    // Saved before the switch, which changes currentDatabase(). A name left here means that
    // leaveDatabase has a switch to undo, so it is cleared again when the switch fails. No switch
    // is made while a transaction is open.
    previousDatabase_ = session_.currentDatabase();
    if (!session_.switchDatabase(database, failure)) {
      previousDatabase_.clear();
      return false;
    }
  }
  return true;
}

// May be called more than once: fail, buildLast and stop each do so, and after the first time
// previousDatabase_ is empty and nothing happens. A failure to go back is not reported.
void ProcedureCall::leaveDatabase() {
  if (previousDatabase_.empty()) return;
  ServerMessage ignored;
  session_.switchDatabase(previousDatabase_, ignored);
  previousDatabase_.clear();
}

bool ProcedureCall::bindArguments(const std::vector<RpcArgument>& arguments) {
  const std::vector<ProcedureParameter>& parameters = procedure_.parameters;
  // One slot a parameter, pointing into the caller's arguments; a null slot means that the default
  // is needed. If two arguments reach the same parameter, the later one stays.
  std::vector<const RpcArgument*> given(parameters.size(), nullptr);
  size_t position = 0;
  for (const RpcArgument& a : arguments) {
    size_t k = parameters.size();
    if (a.name.empty()) {
      // Only unnamed arguments move the position: with (@b = 1, 5) the 5 goes to the first
      // parameter.
      k = position++;
    } else {
      for (size_t p = 0; p < parameters.size(); ++p) {
        if (lower(parameters[p].name) == lower(a.name)) k = p;
      }
    }
    if (k >= parameters.size()) {
      // position has already moved on, so it counts from 1 here: a third unnamed argument to a
      // procedure of two parameters is reported as "Parameter 3".
      fail(8145, (a.name.empty() ? std::string("Parameter ") + std::to_string(position) : boundedName(a.name)) +
                     " is not a parameter for procedure " + boundedName(procedure_.name) + ".");
      return false;
    }
    given[k] = &a;
  }
  returned_.assign(parameters.size(), false);
  for (size_t k = 0; k < parameters.size(); ++k) {
    const ProcedureParameter& p = parameters[k];
    // Needs no conversion, as parseProcedure stored the default in the parameter's type.
    SqlValue value = p.defaultValue;
    if (given[k] == nullptr && !p.hasDefault) {
      fail(201, "Procedure '" + boundedName(procedure_.name) + "' expects parameter '" + boundedName(p.name) +
                    "', which was not supplied.");
      return false;
    }
    if (given[k] != nullptr) {
      CS_INT number = 0;
      std::string text;
      if (!coerceValue(given[k]->value, p.type, value, number, text)) {
        fail(number, text);
        return false;
      }
      // A value goes back only if the caller asked for it and the procedure declares the parameter
      // OUTPUT; one without the other gives nothing back and no error.
      returned_[k] = given[k]->returned && p.output;
    }
    variables_.names[lower(p.name)] = p.name;
    variables_.types[lower(p.name)] = p.type;
    // Appended in parameter order, so values_[k] is the value of parameter k. buildLast counts on
    // this, and DECLARE keeps it true by adding its variables after these.
    values_.emplace_back(p.name, value);
  }
  return true;
}

void ProcedureCall::runNative(const ctlibtest::NativeProcedure& body) {
  ctlibtest::NativeCall call;
  // The native sees the names as the procedure declares them, and its outputs are looked up below
  // under the same spelling.
  for (const auto& [name, value] : values_) call.arguments[name] = nativeText(value);
  body(call);
  NativeStep first;
  for (const ctlibtest::NativeCall::Message& m : call.messages) {
    ServerMessage message = session_.message(m.number, m.severity, m.text);
    message.procedure = procedureName_;
    first.messages.push_back(message);
  }
  // The body has already finished here; its messages and results are only queued as steps, with
  // the messages together in front of the first result.
  nativeSteps_.push_back(std::move(first));
  for (const ctlibtest::NativeCall::Result& r : call.results) {
    std::vector<ColumnInfo> columns;
    std::vector<TypeDecl> types;
    for (const auto& [name, typeName] : r.columns) {
      TypeDecl type;
      // A column type that cannot be read is described as varchar(255) instead of failing the
      // call.
      if (!typeNamed(typeName, type)) canonicalType("varchar", 255, -1, type);
      types.push_back(type);
      columns.push_back(describeColumn(name, type));
    }
    std::vector<std::vector<SqlValue>> rows;
    for (const auto& row : r.rows) {
      std::vector<SqlValue> values;
      for (size_t c = 0; c < types.size(); ++c) {
        SqlValue kept;
        CS_INT number = 0;
        std::string text;
        // A row shorter than the column list is filled with NULL, and so is a cell that does not
        // convert: with two int columns, the row {"7"} becomes 7, NULL.
        const SqlValue given = nativeValue(c < row.size() ? row[c] : std::nullopt, types[c]);
        values.push_back(coerceValue(given, types[c], kept, number, text) ? kept : SqlValue());
      }
      rows.push_back(std::move(values));
    }
    NativeStep step;
    step.rows = ResultSet::fromValues(session_, std::move(columns), rows);
    nativeSteps_.push_back(std::move(step));
  }
  for (auto& [name, value] : values_) {
    auto set = call.outputs.find(name);
    if (set == call.outputs.end()) continue;
    const TypeDecl& type = variables_.types[lower(name)];
    CS_INT number = 0;
    std::string text;
    SqlValue kept;
    // An output that does not convert to the declared type is ignored, and the parameter keeps the
    // value it came in with.
    if (coerceValue(nativeValue(set->second, type), type, kept, number, text)) value = kept;
  }
  status_ = call.status;
  // Makes runAhead skip the stored body, since the native has taken its place.
  returnedStatus_ = true;
}

// Takes one step a turn, in a fixed order: native steps, body statements, the closing results,
// CS_CMD_DONE. The condition is tested between steps, so a statement that gives rows holds back
// the next one until they are gone. Its place is kept in members, so a later call carries on where
// this one paused.
void ProcedureCall::runAhead() {
  while (!holdsRows() && !finished_) {
    if (!nativeSteps_.empty()) {
      NativeStep step = std::move(nativeSteps_.front());
      nativeSteps_.pop_front();
      pushMessages(step.messages);
      if (step.rows) pushRows(CS_ROW_RESULT, std::move(step.rows));
      continue;
    }
    if (!returnedStatus_ && next_ < procedure_.body.size()) {
      // next_ moves before the statement runs, so a pause on its rows does not run it a second
      // time.
      run(procedure_.body[next_++]);
      continue;
    }
    // Reached only while no rows are held, so the body's results are done with before buildLast
    // goes back to the caller's database.
    if (!lastBuilt_) {
      buildLast();
      continue;
    }
    if (!last_.empty()) {
      auto [type, rows] = std::move(last_.front());
      last_.pop_front();
      pushRows(type, std::move(rows));
      continue;
    }
    pushResult(CS_CMD_DONE, -1);
    finished_ = true;
  }
}

void ProcedureCall::rowsFinished(CS_INT rowsType, CS_INT count, bool failed) {
  // The parameters and the status end with the call's CS_CMD_DONE.
  if (rowsType == CS_PARAM_RESULT || rowsType == CS_STATUS_RESULT) return;
  ResultQueue::rowsFinished(rowsType, count, failed);
}

// finished_ is what keeps the remaining body statements from running; they stay in procedure_, and
// only the prepared results are dropped.
void ProcedureCall::stop() {
  finished_ = true;
  nativeSteps_.clear();
  last_.clear();
  leaveDatabase();
}

// The values are taken here, after the body, so the client gets what the parameters hold at the
// end. With one returned parameter at 5 and status 0, last_ holds a parameter row (5) and a status
// row (0), or the reverse order when statusFirst() is set.
void ProcedureCall::buildLast() {
  lastBuilt_ = true;
  leaveDatabase();
  std::vector<ColumnInfo> columns;
  std::vector<SqlValue> row;
  for (size_t k = 0; k < procedure_.parameters.size(); ++k) {
    if (!returned_[k]) continue;
    columns.push_back(describeColumn(procedure_.parameters[k].name, procedure_.parameters[k].type));
    row.push_back(values_[k].second);
  }
  ColumnInfo status;
  status.datatype = CS_INT_TYPE;
  status.maxlength = 4;
  status.valueClass = ValueClass::Integer;
  status.nullable = false;
  // Without returned parameters there is no CS_PARAM_RESULT at all, whereas the status is always
  // made.
  if (!columns.empty()) last_.emplace_back(CS_PARAM_RESULT, ResultSet::fromValues(session_, columns, {row}));
  auto statusRows = ResultSet::fromValues(session_, {status}, {{SqlValue::ofInteger(status_)}});
  if (session_.server().statusFirst()) {
    last_.emplace_front(CS_STATUS_RESULT, std::move(statusRows));
  } else {
    last_.emplace_back(CS_STATUS_RESULT, std::move(statusRows));
  }
}

// Runs a SELECT for the procedure's own use and reads it to the end, so no open result is left
// behind and nothing goes to the client but messages. True may still come with no rows, so callers
// test for both.
bool ProcedureCall::evaluate(std::vector<Token> select, int line, std::vector<std::vector<SqlValue>>& rows) {
  StatementSource source;
  source.tokens = std::move(select);
  source.line = line;
  Statement statement;
  CompileError error;
  // Translation needs the names and types of the variables; their values are handed over when the
  // statement runs.
  if (!session_.translate(source, statement, error, &variables_)) {
    message(error.number, error.severity, error.text, error.line);
    return false;
  }
  Outcome o = session_.run(statement, values_);
  messages(o.messages);
  if (o.kind != Outcome::Kind::Rows) return false;
  ServerMessage failure;
  ResultSet::Step step;
  while ((step = o.rows->next(failure)) == ResultSet::Step::Row) {
    std::vector<SqlValue> values;
    for (int c = 0; c < o.rows->columnCount(); ++c) values.push_back(fromDatum(o.rows->storedValue(c)));
    rows.push_back(std::move(values));
  }
  if (step == ResultSet::Step::Error) {
    failure.procedure = procedureName_;
    pushMessage(failure);
    return false;
  }
  return true;
}

// The expressions are evaluated together before any variable changes: with @a at 1, "select @a =
// @a + 1, @b = @a" sets @a to 2 and @b to 1. A query without rows leaves the variables as they
// were.
bool ProcedureCall::assign(const std::vector<Token>& t, size_t from, int line) {
  std::vector<std::string> targets;
  std::vector<Token> select;
  if (!assignmentSelect(t, from, line, targets, select)) {
    message(141, 15, "A SELECT that assigns a value to a variable must not also return rows.", line);
    return false;
  }
  std::vector<std::vector<SqlValue>> rows;
  if (!evaluate(select, line, rows) || rows.empty()) return !rows.empty();
  for (size_t n = 0; n < targets.size(); ++n) {
    const std::string key = lower(targets[n]);
    auto known = variables_.types.find(key);
    if (known == variables_.types.end()) {
      message(137, 15, "Must declare variable '" + boundedName(targets[n]) + "'.", line);
      return false;
    }
    SqlValue kept;
    CS_INT number = 0;
    std::string text;
    // Targets are set one by one, so when the second value does not convert, the first variable
    // already has its new value.
    if (!coerceValue(rows.back()[n], known->second, kept, number, text)) {
      message(number, 16, text, line);
      return false;
    }
    // values_ keeps the spelling of the declaration, so the names are lowered here: "set @total =
    // 1" reaches a variable declared as @Total.
    for (auto& [name, value] : values_) {
      if (lower(name) == key) value = kept;
    }
  }
  return true;
}

// Builds the text of PRINT and RAISERROR from a string or variable and its arguments. For "print
// 'Row %1! of %2!', @i, 10" with @i at 3, the arguments run as "select @i, 10" and the text
// becomes "Row 3 of 10". With no tokens left the text is empty and the result is true, as for a
// RAISERROR with a number alone.
bool ProcedureCall::formatted(const std::vector<Token>& t, size_t from, int line, std::string& text) {
  size_t k = from;
  text.clear();
  if (k < t.size() && t[k].kind == TokenKind::String) {
    text = t[k++].text;
  } else if (k < t.size() && t[k].kind == TokenKind::Variable) {
    std::vector<std::vector<SqlValue>> rows;
    if (!evaluate({word("select", line), t[k++]}, line, rows) || rows.empty()) return false;
    text = valueText(rows[0][0]);
  }
  if (k < t.size() && t[k].isPunct(',')) {
    std::vector<Token> select{word("select", line)};
    select.insert(select.end(), t.begin() + static_cast<long>(k + 1), t.end());
    std::vector<std::vector<SqlValue>> rows;
    if (!evaluate(select, line, rows) || rows.empty()) return false;
    // Column n of the first row replaces the mark n + 1, wherever it occurs in the text.
    for (size_t n = rows[0].size(); n-- > 0;) {
      const std::string mark = "%" + std::to_string(n + 1) + "!";
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), valueText(rows[0][n]));
    }
  } else if (k < t.size()) {
    message(102, 15, "Incorrect syntax near '" + boundedName(t[k].text) + "'.", t[k].line);
    return false;
  }
  return true;
}

// Runs one statement of the body. Errors are queued as messages and the method simply returns, so
// runAhead goes on with the next statement.
void ProcedureCall::run(const BodyStatement& statement) {
  const std::vector<Token>& t = statement.tokens;
  const int line = statement.line;
  const Token& first = t.front();
  if (first.is("declare")) {
    // DECLARE @v type [, @w type]
    for (size_t k = 1; k < t.size();) {
      TypeDecl type;
      size_t next = 0;
      if (t[k].kind != TokenKind::Variable || !parseTypeAt(t, k + 1, type, next)) {
        message(102, 15, "Incorrect syntax near '" + boundedName(t[k].text) + "'.", line);
        return;
      }
      variables_.names[lower(t[k].text)] = t[k].text;
      variables_.types[lower(t[k].text)] = type;
      // Added behind the parameters, which keeps their indexes in values_ unchanged.
      values_.emplace_back(t[k].text, SqlValue());
      k = next;
      if (k < t.size() && t[k].isPunct(',')) ++k;
    }
    return;
  }
  if ((first.is("select") || first.is("set")) && isAssignment(t, 1)) {
    assign(t, 1, line);
    return;
  }
  if (first.is("return")) {
    // Set before the expression is evaluated, so the body ends here even when the expression
    // fails.
    returnedStatus_ = true;
    if (t.size() == 1) return;
    std::vector<Token> select{word("select", line)};
    select.insert(select.end(), t.begin() + 1, t.end());
    std::vector<std::vector<SqlValue>> rows;
    TypeDecl integer;
    canonicalType("int", -1, -1, integer);
    SqlValue status;
    CS_INT number = 0;
    std::string text;
    // status_ changes only if the expression gives a row whose first value converts to int and is
    // not NULL; otherwise it keeps what it had.
    if (evaluate(select, line, rows) && !rows.empty() && coerceValue(rows[0][0], integer, status, number, text) &&
        !status.isNull()) {
      status_ = static_cast<CS_INT>(status.integer);
    }
    return;
  }
  if (first.is("raiserror")) {
    CS_INT number = 0;
    size_t k = 1;
    if (k < t.size() && t[k].kind == TokenKind::Number) {
      number = std::atoi(t[k++].text.c_str());
    } else if (k < t.size() && t[k].kind == TokenKind::Variable) {
      std::vector<std::vector<SqlValue>> rows;
      if (!evaluate({word("select", line), t[k++]}, line, rows) || rows.empty()) return;
      number = static_cast<CS_INT>(rows[0][0].integer);
    } else {
      message(102, 15, "Incorrect syntax near 'raiserror'.", line);
      return;
    }
    std::string text;
    if (k < t.size() && t[k].isPunct(',')) ++k;  // raiserror n, 'text' as well
    if (!formatted(t, k, line, text)) return;
    message(number, 16, text, line);
    return;
  }
  if (first.is("print")) {
    std::string text;
    if (formatted(t, 1, line, text)) message(0, 10, text, line);
    return;
  }
  StatementSource source;
  source.tokens = t;
  source.line = line;
  Statement translated;
  CompileError error;
  if (!session_.translate(source, translated, error, &variables_)) {
    message(error.number, error.severity, error.text, error.line);
    return;
  }
  Outcome o;
  // SQL statements get the variables' values; transaction and SET statements go through execute
  // without them. The other kinds are refused.
  switch (translated.kind) {
    case Statement::Kind::Sql: o = session_.run(translated, values_); break;
    case Statement::Kind::Begin:
    case Statement::Kind::Commit:
    case Statement::Kind::Rollback:
    case Statement::Kind::SetIsolation:
    case Statement::Kind::SetOption:
    case Statement::Kind::Empty: o = session_.execute(translated); break;
    default:
      message(102, 15, "Incorrect syntax near '" + boundedName(first.text) + "': not a statement a procedure runs here.",
              line);
      return;
  }
  // Messages are queued before the rows. An outcome without rows adds no result of its own, so an
  // INSERT is silent unless it has something to report.
  messages(o.messages);
  if (o.kind == Outcome::Kind::Rows) pushRows(CS_ROW_RESULT, std::move(o.rows));
}

// Checks a body when the procedure is made, stopping at the first error. Variables are added
// statement by statement, as run does, so one used before its DECLARE is unknown here as well.
bool checkProcedureBody(Session& session, const Procedure& procedure, CompileError& error) {
  Session::Variables variables;
  for (const ProcedureParameter& p : procedure.parameters) {
    variables.names[lower(p.name)] = p.name;
    variables.types[lower(p.name)] = p.type;
  }
  auto refuse = [&](const Token& near, const std::string& why) {
    error = CompileError();
    error.text = "Incorrect syntax near '" + boundedName(near.text) + "'" + why + ".";
    error.line = near.line;
    return false;
  };
  // Translates a statement and, for SQL, has the session check its syntax; nothing is executed. On
  // false, error is already filled, so callers just return.
  auto compiles = [&](std::vector<Token> tokens, int line) {
    StatementSource source;
    source.tokens = std::move(tokens);
    source.line = line;
    Statement statement;
    if (!session.translate(source, statement, error, &variables)) return false;
    switch (statement.kind) {
      case Statement::Kind::Sql: {
        ServerMessage syntax;
        if (session.syntaxError(statement, syntax)) {
          error.number = syntax.number;
          error.severity = syntax.severity;
          error.text = syntax.text;
          error.line = syntax.line;
          return false;
        }
        return true;
      }
      case Statement::Kind::Begin:
      case Statement::Kind::Commit:
      case Statement::Kind::Rollback:
      case Statement::Kind::SetIsolation:
      case Statement::Kind::SetOption: return true;
      default: return refuse(source.tokens.front(), ": not a statement a procedure runs here");
    }
  };
  for (const BodyStatement& b : procedure.body) {
    const std::vector<Token>& t = b.tokens;
    const Token& first = t.front();
    if (first.is("declare")) {
      for (size_t k = 1; k < t.size();) {
        TypeDecl type;
        size_t next = 0;
        if (t[k].kind != TokenKind::Variable || !parseTypeAt(t, k + 1, type, next)) return refuse(t[k], "");
        variables.names[lower(t[k].text)] = t[k].text;
        variables.types[lower(t[k].text)] = type;
        k = next;
        if (k < t.size() && t[k].isPunct(',')) ++k;
      }
    } else if ((first.is("select") || first.is("set")) && isAssignment(t, 1)) {
      std::vector<std::string> targets;
      std::vector<Token> select;
      if (!assignmentSelect(t, 1, b.line, targets, select)) return refuse(first, ": a SELECT that assigns returns no rows");
      // assignmentSelect has taken the targets out of the query, so translating it would not
      // notice an undeclared one; they are checked here by name.
      for (const std::string& target : targets) {
        if (variables.names.count(lower(target)) == 0) {
          error = CompileError();
          error.number = 137;
          error.text = "Must declare variable '" + boundedName(target) + "'.";
          error.line = b.line;
          return false;
        }
      }
      if (!compiles(select, b.line)) return false;
    } else if (first.is("return")) {
      if (t.size() > 1) {
        // Wrapped in a SELECT in the same way as run does it, so what is checked is what will run.
        std::vector<Token> select{word("select", b.line)};
        select.insert(select.end(), t.begin() + 1, t.end());
        if (!compiles(select, b.line)) return false;
      }
    } else if (first.is("raiserror") || first.is("print")) {
      // Only the presence of something after the word is checked; the number, text and arguments
      // are first looked at when the statement runs.
      if (t.size() < 2) return refuse(first, "");
    } else if (!compiles(t, b.line)) {
      return false;
    }
  }
  return true;
}

}  // namespace ctlib
