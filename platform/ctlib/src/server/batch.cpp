#include "server/batch.h"

#include "ctpublic.h"
#include "server/procedure_call.h"
#include "server/result_set.h"
#include "server/session.h"

namespace ctlib {

Batch::Batch(Session& session, const std::string& text) : ResultQueue(session) {
  // The next row an inserter sends: a change of a shape that compiled before, run at once (a
  // fresh queue holds nothing that would hold it back) from the session's own translation.
  if (const Statement* known = session_.translateKnown(text)) {
    count_ = next_ = 1;
    run(*known);
    return;
  }
  CompileError error;
  bool ok = splitBatch(text, sources_, error);
  count_ = ok ? sources_.size() : 0;
  // Every statement must compile before any of them runs.
  for (size_t k = 0; ok && k < sources_.size(); ++k) {
    Statement statement;
    ok = session_.translate(sources_[k], statement, error);
    ServerMessage syntax;
    if (ok && session_.syntaxError(statement, syntax)) {
      compileFailure(syntax);
      return;
    }
    if (ok && k == 0) first_ = std::move(statement);
  }
  if (!ok) {
    compileFailure(session_.message(error.number, error.severity, error.text, error.line));
    return;
  }
  if (sources_.size() == 1) session_.rememberText(text, sources_[0]);
  runAhead();
}

Batch::~Batch() = default;

void Batch::compileFailure(const ServerMessage& message) {
  pushMessage(message);
  pushResult(CS_CMD_FAIL, -1);
  pushResult(CS_CMD_DONE, -1);
  sources_.clear();
  count_ = 0;
}

void Batch::runAhead() {
  while (!holdsRows() && !holdsQueue() && next_ < count_) {
    // The first as the compile check translated it: nothing ran before it.
    if (next_ == 0) {
      ++next_;
      run(first_);
      continue;
    }
    // Translated again now: an earlier statement may have changed the database.
    Statement statement;
    CompileError error;
    if (!session_.translate(sources_[next_++], statement, error)) {
      pushMessage(session_.message(error.number, error.severity, error.text, error.line));
      pushResult(CS_CMD_FAIL, -1);
      pushResult(CS_CMD_DONE, -1);
      continue;
    }
    run(statement);
  }
}

void Batch::run(const Statement& statement) {
  if (statement.kind == Statement::Kind::Exec) {
    // The procedure's results come next, as an RPC's do.
    std::vector<RpcArgument> arguments;
    for (const Statement::Argument& a : statement.arguments) arguments.push_back(RpcArgument{a.name, a.value, false});
    pushQueue(std::make_unique<ProcedureCall>(session_, statement.argument, arguments));
    return;
  }
  Outcome outcome = session_.execute(statement);
  pushMessages(outcome.messages);
  switch (outcome.kind) {
    case Outcome::Kind::Nothing: break;
    case Outcome::Kind::Succeeded:
      pushResult(CS_CMD_SUCCEED, outcome.count);
      pushResult(CS_CMD_DONE, outcome.count);
      break;
    case Outcome::Kind::Failed:
      pushResult(CS_CMD_FAIL, -1);
      pushResult(CS_CMD_DONE, -1);
      break;
    case Outcome::Kind::Rows: pushRows(CS_ROW_RESULT, std::move(outcome.rows)); break;
  }
}

}  // namespace ctlib
