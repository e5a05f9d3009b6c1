// What the test interface can see and steer inside the calls: call counters, an optional call
// log, injected messages and failures.
#ifndef CTLIB_HOOKS_H
#define CTLIB_HOOKS_H

#include <string>

#include "ctpublic.h"

namespace ctlib {

// Run first by every call: counts it, delivers the messages injected for the connection, and
// returns false when an injected failure must end the call (its client message already sent).
// Property calls pass deliverInjected false: messages wait for a call that talks to the server.
bool enterCall(const char* call, CS_CONTEXT* context, CS_CONNECTION* connection, bool deliverInjected = true);
// Counts a call under a key with an argument, such as "ct_cancel(6001)".
void countCall(const char* call, CS_INT argument);
// Adds a line to the call log when it is on.
void logCall(const std::string& line);
bool callLogOn();
// Records a message in the call log.
void noteMessage(const char* kind, CS_INT number, CS_INT severity, const std::string& text);

}  // namespace ctlib

#endif

#include <vector>

namespace ctlib {

// Steering, used by the test interface.
struct InjectedMessage {
  bool server = false;  // else a client message
  CS_CONTEXT* context = nullptr;
  CS_CONNECTION* connection = nullptr;
  CS_INT number = 0;
  CS_INT severity = 0;
  CS_INT state = 1;
  std::string text;
};
void injectMessage(const InjectedMessage& message);
void injectFailure(const std::string& call, CS_CONNECTION* connection, bool withMessage);
void clearInjections();
long callCount(const std::string& key);
void setCallLog(bool on);
std::vector<std::string> callLog();
void resetCallCounters();

}  // namespace ctlib
