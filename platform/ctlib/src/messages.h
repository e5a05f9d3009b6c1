// Building client, CS-Library and server messages and handing them to the installed callbacks,
// on the calling thread and with no lock of the stand-in held.
#ifndef CTLIB_MESSAGES_H
#define CTLIB_MESSAGES_H

#include <string>

#include "ctpublic.h"

namespace ctlib {

struct ServerMessage {
  CS_INT number = 0;
  CS_INT severity = 0;
  CS_INT state = 1;
  CS_INT line = 1;
  std::string text;
  std::string server;
  std::string procedure;
};

// Client-Library's client messages, or CS-Library's messages to the context's CS_MESSAGE_CB.
enum class MessageKind { Client, CsLibrary };

// Client message numbers: layer, origin, severity and code in the four bytes, as the vendor does.
CS_INT clientMessageNumber(CS_INT layer, CS_INT origin, CS_INT severity, CS_INT code);

// A client message of a call on `connection`, or of a context-level call when it is null.
void sendClientMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_INT severity, CS_INT number,
                       const std::string& text);
// The usual misuse answer: "call(): text", severity CS_SV_API_FAIL.
void apiError(CS_CONTEXT* context, CS_CONNECTION* connection, const char* call, const std::string& text);
// A dead connection's answer, severity CS_SV_COMM_FAIL.
void deadError(CS_CONNECTION* connection, const char* call);
// A CS-Library message to the context's CS_MESSAGE_CB.
void sendCsMessage(CS_CONTEXT* context, CS_INT severity, CS_INT number, const std::string& text);
void sendServerMessage(CS_CONNECTION* connection, const ServerMessage& message);
// "call(): out of memory" (severity CS_SV_RESOURCE_FAIL), or when `outOfMemory` is false
// "call(): internal error" (CS_SV_INTERNAL_FAIL): a message that needs no memory of its own.
void sendFaultMessage(CS_CONTEXT* context, CS_CONNECTION* connection, const char* call, bool outOfMemory,
                      MessageKind kind) noexcept;

long droppedMessageCount();
void resetDroppedMessages();

}  // namespace ctlib

#endif
