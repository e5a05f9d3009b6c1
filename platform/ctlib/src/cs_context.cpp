// cs_ctx_alloc, cs_ctx_drop, cs_config.
#include <memory>
#include <mutex>

#include "api.h"
#include "call_guard.h"

using namespace ctlib;

namespace {

// Sends one CS-Library message in the form "call(): text". It must be called without
// context->mutex held: a callback that came back into cs_config on the same context would lock
// that mutex a second time.
void csError(CS_CONTEXT* context, const char* call, const std::string& text) {
  sendCsMessage(context, CS_SV_API_FAIL, clientMessageNumber(2, 1, CS_SV_API_FAIL, 1), std::string(call) + "(): " + text);
}

}  // namespace

extern "C" CS_RETCODE cs_ctx_alloc(CS_INT version, CS_CONTEXT** context) {
  return csCall("cs_ctx_alloc", nullptr, [&]() -> CS_RETCODE {
    if (context != nullptr) *context = nullptr;
    if (!enterCall("cs_ctx_alloc", nullptr, nullptr)) return CS_FAIL;
    // These two failures send no message, since there is no context yet whose callback could hear
    // it.
    if (context == nullptr || version != CS_VERSION_100) return CS_FAIL;
    auto created = std::make_unique<_cs_context>();
    // If registering throws, the unique_ptr frees the context and the caller's pointer stays null.
    // It is released to the caller once the registry knows it.
    Registry::instance().add(created.get(), HandleKind::Context);
    *context = created.release();
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE cs_ctx_drop(CS_CONTEXT* context) {
  return csCall("cs_ctx_drop", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("cs_ctx_drop", context, nullptr)) return CS_FAIL;
    std::vector<CS_CONNECTION*> connections;
    {
      std::lock_guard<std::mutex> lock(context->mutex);
      // The swap empties the context's list under the lock, so the connections can be retired
      // below without holding the mutex.
      connections.swap(context->connections);
      context->messageCallback = nullptr;
      context->clientCallback = nullptr;
      context->serverCallback = nullptr;
      context->userData = UserData();
      context->initialized = false;
    }
    for (CS_CONNECTION* connection : connections) retireConnection(connection);
    // The context leaves the registry after its connections are retired, so its handle is still
    // registered while they go.
    Registry::instance().drop(context);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE cs_config(CS_CONTEXT* context, CS_INT action, CS_INT property, CS_VOID* buffer, CS_INT buflen,
                                CS_INT* outlen) {
  return csCall("cs_config", context, [&]() -> CS_RETCODE {
    if (!liveContext(context)) return CS_FAIL;
    if (!enterCall("cs_config", context, nullptr, false)) return CS_FAIL;
    if (property == CS_USERDATA) {
      CS_RETCODE rc;
      {
        // The inner block ends the lock before csError sends its message.
        std::lock_guard<std::mutex> lock(context->mutex);
        rc = context->userData.property(action, buffer, buflen, outlen);
      }
      if (rc != CS_SUCCEED) csError(context, "cs_config", "bad arguments for CS_USERDATA");
      return rc;
    }
    if (property == CS_MESSAGE_CB) {
      std::unique_lock<std::mutex> lock(context->mutex);
      switch (action) {
        case CS_SET: context->messageCallback = reinterpret_cast<CS_CSLIBMSG_FUNC>(buffer); return CS_SUCCEED;
        case CS_CLEAR: context->messageCallback = nullptr; return CS_SUCCEED;
        case CS_GET:
          // A CS_GET without a buffer, like an unknown action, leaves the switch and reaches the
          // shared error below.
          if (buffer != nullptr) {
            *static_cast<CS_CSLIBMSG_FUNC*>(buffer) = context->messageCallback;
            return CS_SUCCEED;
          }
          break;
        default: break;
      }
      // The successful cases return with the lock held and release it on the way out; the error
      // path has to release it by hand before sending.
      lock.unlock();
      csError(context, "cs_config", "bad arguments for CS_MESSAGE_CB");
      return CS_FAIL;
    }
    csError(context, "cs_config", "unknown property " + std::to_string(property));
    return CS_FAIL;
  });
}
