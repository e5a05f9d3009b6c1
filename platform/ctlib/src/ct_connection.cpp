// ct_con_alloc, ct_con_props, ct_connect, ct_close, ct_con_drop, ct_capability.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "api.h"
#include "call_guard.h"
#include "capabilities.h"
#include "server/server.h"
#include "server/server_errors.h"
#include "server/session.h"

using namespace ctlib;

namespace {

// Takes a connection from allocation through properties, login and close to its release. A new
// connection copies the context's callbacks and joins the context's list; the user name and
// password stored on it are what the login later presents, and a login that succeeds leaves a
// session on it. That session decides what other calls allow: a second login and a drop are
// refused while it is there. The context's mutex guards the list and the count of open
// connections, which its connections share. The id counter is atomic because allocations on two
// contexts hold two different mutexes.
std::atomic<long> nextConnectionId{1};

// A name or password given with its length or CS_NULLTERM. One of a given length that holds a
// NUL byte is refused: the server would log in with the part before it.
bool readString(CS_VOID* buffer, CS_INT buflen, std::string& out) {
  if (buffer == nullptr) return false;
  const char* text = static_cast<const char*>(buffer);
  // With CS_NULLTERM the text ends at its first NUL. A given length of 0 is accepted and yields an
  // empty string; any other negative length is refused with out left as it was.
  if (buflen == CS_NULLTERM) {
    out.assign(text);
  } else if (buflen >= 0) {
    if (std::memchr(text, '\0', static_cast<size_t>(buflen)) != nullptr) return false;
    out.assign(text, static_cast<size_t>(buflen));
  } else {
    return false;
  }
  return true;
}

// Copies as much as fits and always ends it with a NUL, so a short buffer truncates and still
// succeeds. outlen gets the full length without the NUL, which lets the caller notice: "abcdef"
// into a buflen of 5 stores "abcd" and reports 6.
CS_RETCODE writeString(const std::string& value, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  if (buffer == nullptr || buflen <= 0) return CS_FAIL;
  size_t copy = std::min(value.size(), static_cast<size_t>(buflen - 1));
  std::memcpy(buffer, value.data(), copy);
  static_cast<char*>(buffer)[copy] = '\0';
  if (outlen != nullptr) *outlen = static_cast<CS_INT>(value.size());
  return CS_SUCCEED;
}

// One of the context's connection slots, taken for a login: given back unless the login that
// succeeds keeps it, also when the login ends early for memory.
class Slot {
 public:
  // Test and increment happen under one lock, so two logins at once cannot both take the last
  // slot. With a limit of 25 and 24 open, the first makes it 25 and the next is refused.
  explicit Slot(CS_CONTEXT* context) : context_(context) {
    std::lock_guard<std::mutex> lock(context->mutex);
    limit_ = context->maxConnect;
    taken_ = context->openConnections < limit_;
    if (taken_) ++context->openConnections;
  }
  ~Slot() {
    if (!taken_) return;
    std::lock_guard<std::mutex> lock(context_->mutex);
    --context_->openConnections;
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  // False when all were taken.
  bool taken() const { return taken_; }
  // The limit as it was when the slot was asked for, so the error text matches the decision even
  // if ct_config changes it meanwhile.
  CS_INT limit() const { return limit_; }
  // Leaves the count raised by making the destructor do nothing. taken() answers false from then
  // on, so test it before this call.
  void keep() { taken_ = false; }

 private:
  CS_CONTEXT* context_;
  CS_INT limit_ = 0;
  bool taken_ = false;
};

}  // namespace

extern "C" CS_RETCODE ct_con_alloc(CS_CONTEXT* context, CS_CONNECTION** connection) {
  return clientCall("ct_con_alloc", context, [&]() -> CS_RETCODE {
    // Cleared before the checks, so a caller that gave a place finds a null handle there after a
    // failure.
    if (connection != nullptr) *connection = nullptr;
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("ct_con_alloc", context, nullptr)) return CS_FAIL;
    if (connection == nullptr) {
      apiError(context, nullptr, "ct_con_alloc", "no place for the connection");
      return CS_FAIL;
    }
    auto created = std::make_unique<_cs_connection>();
    {
      std::unique_lock<std::mutex> lock(context->mutex);
      if (!context->initialized) {
        // Released before reporting, so that the error is not reported with the context's mutex
        // held; a std::mutex cannot be locked again by the thread that holds it.
        lock.unlock();
        apiError(context, nullptr, "ct_con_alloc", "ct_init has not been called on this context");
        return CS_FAIL;
      }
      created->context = context;
      created->id = nextConnectionId++;
      // Copied, not looked up later: changing the context's callbacks afterwards does not alter
      // those of a connection that already exists.
      created->clientCallback = context->clientCallback;
      created->serverCallback = context->serverCallback;
      // Room in the list comes before the registration, so the handle is not registered first and
      // then left out of the list for want of memory. Until release() the unique_ptr still owns
      // the connection.
      makeRoomForOne(context->connections);
      Registry::instance().add(created.get(), HandleKind::Connection);
      context->connections.push_back(created.get());
    }
    *connection = created.release();
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_con_props(CS_CONNECTION* connection, CS_INT action, CS_INT property, CS_VOID* buffer,
                                   CS_INT buflen, CS_INT* outlen) {
  return clientCall("ct_con_props", connection, [&]() -> CS_RETCODE {
    if (!liveConnection(connection)) return CS_FAIL;
    if (action == CS_GET) countCall("ct_con_props(get)", property);
    if (!enterCall("ct_con_props", connection->context, connection, false)) return CS_FAIL;
    auto bad = [&](const char* text) {
      apiError(connection->context, connection, "ct_con_props", text);
      return CS_FAIL;
    };
    switch (property) {
      case CS_USERNAME:
        if (action == CS_SET) {
          if (readString(buffer, buflen, connection->userName)) return CS_SUCCEED;
          // A refused name also drops the earlier one, so a later login cannot go out under a name
          // the caller meant to replace. The password is handled the same way.
          connection->userName.clear();
          return bad("bad user name, or one holding a NUL byte");
        }
        if (action == CS_GET) {
          return writeString(connection->userName, buffer, buflen, outlen) == CS_SUCCEED ? CS_SUCCEED
                                                                                        : bad("no room for the user name");
        }
        if (action == CS_CLEAR) {
          connection->userName.clear();
          return CS_SUCCEED;
        }
        return bad("bad action");
      case CS_PASSWORD:
        if (action == CS_SET) {
          if (readString(buffer, buflen, connection->password)) return CS_SUCCEED;
          connection->password.clear();
          return bad("bad password, or one holding a NUL byte");
        }
        if (action == CS_CLEAR) {
          connection->password.clear();
          return CS_SUCCEED;
        }
        // Reached by CS_GET and by any other action that is neither set nor clear.
        return bad("the password cannot be read back");
      case CS_USERDATA:
        return connection->userData.property(action, buffer, buflen, outlen) == CS_SUCCEED
                   ? CS_SUCCEED
                   : bad("bad arguments for CS_USERDATA");
      case CS_TDS_VERSION:
        // Before login there is no server to ask, so CS_TDS_50 is reported.
        if (action == CS_GET && buffer != nullptr) {
          *static_cast<CS_INT*>(buffer) = connection->session ? connection->session->server().tdsVersion() : CS_TDS_50;
          if (outlen != nullptr) *outlen = static_cast<CS_INT>(sizeof(CS_INT));
          return CS_SUCCEED;
        }
        // A set succeeds without reading the buffer or storing anything; a later get answers as
        // before.
        if (action == CS_SET) return CS_SUCCEED;
        return bad("bad arguments for CS_TDS_VERSION");
      case CS_CON_STATUS:
        if (action == CS_GET && buffer != nullptr) {
          CS_INT status = 0;
          // Tested before the session, because a dead connection may still hold one and must not
          // be reported as connected. With neither, the status stays 0.
          if (connection->dead) {
            status = CS_CONSTAT_DEAD;
          } else if (connection->session) {
            status = CS_CONSTAT_CONNECTED;
          }
          *static_cast<CS_INT*>(buffer) = status;
          if (outlen != nullptr) *outlen = static_cast<CS_INT>(sizeof(CS_INT));
          return CS_SUCCEED;
        }
        return bad("CS_CON_STATUS can only be read");
      default:
        return bad(("unknown property " + std::to_string(property)).c_str());
    }
  });
}

// Settles the server name, takes a slot, finds the server, checks the login and starts a session,
// in that order. The connection itself is changed only once all of this has succeeded, so after a
// failure it can be tried again.
extern "C" CS_RETCODE ct_connect(CS_CONNECTION* connection, CS_CHAR* serverName, CS_INT snamelen) {
  return clientCall("ct_connect", connection, [&]() -> CS_RETCODE {
    if (!liveConnection(connection)) return CS_FAIL;
    CS_CONTEXT* context = connection->context;
    if (!enterCall("ct_connect", context, connection)) return CS_FAIL;
    if (connection->session) {
      apiError(context, connection, "ct_connect", "the connection is already open");
      return CS_FAIL;
    }
    std::string name;
    if (serverName != nullptr && snamelen != 0) {
      if (!readString(serverName, snamelen, name)) {
        apiError(context, connection, "ct_connect", "bad server name length, or a name holding a NUL byte");
        return CS_FAIL;
      }
    }
    // A null name, a length of 0 and an empty string all end up here: DSQUERY is used if it is set
    // and not empty, otherwise "SYBASE".
    if (name.empty()) {
      const char* dsquery = std::getenv("DSQUERY");
      name = dsquery != nullptr && *dsquery != '\0' ? dsquery : "SYBASE";
    }
    // Taken before the server is looked up, so logins still in progress count against the limit
    // too. Every return before keep() gives the slot back.
    Slot slot(context);
    if (!slot.taken()) {
      sendClientMessage(context, connection, CS_SV_RESOURCE_FAIL, clientMessageNumber(1, 1, CS_SV_RESOURCE_FAIL, 3),
                        "ct_connect(): the maximum number of connections (" + std::to_string(slot.limit()) +
                            ") is already open");
      return CS_FAIL;
    }
    std::string error;
    std::shared_ptr<Server> server = Server::find(name, error);
    if (!server) {
      sendClientMessage(context, connection, CS_SV_COMM_FAIL, clientMessageNumber(4, 4, CS_SV_COMM_FAIL, 4),
                        "ct_connect(): directory service layer: the server '" + boundedName(name) + "' was not found");
      return CS_FAIL;
    }
    Login login;
    std::string unreadable;
    if (!server->authenticate(connection->userName, connection->password, login, &unreadable)) {
      ServerMessage failed;
      // A text in unreadable means the login could not be checked at all, so it is reported as a
      // database that cannot be read and not as a wrong name or password.
      if (!unreadable.empty()) {
        failed = unreadableDatabase("master", unreadable);
      } else {
        failed.number = 4002;
        failed.severity = 14;
        failed.text = "Login failed.";
      }
      failed.state = 1;
      failed.server = server->name();
      sendServerMessage(connection, failed);
      return CS_FAIL;
    }
    auto session = std::make_unique<Session>(server, login, connection->id);
    std::vector<ServerMessage> messages;
    if (!session->start(messages)) {
      // The server's own messages explain the failure; the client message below stands in only
      // when there are none. The unfinished session is destroyed on return and never reaches the
      // connection.
      for (const ServerMessage& m : messages) sendServerMessage(connection, m);
      if (messages.empty()) {
        sendClientMessage(context, connection, CS_SV_COMM_FAIL, clientMessageNumber(4, 4, CS_SV_COMM_FAIL, 5),
                          "ct_connect(): the server could not open a database");
      }
      return CS_FAIL;
    }
    // Session and slot are settled together, before any message goes out: from here on the raised
    // count belongs to this session.
    connection->session = std::move(session);
    slot.keep();
    connection->dead = false;
    // Sent last, so the connection already counts as open when its callback receives the messages
    // of the login.
    for (const ServerMessage& m : messages) sendServerMessage(connection, m);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_close(CS_CONNECTION* connection, CS_INT option) {
  return clientCall("ct_close", connection, [&]() -> CS_RETCODE {
    if (!liveConnection(connection)) return CS_FAIL;
    countCall("ct_close", option);
    if (!enterCall("ct_close", connection->context, connection)) return CS_FAIL;
    // Closing a connection that has no session succeeds, so a repeated close does no harm.
    if (!connection->session) return CS_SUCCEED;
    // Pending results block an ordinary close; CS_FORCE_CLOSE goes ahead despite them.
    if (option != CS_FORCE_CLOSE && connection->busyCommand != nullptr) {
      apiError(connection->context, connection, "ct_close", "results are pending; cancel them or use CS_FORCE_CLOSE");
      return CS_FAIL;
    }
    closeSession(connection);
    // Reset so that CS_CON_STATUS no longer reports the closed connection as dead.
    connection->dead = false;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_con_drop(CS_CONNECTION* connection) {
  return clientCall("ct_con_drop", connection, [&]() -> CS_RETCODE {
    if (!liveConnection(connection)) return CS_FAIL;
    CS_CONTEXT* context = connection->context;
    if (!enterCall("ct_con_drop", context, connection)) return CS_FAIL;
    if (connection->session) {
      apiError(context, connection, "ct_con_drop", "the connection is still open; close it first");
      return CS_FAIL;
    }
    {
      // Taken off the list under the lock first, so an ct_exit that copies the list afterwards
      // does not find it. The handle is retired only after the lock is released.
      std::lock_guard<std::mutex> lock(context->mutex);
      auto& list = context->connections;
      list.erase(std::remove(list.begin(), list.end(), connection), list.end());
    }
    retireConnection(connection);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_capability(CS_CONNECTION* connection, CS_INT action, CS_INT type, CS_INT capability,
                                    CS_VOID* value) {
  return clientCall("ct_capability", connection, [&]() -> CS_RETCODE {
    if (!liveConnection(connection)) return CS_FAIL;
    if (!enterCall("ct_capability", connection->context, connection, false)) return CS_FAIL;
    // Capabilities are read-only here and must be of the request or response type; value has to
    // point to a CS_BOOL.
    if (action != CS_GET || value == nullptr || (type != CS_CAP_REQUEST && type != CS_CAP_RESPONSE)) {
      apiError(connection->context, connection, "ct_capability", "only CS_GET of a capability is supported");
      return CS_FAIL;
    }
    *static_cast<CS_BOOL*>(value) = capabilityValue(type, capability);
    return CS_SUCCEED;
  });
}
