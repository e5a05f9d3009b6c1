#include "server/batch.h"

#include "ctpublic.h"
#include "server/result_set.h"
#include "server/session.h"

namespace ctlib {

Batch::Batch(Session& session, const std::string& text) : session_(session) {
  CompileError error;
  bool ok = splitBatch(text, sources_, error);
  // Every statement must compile before any of them runs.
  for (size_t k = 0; ok && k < sources_.size(); ++k) {
    Statement statement;
    ok = session_.translate(sources_[k], statement, error);
    ServerMessage syntax;
    if (ok && session_.syntaxError(statement, syntax)) {
      Event e;
      e.isMessage = true;
      e.message = syntax;
      events_.push_back(e);
      pushResult(CS_CMD_FAIL, -1);
      pushResult(CS_CMD_DONE, -1);
      sources_.clear();
      return;
    }
  }
  if (!ok) {
    Event e;
    e.isMessage = true;
    e.message = session_.message(error.number, error.severity, error.text, error.line);
    events_.push_back(e);
    pushResult(CS_CMD_FAIL, -1);
    pushResult(CS_CMD_DONE, -1);
    sources_.clear();
    return;
  }
  runAhead();
}

Batch::~Batch() = default;

void Batch::pushResult(CS_INT type, CS_INT count) {
  Event e;
  e.type = type;
  e.count = count;
  events_.push_back(e);
}

void Batch::runAhead() {
  while (!rows_ && next_ < sources_.size()) {
    Statement statement;
    CompileError error;
    // Translated again now: an earlier statement may have changed the database.
    if (!session_.translate(sources_[next_++], statement, error)) {
      Event e;
      e.isMessage = true;
      e.message = session_.message(error.number, error.severity, error.text, error.line);
      events_.push_back(e);
      pushResult(CS_CMD_FAIL, -1);
      pushResult(CS_CMD_DONE, -1);
      continue;
    }
    Outcome outcome = session_.execute(statement);
    for (ServerMessage& m : outcome.messages) {
      Event e;
      e.isMessage = true;
      e.message = std::move(m);
      events_.push_back(std::move(e));
    }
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
      case Outcome::Kind::Rows:
        rows_ = std::move(outcome.rows);
        rowsQueued_ = true;
        pushResult(CS_ROW_RESULT, -1);
        break;
    }
  }
}

CS_RETCODE Batch::next(CS_INT& type, CS_INT& count, std::vector<ServerMessage>& messages) {
  for (;;) {
    while (!events_.empty() && events_.front().isMessage) {
      messages.push_back(std::move(events_.front().message));
      events_.pop_front();
    }
    if (!events_.empty()) {
      type = events_.front().type;
      count = events_.front().count;
      events_.pop_front();
      if (type == CS_ROW_RESULT) rowsQueued_ = false;
      return CS_SUCCEED;
    }
    if (rows_ || next_ >= sources_.size()) return CS_END_RESULTS;
    runAhead();
  }
}

void Batch::finishRows(bool failed) {
  if (!rows_) return;
  CS_INT count = rows_->rowsReturned();
  session_.setLastRowCount(count);
  rows_.reset();
  if (failed) pushResult(CS_CMD_FAIL, -1);
  pushResult(CS_CMD_DONE, failed ? -1 : count);
  runAhead();
}

void Batch::cancelAll() {
  events_.clear();
  rows_.reset();
  rowsQueued_ = false;
  next_ = sources_.size();
}

}  // namespace ctlib
