/*
 * Builds client, CS-Library and server messages in fixed-size structures and passes them to the
 * application's callbacks. The ordinary senders record the message in the call log first, then
 * fill the structure and look up the callback; without one, the message is only counted as
 * dropped. Context callbacks are copied under the context's lock and called after its release, so
 * a callback may itself make calls that take that lock. Fault messages bypass the log and
 * std::string so they can still be sent when memory has run out.
 */
#include "messages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "handles.h"
#include "hooks.h"

namespace ctlib {

namespace {

std::atomic<long> droppedMessages{0};

// Cuts the text to fit and always terminates it: a 10-character text in an 8-byte field keeps 7
// characters and sets length to 7. Capacity must be at least 1, or the subtraction wraps.
void copyText(const std::string& text, CS_CHAR* out, size_t capacity, CS_INT& length) {
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  length = static_cast<CS_INT>(n);
}

// Takes no text so that sendFaultMessage can use it without allocating; the zeroing leaves every
// field not set here empty.
CS_CLIENTMSG makeClientMessage(CS_INT severity, CS_INT number) {
  CS_CLIENTMSG message;
  std::memset(&message, 0, sizeof message);
  message.severity = severity;
  message.msgnumber = number;
  message.osstring[0] = '\0';
  message.sqlstatelen = 0;
  return message;
}

CS_CLIENTMSG makeClientMessage(CS_INT severity, CS_INT number, const std::string& text) {
  CS_CLIENTMSG message = makeClientMessage(severity, number);
  copyText(text, message.msgstring, sizeof message.msgstring, message.msgstringlen);
  return message;
}

void deliverClientMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_CLIENTMSG& message) {
  CS_CLIENTMSG_FUNC callback = nullptr;
  if (connection != nullptr) {
    // A connection's own callback is the only one tried; there is no fallback to the context's. It
    // is read without a lock because one thread at a time uses a connection.
    callback = connection->clientCallback;
    if (context == nullptr) context = connection->context;
  } else if (context != nullptr) {
    std::lock_guard<std::mutex> lock(context->mutex);
    callback = context->clientCallback;
  }
  if (callback == nullptr) {
    ++droppedMessages;
    return;
  }
  // Any answer but CS_SUCCEED marks the connection dead. For a context-level message there is
  // nothing to mark, so the answer is ignored.
  if (callback(context, connection, &message) != CS_SUCCEED && connection != nullptr) {
    connection->dead = true;
  }
}

void deliverCsMessage(CS_CONTEXT* context, CS_CLIENTMSG& message) {
  if (context == nullptr) {
    ++droppedMessages;
    return;
  }
  CS_CSLIBMSG_FUNC callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(context->mutex);
    callback = context->messageCallback;
  }
  if (callback == nullptr) {
    ++droppedMessages;
    return;
  }
  callback(context, &message);
}

}  // namespace

// Packs one value per byte, highest first: layer 5, origin 5, severity 3 and code 6 give
// 0x05050306. The masks keep an oversized value from spilling into its neighbour.
CS_INT clientMessageNumber(CS_INT layer, CS_INT origin, CS_INT severity, CS_INT code) {
  return ((layer & 0xff) << 24) | ((origin & 0xff) << 16) | ((severity & 0xff) << 8) | (code & 0xff);
}

void sendClientMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_INT severity, CS_INT number,
                       const std::string& text) {
  noteMessage("client", number, severity, text);
  CS_CLIENTMSG message = makeClientMessage(severity, number, text);
  deliverClientMessage(context, connection, message);
}

void apiError(CS_CONTEXT* context, CS_CONNECTION* connection, const char* call, const std::string& text) {
  sendClientMessage(context, connection, CS_SV_API_FAIL, clientMessageNumber(1, 1, CS_SV_API_FAIL, 1),
                    std::string(call) + "(): " + text);
}

// The connection must not be null, as its context is read here.
void deadError(CS_CONNECTION* connection, const char* call) {
  sendClientMessage(connection->context, connection, CS_SV_COMM_FAIL,
                    clientMessageNumber(5, 5, CS_SV_COMM_FAIL, 6),
                    std::string(call) + "(): the connection is dead: the server cannot be reached");
}

void sendCsMessage(CS_CONTEXT* context, CS_INT severity, CS_INT number, const std::string& text) {
  noteMessage("cslib", number, severity, text);
  CS_CLIENTMSG message = makeClientMessage(severity, number, text);
  deliverCsMessage(context, message);
}

// Unlike a client message, the callback's return value is ignored and cannot mark the connection
// dead.
void sendServerMessage(CS_CONNECTION* connection, const ServerMessage& m) {
  noteMessage("server", m.number, m.severity, m.text);
  CS_SERVERMSG_FUNC callback = connection->serverCallback;
  if (callback == nullptr) {
    ++droppedMessages;
    return;
  }
  CS_SERVERMSG message;
  std::memset(&message, 0, sizeof message);
  message.msgnumber = m.number;
  message.state = m.state;
  message.severity = m.severity;
  message.line = m.line;
  copyText(m.text, message.text, sizeof message.text, message.textlen);
  copyText(m.server, message.svrname, sizeof message.svrname, message.svrnlen);
  copyText(m.procedure, message.proc, sizeof message.proc, message.proclen);
  callback(connection->context, connection, &message);
}

// Being noexcept, it ends the process if an exception escapes the callback.
void sendFaultMessage(CS_CONTEXT* context, CS_CONNECTION* connection, const char* call, bool outOfMemory,
                      MessageKind kind) noexcept {
  const CS_INT severity = outOfMemory ? CS_SV_RESOURCE_FAIL : CS_SV_INTERNAL_FAIL;
  const CS_INT layer = kind == MessageKind::Client ? 1 : 2;
  CS_CLIENTMSG message = makeClientMessage(severity, clientMessageNumber(layer, 1, severity, outOfMemory ? 2 : 1));
  int length = std::snprintf(message.msgstring, sizeof message.msgstring, "%s(): %s", call,
                             outOfMemory ? "out of memory" : "internal error");
  // snprintf returns the length it wanted, not what it wrote: 130 wanted in a 100-byte field is
  // stored as 99. A negative result, meaning failure, becomes 0.
  message.msgstringlen = std::min(std::max(length, 0), static_cast<int>(sizeof message.msgstring) - 1);
  if (kind == MessageKind::Client) {
    deliverClientMessage(context, connection, message);
  } else {
    deliverCsMessage(context, message);
  }
}

long droppedMessageCount() { return droppedMessages.load(); }
void resetDroppedMessages() { droppedMessages = 0; }

}  // namespace ctlib
