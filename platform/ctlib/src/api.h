// Checks shared by the entry points: live handles, and the connection of a command.
#ifndef CTLIB_API_H
#define CTLIB_API_H

#include "handles.h"
#include "hooks.h"
#include "messages.h"

namespace ctlib {

class ResultSet;

// The row result being read on a command, or null after answering the misuse (a dead connection,
// no row result) with the client's message.
ResultSet* currentRows(CS_COMMAND* command, const char* call);
// Whether item is a column of the row result; otherwise the client's message.
bool validItem(CS_COMMAND* command, ResultSet* rows, CS_INT item, const char* call);

inline bool liveContext(CS_CONTEXT* c) { return Registry::instance().check(c, HandleKind::Context); }
inline bool liveConnection(CS_CONNECTION* c) { return Registry::instance().check(c, HandleKind::Connection); }

// True for a live command. For a dropped command whose connection still lives, the connection
// hears of the misuse.
inline bool liveCommand(CS_COMMAND* c, const char* call) {
  Registry& registry = Registry::instance();
  if (registry.check(c, HandleKind::Command)) return true;
  if (c != nullptr && registry.isDropped(c, HandleKind::Command) &&
      registry.isLive(c->connection, HandleKind::Connection)) {
    apiError(c->connection->context, c->connection, call, "the command structure has been dropped");
  }
  return false;
}

}  // namespace ctlib

#endif
