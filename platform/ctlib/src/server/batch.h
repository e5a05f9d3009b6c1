// One language command on the server: its statements, run in order into a result queue.
#ifndef CTLIB_SERVER_BATCH_H
#define CTLIB_SERVER_BATCH_H

#include <string>
#include <vector>

#include "server/result_queue.h"
#include "server/translator.h"

namespace ctlib {

class Batch : public ResultQueue {
 public:
  // Checks the whole batch (a compile error queues its message and CS_CMD_FAIL, and nothing
  // runs), then runs statements up to the first that returns rows.
  Batch(Session& session, const std::string& text);
  ~Batch() override;

 protected:
  void runAhead() override;
  bool moreToRun() const override { return next_ < count_; }
  void stop() override { next_ = count_; }

 private:
  void compileFailure(const ServerMessage& message);
  // Runs one statement into the queue.
  void run(const Statement& statement);

  std::vector<StatementSource> sources_;
  // The first statement as the compile check translated it: nothing ran before it.
  Statement first_;
  size_t count_ = 0;  // statements in the batch
  size_t next_ = 0;
};

}  // namespace ctlib

#endif
