// The Client-Library and CS-Library calls are C: no C++ exception may leave one. A call that runs
// out of memory (or meets any other fault of the stand-in) answers CS_FAIL with a message saying
// so, built without allocating.
#ifndef CTLIB_CALL_GUARD_H
#define CTLIB_CALL_GUARD_H

#include <cstddef>
#include <new>

#include "handles.h"
#include "messages.h"

namespace ctlib {

// The handles a call was given: its failure message goes to the command's or the connection's
// client callback, else the context's, as long as that handle is still live.
struct CallHandles {
  CallHandles(std::nullptr_t) {}
  CallHandles(CS_CONTEXT* c) : context(c) {}
  CallHandles(CS_CONNECTION* c) : connection(c) {}
  CallHandles(CS_COMMAND* c) : command(c) {}
  CallHandles(CS_CONTEXT* x, CS_CONNECTION* c) : context(x), connection(c) {}
  CallHandles(CS_CONNECTION* c, CS_COMMAND* m) : connection(c), command(m) {}
  CS_CONTEXT* context = nullptr;
  CS_CONNECTION* connection = nullptr;
  CS_COMMAND* command = nullptr;
};

enum class Fault { OutOfMemory, Internal };

// Sends the message of a call that failed for a fault to the live handle it was given (a handle
// the call dropped hears nothing).
inline void reportFault(const char* call, const CallHandles& handles, Fault fault, MessageKind kind) noexcept {
  Registry& registry = Registry::instance();
  CS_CONNECTION* connection = nullptr;
  if (handles.command != nullptr && registry.isLive(handles.command, HandleKind::Command)) {
    connection = handles.command->connection;
  } else if (handles.connection != nullptr && registry.isLive(handles.connection, HandleKind::Connection)) {
    connection = handles.connection;
  }
  CS_CONTEXT* context = connection != nullptr ? connection->context : nullptr;
  if (context == nullptr && handles.context != nullptr && registry.isLive(handles.context, HandleKind::Context)) {
    context = handles.context;
  }
  // A CS-Library message goes to the context alone.
  if (kind == MessageKind::CsLibrary) connection = nullptr;
  sendFaultMessage(context, connection, call, fault == Fault::OutOfMemory, kind);
}

// Runs a call's body; an exception becomes CS_FAIL and the fault's message.
template <typename Body>
CS_RETCODE guardedCall(const char* call, CallHandles handles, MessageKind kind, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    reportFault(call, handles, Fault::OutOfMemory, kind);
  } catch (...) {
    reportFault(call, handles, Fault::Internal, kind);
  }
  return CS_FAIL;
}

// Room for one more element, so that the push_back that makes a handle known cannot fail after
// the handle was registered.
template <typename Vector>
void makeRoomForOne(Vector& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 1);
}

// A Client-Library call: client messages.
template <typename Body>
CS_RETCODE clientCall(const char* call, CallHandles handles, Body&& body) noexcept {
  return guardedCall(call, handles, MessageKind::Client, body);
}

// A CS-Library call: CS-Library messages to the context's CS_MESSAGE_CB.
template <typename Body>
CS_RETCODE csCall(const char* call, CS_CONTEXT* context, Body&& body) noexcept {
  return guardedCall(call, context, MessageKind::CsLibrary, body);
}

}  // namespace ctlib

#endif
