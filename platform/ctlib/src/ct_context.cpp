// ct_init, ct_exit, ct_config, ct_callback.
#include <mutex>

#include "api.h"
#include "call_guard.h"
#include "server/session.h"

using namespace ctlib;

// Starts and ends the use of a context and keeps its connection limit and message callbacks.
// Initialising accepts only CS_VERSION_100 and sets the flag that ct_con_alloc asks for; ct_exit
// clears it after closing the sessions. The limit is read at each login, while context callbacks
// are copied into a connection when it is allocated. These context fields are used under the
// context's mutex, and errors are reported without holding it.
extern "C" CS_RETCODE ct_init(CS_CONTEXT* context, CS_INT version) {
  return clientCall("ct_init", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("ct_init", context, nullptr)) return CS_FAIL;
    if (version != CS_VERSION_100) {
      apiError(context, nullptr, "ct_init", "unsupported version " + std::to_string(version));
      return CS_FAIL;
    }
    std::lock_guard<std::mutex> lock(context->mutex);
    context->initialized = true;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_exit(CS_CONTEXT* context, CS_INT option) {
  return clientCall("ct_exit", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    countCall("ct_exit", option);
    if (!enterCall("ct_exit", context, nullptr)) return CS_FAIL;
    std::vector<CS_CONNECTION*> connections;
    bool open;
    {
      std::lock_guard<std::mutex> lock(context->mutex);
      // The list is copied so that the sessions can be closed below without holding the mutex. The
      // count is read under the same lock and therefore fits the copy.
      connections = context->connections;
      open = context->openConnections > 0;
    }
    // Decided by the count of slots, not by the list: connections that are allocated but closed do
    // not hold up the exit, while a login in progress does.
    if (open && option != CS_FORCE_EXIT) {
      apiError(context, nullptr, "ct_exit", "connections are still open");
      return CS_FAIL;
    }
    // Only sessions are closed. The connections stay in the context's list until ct_con_drop
    // removes them.
    for (CS_CONNECTION* c : connections) closeSession(c);
    std::lock_guard<std::mutex> lock(context->mutex);
    context->initialized = false;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_config(CS_CONTEXT* context, CS_INT action, CS_INT property, CS_VOID* buffer, CS_INT buflen,
                                CS_INT* outlen) {
  return clientCall("ct_config", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("ct_config", context, nullptr, false)) return CS_FAIL;
    if (property == CS_MAX_CONNECT && buffer != nullptr) {
      CS_INT* value = static_cast<CS_INT*>(buffer);
      std::unique_lock<std::mutex> lock(context->mutex);
      if (action == CS_GET) {
        *value = context->maxConnect;
        if (outlen != nullptr) *outlen = static_cast<CS_INT>(sizeof(CS_INT));
        return CS_SUCCEED;
      }
      // A limit below the number already open closes nothing: with 10 open and a new limit of 5,
      // logins are refused until the count is down to 4.
      if (action == CS_SET && *value > 0) {
        context->maxConnect = *value;
        return CS_SUCCEED;
      }
      lock.unlock();
      apiError(context, nullptr, "ct_config", "CS_MAX_CONNECT takes a positive CS_INT");
      return CS_FAIL;
    }
    apiError(context, nullptr, "ct_config", "unknown property or missing buffer");
    return CS_FAIL;
  });
}

extern "C" CS_RETCODE ct_callback(CS_CONTEXT* context, CS_CONNECTION* connection, CS_INT action, CS_INT type,
                                  CS_VOID* func) {
  return clientCall("ct_callback", {context, connection}, [&]() -> CS_RETCODE {
    // A given connection takes precedence, and the context is then not checked.
    if (connection != nullptr ? !liveConnection(connection) : !liveContext(context)) return CS_FAIL;
    if (!enterCall("ct_callback", context, connection, false)) return CS_FAIL;
    if (type != CS_CLIENTMSG_CB && type != CS_SERVERMSG_CB) {
      apiError(context, connection, "ct_callback", "unknown callback type " + std::to_string(type));
      return CS_FAIL;
    }
    std::unique_lock<std::mutex> lock;
    // Only the context's callbacks need its mutex. For a connection the lock stays empty, hence
    // the owns_lock() test before unlocking.
    if (connection == nullptr) lock = std::unique_lock<std::mutex>(context->mutex);
    // References, so the switch below works directly on the fields of whichever handle was chosen.
    CS_CLIENTMSG_FUNC& client = connection != nullptr ? connection->clientCallback : context->clientCallback;
    CS_SERVERMSG_FUNC& server = connection != nullptr ? connection->serverCallback : context->serverCallback;
    switch (action) {
      case CS_SET:
        if (type == CS_CLIENTMSG_CB) {
          client = reinterpret_cast<CS_CLIENTMSG_FUNC>(func);
        } else {
          server = reinterpret_cast<CS_SERVERMSG_FUNC>(func);
        }
        return CS_SUCCEED;
      case CS_CLEAR:
        if (type == CS_CLIENTMSG_CB) {
          client = nullptr;
        } else {
          server = nullptr;
        }
        return CS_SUCCEED;
      case CS_GET:
        // For CS_GET func is the place to store the callback, whereas for CS_SET it is the
        // callback itself, where null removes it.
        if (func == nullptr) break;
        if (type == CS_CLIENTMSG_CB) {
          *static_cast<CS_CLIENTMSG_FUNC*>(func) = client;
        } else {
          *static_cast<CS_SERVERMSG_FUNC*>(func) = server;
        }
        return CS_SUCCEED;
      default: break;
    }
    if (lock.owns_lock()) lock.unlock();
    apiError(context, connection, "ct_callback", "bad action or missing buffer");
    return CS_FAIL;
  });
}
