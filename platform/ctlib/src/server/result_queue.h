// What a sent command hands out through ct_results and ct_fetch: messages and result types in
// order, and the row result being read. Language batches, cursor requests, RPCs and text sends
// each fill one.
#ifndef CTLIB_SERVER_RESULT_QUEUE_H
#define CTLIB_SERVER_RESULT_QUEUE_H

#include <deque>
#include <memory>
#include <vector>

#include "messages.h"

namespace ctlib {

class Session;
class ResultSet;
struct Outcome;

class ResultQueue {
 public:
  explicit ResultQueue(Session& session);
  virtual ~ResultQueue();
  ResultQueue(const ResultQueue&) = delete;
  ResultQueue& operator=(const ResultQueue&) = delete;

  // The next result type; the messages to deliver before it are moved to `messages`.
  // CS_END_RESULTS when nothing is left.
  CS_RETCODE next(CS_INT& type, CS_INT& count, std::vector<ServerMessage>& messages);
  // The current row result, or null.
  ResultSet* rows() const { return inner_ ? inner_->rows() : rows_; }
  // The type of the current row result (CS_ROW_RESULT, CS_CURSOR_RESULT, CS_PARAM_RESULT, ...).
  CS_INT rowsType() const { return inner_ ? inner_->rowsType() : rowsType_; }
  // Whether a row result has been handed out and is still being read.
  bool rowsPending() const { return inner_ ? inner_->rowsPending() : rows_ != nullptr && !rowsQueued_; }
  // Ends the current row result (all rows read, cancelled, or failed with a message that was
  // already delivered); its CS_CMD_DONE is queued and the work goes on.
  void finishRows(bool failed);
  // Discards everything still to come.
  void cancelAll();

 protected:
  void pushMessage(ServerMessage message);
  void pushMessages(std::vector<ServerMessage>& messages);
  void pushResult(CS_INT type, CS_INT count);
  // A row result this queue owns, or one that stays another's (a cursor's rows).
  void pushRows(CS_INT type, std::unique_ptr<ResultSet> rows);
  void pushBorrowedRows(CS_INT type, ResultSet* rows);
  // The results of another queue (a procedure a batch executes) come next, until its end.
  void pushQueue(std::unique_ptr<ResultQueue> inner);
  bool holdsQueue() const { return inner_ != nullptr; }
  // The type a finished row result ends with (CS_CMD_DONE by default).
  virtual void rowsFinished(CS_INT rowsType, CS_INT count, bool failed);
  // Runs what comes next until a row result is queued or nothing is left to run.
  virtual void runAhead() {}
  // Whether anything is left to run.
  virtual bool moreToRun() const { return false; }
  // Nothing more is to run (cancelled).
  virtual void stop() {}
  bool holdsRows() const { return rows_ != nullptr; }

  Session& session_;

 private:
  struct Event {
    bool isMessage = false;
    ServerMessage message;
    CS_INT type = 0;
    CS_INT count = -1;
  };
  std::deque<Event> events_;
  ResultSet* rows_ = nullptr;
  std::unique_ptr<ResultSet> ownedRows_;
  CS_INT rowsType_ = 0;
  bool rowsQueued_ = false;  // rows_ is waiting for ct_results to hand out its result type
  std::unique_ptr<ResultQueue> inner_;
};

// The results of one statement the server carried out whole: its messages, then CS_CMD_SUCCEED
// and CS_CMD_DONE, or CS_CMD_FAIL and CS_CMD_DONE.
class OutcomeResults : public ResultQueue {
 public:
  OutcomeResults(Session& session, Outcome&& outcome);
};

}  // namespace ctlib

#endif
