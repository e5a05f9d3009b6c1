// One language command on the server: its statements, run in order, and the queue of messages
// and result types that ct_results hands out.
#ifndef CTLIB_SERVER_BATCH_H
#define CTLIB_SERVER_BATCH_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "messages.h"
#include "server/translator.h"

namespace ctlib {

class Session;
class ResultSet;

class Batch {
 public:
  // Checks the whole batch (a compile error queues its message and CS_CMD_FAIL, and nothing
  // runs), then runs statements up to the first that returns rows.
  Batch(Session& session, const std::string& text);
  ~Batch();

  // The next result type; the messages to deliver before it are moved to `messages`.
  // CS_END_RESULTS when nothing is left.
  CS_RETCODE next(CS_INT& type, CS_INT& count, std::vector<ServerMessage>& messages);
  // The current row result, or null.
  ResultSet* rows() const { return rows_.get(); }
  // Whether a row result has been handed out and is still being read.
  bool rowsPending() const { return rows_ != nullptr && !rowsQueued_; }
  // Ends the current row result (all rows read, cancelled, or failed with a message that was
  // already delivered); its CS_CMD_DONE is queued and the batch goes on.
  void finishRows(bool failed);
  // Discards everything still to come.
  void cancelAll();

 private:
  struct Event {
    bool isMessage = false;
    ServerMessage message;
    CS_INT type = 0;
    CS_INT count = -1;
  };
  void pushResult(CS_INT type, CS_INT count);
  void runAhead();

  Session& session_;
  std::vector<StatementSource> sources_;
  size_t next_ = 0;
  std::deque<Event> events_;
  std::unique_ptr<ResultSet> rows_;
  bool rowsQueued_ = false;  // rows_ is waiting for ct_results to hand out CS_ROW_RESULT
};

}  // namespace ctlib

#endif
