// The structures behind CS_CONTEXT, CS_CONNECTION and CS_COMMAND, and the registry that tells
// live handles from dropped or foreign ones.
#ifndef CTLIB_HANDLES_H
#define CTLIB_HANDLES_H

#include <atomic>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

#include "ctpublic.h"
#include "messages.h"
#include "server/sql_value.h"

namespace ctlib {

class Session;
class ResultQueue;
struct CursorRequest;

// Opaque bytes stored with CS_USERDATA.
struct UserData {
  bool present = false;
  std::vector<char> bytes;
  CS_RETCODE property(CS_INT action, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen);
};

// How ct_fetch fills one bound column, worked out at ct_bind from the column and the format: a
// direct path from the server's value where one applies (other values take the general one).
enum class FetchPlan {
  General,
  Integer,     // integers into an integral format
  Text,        // text into a character format
  StoredDate,  // stored date-times into CS_DATETIME
};

// One column binding of the current row result.
struct Binding {
  bool bound = false;
  FetchPlan plan = FetchPlan::General;
  CS_DATAFMT format{};
  char* buffer = nullptr;
  CS_INT* copied = nullptr;
  CS_SMALLINT* indicator = nullptr;
  CS_INT stride = 0;
};

enum class CommandState { Idle, Initiated, Sent };

// A parameter of an initiated RPC (ct_param): its value as the server reads it, and as the journal
// shows it.
struct RpcParameter {
  std::string name;
  CS_INT datatype = 0;
  CS_INT status = 0;
  SqlValue value;
  std::optional<std::string> shown;
};

// What an initiated command is.
enum class CommandKind { Language, Cursor, Rpc, SendData };

}  // namespace ctlib

struct _cs_context {
  std::mutex mutex;  // guards every field below
  bool initialized = false;
  CS_CSLIBMSG_FUNC messageCallback = nullptr;
  CS_CLIENTMSG_FUNC clientCallback = nullptr;
  CS_SERVERMSG_FUNC serverCallback = nullptr;
  ctlib::UserData userData;
  CS_INT maxConnect = 25;
  CS_INT openConnections = 0;  // connections logged in, counted against maxConnect
  std::vector<CS_CONNECTION*> connections;
};

// A connection is used by one thread at a time; only `dead` is touched from elsewhere.
struct _cs_connection {
  CS_CONTEXT* context = nullptr;
  long id = 0;
  CS_CLIENTMSG_FUNC clientCallback = nullptr;
  CS_SERVERMSG_FUNC serverCallback = nullptr;
  ctlib::UserData userData;
  std::string userName;
  std::string password;
  std::unique_ptr<ctlib::Session> session;  // set while connected
  std::atomic<bool> dead{false};
  std::vector<CS_COMMAND*> commands;
  CS_COMMAND* busyCommand = nullptr;  // the command with results pending
};

struct _cs_command {
  _cs_command();
  ~_cs_command();
  CS_CONNECTION* connection = nullptr;
  ctlib::UserData userData;
  ctlib::CommandState state = ctlib::CommandState::Idle;
  ctlib::CommandKind kind = ctlib::CommandKind::Language;
  std::string text;
  std::unique_ptr<ctlib::ResultQueue> batch;
  // The cursor of this command (ct_cursor): its name once declared, the requests initiated for
  // the next ct_send, and the cursor's results while a request on its current row runs.
  std::string cursorName;
  bool cursorDeclared = false;
  std::vector<ctlib::CursorRequest> cursorRequests;
  std::unique_ptr<ctlib::ResultQueue> suspended;
  // ct_get_data on the current row: the item read last, how far, and the items whose I/O
  // descriptor ct_data_info may give. Cleared by every ct_fetch.
  CS_INT dataItem = 0;
  size_t dataOffset = 0;
  std::vector<bool> dataDescribed;
  // An initiated CS_RPC_CMD: the procedure's name (in text) and its parameters.
  std::vector<ctlib::RpcParameter> rpcParameters;
  // An initiated CS_SEND_DATA_CMD: its descriptor (ct_data_info CS_SET) and bytes (ct_send_data).
  bool sendDescribed = false;
  CS_IODESC sendDescriptor{};
  std::string sendBytes;
  CS_INT rowCount = -1;
  std::vector<ctlib::Binding> bindings;
  // A server error met while filling an array after some rows: reported by the next ct_fetch.
  std::unique_ptr<ctlib::ServerMessage> fetchFailure;
};

namespace ctlib {

enum class HandleKind { Context, Connection, Command };

// Every handle ever allocated stays known (its memory is kept), so a dropped handle is told apart
// from a live one even when a caller passes it much later.
class Registry {
 public:
  static Registry& instance();
  void add(const void* handle, HandleKind kind);
  void drop(const void* handle);
  // True for a live handle of this kind; otherwise counts the misuse.
  bool check(const void* handle, HandleKind kind);
  // Like check, without counting.
  bool isLive(const void* handle, HandleKind kind);
  // True for a handle of this kind that was allocated here and dropped since (its memory is kept).
  bool isDropped(const void* handle, HandleKind kind);
  long live(HandleKind kind);
  long misuse() const { return misuse_.load(); }
  long nullCalls() const { return nullCalls_.load(); }
  void resetCounters();

 private:
  struct Entry {
    HandleKind kind;
    bool alive;
  };
  // A handle this thread found live, trusted without the lock while no handle was added or dropped.
  bool recentlyLive(const void* handle, HandleKind kind) const;
  void rememberLive(const void* handle, HandleKind kind);
  std::mutex mutex_;
  // Advanced under the lock by every add and drop.
  std::atomic<unsigned long> generation_{0};
  std::atomic<long> misuse_{0};
  std::atomic<long> nullCalls_{0};
  struct Map;
  Map* map_;
  Registry();
};

// Discards a command's pending results and initiated requests: it is idle after.
void dropResults(CS_COMMAND* command);
// Frees what a command holds and marks it dropped (its memory stays for the registry).
void retireCommand(CS_COMMAND* command);
// Closes a connection's session, retires its commands and marks it dropped.
void retireConnection(CS_CONNECTION* connection);
// Cancels every command of the connection and ends its session (an open transaction rolls back).
void closeSession(CS_CONNECTION* connection);

}  // namespace ctlib

#endif
