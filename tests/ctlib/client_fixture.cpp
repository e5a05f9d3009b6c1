/*
 * Gives each test a private server, a client context and callbacks that file messages into an
 * `Inbox`, then runs batches and records their results as data. `SetUp` builds the server first,
 * then the context with its inbox and callbacks. `allocate` hangs a further inbox on a connection
 * through CS_USERDATA, and the callbacks find it again through `inboxOf`. `run` sends a batch and
 * `walk` turns its results into a `BatchResult`, which `sequence`, `rows` and `scalar` condense
 * for comparison. Inboxes are filled by callbacks and emptied by tests, so both sides lock the
 * inbox's mutex.
 */
#include "client_fixture.h"

#include <cstring>

namespace ctlibtests {

// Swapping under the lock empties the inbox and hands over its messages in one step, so none is
// lost or returned twice. A second call returns only what arrived since the first, which is why
// tests also call this just to discard earlier messages.
std::vector<Message> Inbox::take() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Message> out;
  out.swap(messages);
  return out;
}

// Leaves the messages in place, unlike `take`, so a later `take` still returns them.
bool Inbox::has(CS_INT number) {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Message& m : messages) {
    if (m.number == number) return true;
  }
  return false;
}

// Results with rows print how many were read, the SUCCEED and DONE results print the row count,
// and the last word tells how the walk ended. A batch whose send failed has no steps and gives
// just "RC" and the code. A compute result takes the default branch.
std::string BatchResult::sequence() const {
  std::string out;
  for (const Step& s : steps) {
    switch (s.type) {
      case CS_ROW_RESULT: out += "ROW(" + std::to_string(s.rows.size()) + ") "; break;
      case CS_CURSOR_RESULT: out += "CURSOR(" + std::to_string(s.rows.size()) + ") "; break;
      case CS_PARAM_RESULT: out += "PARAM(" + std::to_string(s.rows.size()) + ") "; break;
      case CS_STATUS_RESULT: out += "STATUS(" + std::to_string(s.rows.size()) + ") "; break;
      case CS_CMD_SUCCEED: out += "SUCCEED(" + std::to_string(s.count) + ") "; break;
      case CS_CMD_DONE: out += "DONE(" + std::to_string(s.count) + ") "; break;
      case CS_CMD_FAIL: out += "FAIL "; break;
      default: out += "TYPE" + std::to_string(s.type) + " "; break;
    }
  }
  return out + (lastRc == CS_END_RESULTS ? "END" : "RC" + std::to_string(lastRc));
}

const std::vector<Row>& BatchResult::rows(size_t n) const {
  static const std::vector<Row> none;
  for (const Step& s : steps) {
    // `n` is lowered only at a row result, because && stops before it for other types. With ROW,
    // DONE, ROW and n = 1, the first ROW lowers n to 0, DONE leaves it alone and the second ROW
    // matches.
    if (s.type == CS_ROW_RESULT && n-- == 0) return s.rows;
  }
  // The static empty vector keeps the returned reference valid when there is no n-th row result.
  // Otherwise the reference points into this `BatchResult`, which must outlive it.
  return none;
}

namespace {

// The connection's own inbox wins; the context's serves calls without a connection and connections
// without an inbox. Only a value of exactly pointer size is accepted as one.
Inbox* inboxOf(CS_CONTEXT* context, CS_CONNECTION* connection) {
  Inbox* inbox = nullptr;
  CS_INT length = 0;
  if (connection != nullptr &&
      ct_con_props(connection, CS_GET, CS_USERDATA, &inbox, sizeof inbox, &length) == CS_SUCCEED &&
      length == static_cast<CS_INT>(sizeof inbox)) {
    return inbox;
  }
  // Clears whatever the failed connection lookup may have written before the variable is used
  // again.
  inbox = nullptr;
  if (cs_config(context, CS_GET, CS_USERDATA, &inbox, sizeof inbox, &length) == CS_SUCCEED &&
      length == static_cast<CS_INT>(sizeof inbox)) {
    return inbox;
  }
  return nullptr;
}

void deliver(Inbox* inbox, Message m) {
  if (inbox == nullptr) return;
  std::lock_guard<std::mutex> lock(inbox->mutex);
  inbox->messages.push_back(std::move(m));
}

}  // namespace

CS_RETCODE recordServerMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_SERVERMSG* msg) {
  Message m;
  m.server = true;
  m.number = msg->msgnumber;
  m.severity = msg->severity;
  m.state = msg->state;
  m.line = msg->line;
  // The text is copied by its stated length, so it need not be terminated.
  m.text.assign(msg->text, static_cast<size_t>(msg->textlen));
  m.serverName.assign(msg->svrname, static_cast<size_t>(msg->svrnlen));
  m.thread = std::this_thread::get_id();
  deliver(inboxOf(context, connection), m);
  // Client-Library expects CS_SUCCEED from a message callback; for client messages another answer
  // can make the connection unusable.
  return CS_SUCCEED;
}

// Leaves `server` false, which is how tests tell the library's own messages from the server's;
// `state` and `line` stay 0.
CS_RETCODE recordClientMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_CLIENTMSG* msg) {
  Message m;
  m.number = msg->msgnumber;
  m.severity = msg->severity;
  m.text.assign(msg->msgstring, static_cast<size_t>(msg->msgstringlen));
  m.thread = std::this_thread::get_id();
  deliver(inboxOf(context, connection), m);
  return CS_SUCCEED;
}

// CS-Library messages carry no connection, so the null sends them to the context's inbox.
CS_RETCODE recordCsMessage(CS_CONTEXT* context, CS_CLIENTMSG* msg) { return recordClientMessage(context, nullptr, msg); }

void CtlibTest::SetUp() {
  root_ = ctlibtest::makeTemporaryServerRoot();
  ASSERT_FALSE(root_.empty());
  std::string error;
  ASSERT_TRUE(ctlibtest::createServer(kServer, kSaPassword, &error)) << error;
  ASSERT_TRUE(ctlibtest::createLogin(kServer, kUser, kPassword, "master", &error)) << error;
  ASSERT_TRUE(ctlibtest::createDatabase(kServer, "appdb", kUser, &error)) << error;
  // Building the server comes first, so the counters, journal and injections start clean for the
  // client calls of the test.
  ctlibtest::resetCounters();
  ctlibtest::clearJournal();
  ctlibtest::clearInjections();
  ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context_), CS_SUCCEED);
  ASSERT_EQ(ct_init(context_, CS_VERSION_100), CS_SUCCEED);
  // CS_USERDATA stores the bytes it is given. Passing the address of this local pointer therefore
  // stores the pointer itself, not the `Inbox`.
  Inbox* inbox = &contextInbox_;
  ASSERT_EQ(cs_config(context_, CS_SET, CS_USERDATA, &inbox, sizeof inbox, nullptr), CS_SUCCEED);
  ASSERT_EQ(cs_config(context_, CS_SET, CS_MESSAGE_CB, reinterpret_cast<CS_VOID*>(recordCsMessage), CS_UNUSED, nullptr),
            CS_SUCCEED);
  // Set on the context before any connection exists, because a connection takes over the context's
  // callbacks when it is allocated.
  ASSERT_EQ(ct_callback(context_, nullptr, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(recordClientMessage)),
            CS_SUCCEED);
  ASSERT_EQ(ct_callback(context_, nullptr, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(recordServerMessage)),
            CS_SUCCEED);
}

void CtlibTest::TearDown() {
  // GoogleTest runs this even after a failed assertion in `SetUp`, when the context may still be
  // null.
  if (context_ != nullptr) {
    ct_exit(context_, CS_FORCE_EXIT);
    cs_ctx_drop(context_);
  }
  // The inboxes go only after the exit, since a callback during it could still deliver to one.
  inboxes_.clear();
  ctlibtest::removeServerRoot(root_);
}

void CtlibTest::addOtherUser() {
  std::string error;
  ASSERT_TRUE(ctlibtest::createLogin(kServer, kOtherUser, kOtherPassword, "appdb", &error)) << error;
  ASSERT_TRUE(ctlibtest::addUser(kServer, "appdb", kOtherUser, kOtherUser, &error)) << error;
}

CS_CONNECTION* CtlibTest::allocate() {
  CS_CONNECTION* connection = nullptr;
  if (ct_con_alloc(context_, &connection) != CS_SUCCEED) return nullptr;
  auto inbox = std::make_unique<Inbox>();
  // The inbox lives on the heap, so the address kept in the connection stays valid when ownership
  // moves into the map.
  Inbox* raw = inbox.get();
  ct_con_props(connection, CS_SET, CS_USERDATA, &raw, sizeof raw, nullptr);
  inboxes_[connection] = std::move(inbox);
  return connection;
}

CS_CONNECTION* CtlibTest::connect(const std::string& user, const std::string& password, const std::string& server) {
  CS_CONNECTION* connection = allocate();
  if (connection == nullptr) return nullptr;
  ct_con_props(connection, CS_SET, CS_USERNAME, const_cast<char*>(user.c_str()), CS_NULLTERM, nullptr);
  ct_con_props(connection, CS_SET, CS_PASSWORD, const_cast<char*>(password.c_str()), CS_NULLTERM, nullptr);
  // A failed login returns null, which hides the handle and its inbox from the caller. A test that
  // wants to read the login's messages has to use `allocate` and connect by itself.
  if (ct_connect(connection, const_cast<char*>(server.c_str()), CS_NULLTERM) != CS_SUCCEED) return nullptr;
  return connection;
}

CS_COMMAND* CtlibTest::command(CS_CONNECTION* connection) {
  CS_COMMAND* cmd = nullptr;
  EXPECT_EQ(ct_cmd_alloc(connection, &cmd), CS_SUCCEED);
  return cmd;
}

BatchResult CtlibTest::run(CS_COMMAND* cmd, const std::string& sql) {
  BatchResult result;
  if (ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED) {
    // Returning early leaves `sendRc` and `lastRc` at CS_FAIL; only `walk` sets them otherwise.
    return result;
  }
  if (ct_send(cmd) != CS_SUCCEED) return result;
  return walk(cmd);
}

BatchResult CtlibTest::walk(CS_COMMAND* cmd) {
  BatchResult result;
  result.sendRc = CS_SUCCEED;
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) {
    Step step;
    step.type = type;
    if (type == CS_ROW_RESULT || type == CS_CURSOR_RESULT || type == CS_PARAM_RESULT || type == CS_STATUS_RESULT ||
        type == CS_COMPUTE_RESULT) {
      CS_INT columns = 0;
      ct_res_info(cmd, CS_NUMDATA, &columns, sizeof columns, nullptr);
      // The bindings point into these vectors, so they are sized once here and must not grow until
      // the last fetch.
      std::vector<std::vector<char>> buffers(static_cast<size_t>(columns), std::vector<char>(4096));
      std::vector<CS_INT> lengths(static_cast<size_t>(columns));
      std::vector<CS_SMALLINT> indicators(static_cast<size_t>(columns));
      for (CS_INT i = 0; i < columns; ++i) {
        CS_DATAFMT format = makeFormat(CS_CHAR_TYPE, 4096, 1, CS_FMT_NULLTERM);
        // Columns are numbered from 1 in Client-Library, hence i + 1.
        ct_bind(cmd, i + 1, &format, buffers[static_cast<size_t>(i)].data(), &lengths[static_cast<size_t>(i)],
                &indicators[static_cast<size_t>(i)]);
      }
      CS_INT read = 0;
      CS_RETCODE fetch;
      while ((fetch = ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read)) == CS_SUCCEED) {
        Row row;
        for (size_t i = 0; i < buffers.size(); ++i) {
          // An indicator of -1 marks a null, which keeps it apart from an empty string.
          if (indicators[i] == -1) {
            row.emplace_back(std::nullopt);
          } else {
            row.emplace_back(std::string(buffers[i].data()));
          }
        }
        step.rows.push_back(std::move(row));
      }
      // When fetching stops before the end of the data, the rest of this result is discarded so
      // that `ct_results` can go on to the next.
      if (fetch != CS_END_DATA) ct_cancel(nullptr, cmd, CS_CANCEL_CURRENT);
    } else {
      ct_res_info(cmd, CS_ROW_COUNT, &step.count, sizeof step.count, nullptr);
    }
    result.steps.push_back(std::move(step));
  }
  result.lastRc = rc;
  return result;
}

std::optional<std::string> CtlibTest::scalar(CS_COMMAND* cmd, const std::string& sql) {
  BatchResult r = run(cmd, sql);
  const std::vector<Row>& rows = r.rows();
  // A wrong shape comes back as text with the result sequence, so the failing comparison shows
  // what happened. `nullopt` is left to mean a real null.
  if (rows.size() != 1 || rows[0].size() != 1) return std::string("<no single value: ") + r.sequence() + ">";
  return rows[0][0];
}

void ConnectedTest::SetUp() {
  CtlibTest::SetUp();
  conn_ = connect();
  ASSERT_NE(conn_, nullptr);
  cmd_ = command(conn_);
  // The login was created with master as its default database, so the switch is needed before a
  // test can use appdb's tables.
  ASSERT_EQ(run(cmd_, "use appdb").lastRc, CS_END_RESULTS);
  // Drops what login and `use` reported, so tests see only their own messages.
  inbox(conn_).take();
}

void ConnectedTest::send(const std::string& sql) {
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
}

CS_INT ConnectedTest::nextType() {
  // Stays -1 if `ct_results` writes no type.
  CS_INT type = -1;
  EXPECT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  return type;
}

CS_DATAFMT makeFormat(CS_INT datatype, CS_INT maxlength, CS_INT count, CS_INT format) {
  CS_DATAFMT f;
  // Zeroing leaves precision, scale and the name empty and the locale null, so callers set only
  // what they need.
  std::memset(&f, 0, sizeof f);
  f.datatype = datatype;
  f.maxlength = maxlength;
  f.count = count;
  f.format = format;
  return f;
}

}  // namespace ctlibtests
