// A fresh embedded server per test, a context with recording callbacks, and a small client that
// runs a batch and writes down what Client-Library returned.
#ifndef CTLIB_TESTS_CLIENT_FIXTURE_H
#define CTLIB_TESTS_CLIENT_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ctlib_test.h"
#include "ctpublic.h"

namespace ctlibtests {

struct Message {
  bool server = false;
  CS_INT number = 0;
  CS_INT severity = 0;
  CS_INT state = 0;
  CS_INT line = 0;
  std::string text;
  std::string serverName;
  std::thread::id thread;
};

// What the callbacks recorded for one connection (or for the context).
struct Inbox {
  std::mutex mutex;
  std::vector<Message> messages;
  std::vector<Message> take();
  bool has(CS_INT number);
};

using Row = std::vector<std::optional<std::string>>;

// One result of a batch: its type, the rows of a row result (every column bound as text), and
// the row count read at its CS_CMD_* result.
struct Step {
  CS_INT type = 0;
  std::vector<Row> rows;
  CS_INT count = -1;
};

struct BatchResult {
  CS_RETCODE sendRc = CS_FAIL;
  std::vector<Step> steps;
  CS_RETCODE lastRc = CS_FAIL;  // what ends the walk: CS_END_RESULTS or a failure
  // "ROW(2) DONE(2) SUCCEED(1) DONE(1) END" (CURSOR, PARAM and STATUS results as ROW)
  std::string sequence() const;
  // The rows of the n-th row result.
  const std::vector<Row>& rows(size_t n = 0) const;
};

CS_RETCODE recordServerMessage(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG*);
CS_RETCODE recordClientMessage(CS_CONTEXT*, CS_CONNECTION*, CS_CLIENTMSG*);
CS_RETCODE recordCsMessage(CS_CONTEXT*, CS_CLIENTMSG*);

class CtlibTest : public ::testing::Test {
 protected:
  static constexpr const char* kServer = "TESTSRV";
  static constexpr const char* kSaPassword = "sa-Secret-91";
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "alice-Secret-42";

  void SetUp() override;
  void TearDown() override;

  // A second login, "bob", whose default database is appdb and who is its user "bob" there.
  static constexpr const char* kOtherUser = "bob";
  static constexpr const char* kOtherPassword = "bob-Secret-77";
  void addOtherUser();
  // A connection with its own inbox (as CS_USERDATA); null when the login fails.
  CS_CONNECTION* allocate();
  CS_CONNECTION* connect(const std::string& user = kUser, const std::string& password = kPassword,
                         const std::string& server = kServer);
  CS_COMMAND* command(CS_CONNECTION* connection);
  Inbox& inbox(CS_CONNECTION* connection) { return *inboxes_[connection]; }
  // Sends the batch and walks all its results.
  BatchResult run(CS_COMMAND* command, const std::string& sql);
  // Walks the results of a command already sent: every row of a result with rows read as text.
  BatchResult walk(CS_COMMAND* command);
  // The only value of a one-row, one-column query.
  std::optional<std::string> scalar(CS_COMMAND* command, const std::string& sql);

  std::string root_;
  CS_CONTEXT* context_ = nullptr;
  Inbox contextInbox_;
  std::map<CS_CONNECTION*, std::unique_ptr<Inbox>> inboxes_;
};

// A fixture with one open connection and command, in database appdb.
class ConnectedTest : public CtlibTest {
 protected:
  void SetUp() override;
  // Initiates and sends a batch on cmd_ without reading its results.
  void send(const std::string& sql);
  // The next result type of cmd_ (expects CS_SUCCEED).
  CS_INT nextType();
  CS_CONNECTION* conn_ = nullptr;
  CS_COMMAND* cmd_ = nullptr;
};

// A CS_DATAFMT for binding or converting.
CS_DATAFMT makeFormat(CS_INT datatype, CS_INT maxlength, CS_INT count = 1, CS_INT format = CS_FMT_UNUSED);

}  // namespace ctlibtests

#endif
