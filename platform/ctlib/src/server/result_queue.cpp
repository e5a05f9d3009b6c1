/*
 * Hands a command's messages and result types to the caller in the order they were queued, and
 * runs more of the command only when the queue is empty. Subclasses push events from runAhead(),
 * and next() takes them off one result at a time. A row result halts this: once its type is out,
 * next() gives CS_END_RESULTS until finishRows() drops the rows, queues their ending and runs on.
 * An inner queue takes over when the events ahead of it are gone.
 */
#include "server/result_queue.h"

#include "ctpublic.h"
#include "server/result_set.h"
#include "server/session.h"

namespace ctlib {

ResultQueue::ResultQueue(Session& session) : session_(session) {}
ResultQueue::~ResultQueue() = default;

void ResultQueue::pushMessage(ServerMessage message) {
  Event e;
  e.isMessage = true;
  e.message = std::move(message);
  events_.push_back(std::move(e));
}

void ResultQueue::pushMessages(std::vector<ServerMessage>& messages) {
  for (ServerMessage& m : messages) pushMessage(std::move(m));
  messages.clear();
}

void ResultQueue::pushResult(CS_INT type, CS_INT count) {
  Event e;
  e.type = type;
  e.count = count;
  events_.push_back(std::move(e));
}

void ResultQueue::pushRows(CS_INT type, std::unique_ptr<ResultSet> rows) {
  ownedRows_ = std::move(rows);
  pushBorrowedRows(type, ownedRows_.get());
}

void ResultQueue::pushBorrowedRows(CS_INT type, ResultSet* rows) {
  rows_ = rows;
  rowsType_ = type;
  rowsQueued_ = true;
  pushResult(type, -1);
}

void ResultQueue::pushQueue(std::unique_ptr<ResultQueue> inner) { inner_ = std::move(inner); }

CS_RETCODE ResultQueue::next(CS_INT& type, CS_INT& count, std::vector<ServerMessage>& messages) {
  for (;;) {
    while (!events_.empty() && events_.front().isMessage) {
      messages.push_back(std::move(events_.front().message));
      events_.pop_front();
    }
    if (!events_.empty()) {
      type = events_.front().type;
      count = events_.front().count;
      events_.pop_front();
      // The row type has now gone out, so rowsPending() turns true and the rows can be read.
      if (rows_ != nullptr && type == rowsType_ && rowsQueued_) rowsQueued_ = false;
      return CS_SUCCEED;
    }
    // What came before an inner queue has gone out: now its results, to its end.
    if (inner_) {
      const CS_RETCODE rc = inner_->next(type, count, messages);
      if (rc != CS_END_RESULTS) return rc;
      inner_.reset();
      continue;
    }
    // runAhead() must queue something or make moreToRun() false, or this loop would never end.
    if (rows_ != nullptr || !moreToRun()) return CS_END_RESULTS;
    runAhead();
  }
}

void ResultQueue::rowsFinished(CS_INT, CS_INT count, bool failed) {
  if (failed) pushResult(CS_CMD_FAIL, -1);
  pushResult(CS_CMD_DONE, failed ? -1 : count);
}

void ResultQueue::finishRows(bool failed) {
  if (inner_) {
    inner_->finishRows(failed);
    return;
  }
  if (rows_ == nullptr) return;
  // Count and type are copied first because dropping ownedRows_ destroys the result. rows_ must be
  // null before the hooks run, since they may queue the next row result.
  const CS_INT count = rows_->rowsReturned();
  const CS_INT type = rowsType_;
  session_.setLastRowCount(count);
  rows_ = nullptr;
  ownedRows_.reset();
  rowsQueued_ = false;
  rowsFinished(type, count, failed);
  runAhead();
}

void ResultQueue::cancelAll() {
  if (inner_) inner_->cancelAll();
  inner_.reset();
  events_.clear();
  rows_ = nullptr;
  ownedRows_.reset();
  rowsQueued_ = false;
  stop();
}

OutcomeResults::OutcomeResults(Session& session, Outcome&& outcome) : ResultQueue(session) {
  pushMessages(outcome.messages);
  const bool failed = outcome.kind == Outcome::Kind::Failed;
  pushResult(failed ? CS_CMD_FAIL : CS_CMD_SUCCEED, failed ? -1 : outcome.count);
  pushResult(CS_CMD_DONE, failed ? -1 : outcome.count);
}

}  // namespace ctlib
