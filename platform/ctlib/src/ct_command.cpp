// ct_cmd_alloc, ct_cmd_drop, ct_cmd_props, ct_command, ct_send, ct_results, ct_res_info, ct_cancel:
// the command state machine (idle, initiated, sent) over a server batch.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "api.h"
#include "call_guard.h"
#include "server/batch.h"
#include "server/cursor_command.h"
#include "server/journal.h"
#include "server/procedure_call.h"
#include "server/result_set.h"
#include "server/secrets.h"
#include "server/session.h"
#include "server/text_pointers.h"

using namespace ctlib;

namespace {

void becomeIdle(CS_COMMAND* command) {
  dropResults(command);
  // The busy mark is cleared only when this command holds it. Otherwise cancelling one command
  // would free the connection while another still has results pending.
  if (command->connection->busyCommand == command) command->connection->busyCommand = nullptr;
}

// Numbers sends across the whole process, starting at 1. The counter is atomic, so sends on
// different threads get different numbers.
long nextSend() {
  static std::atomic<long> sends{0};
  return ++sends;
}

// The text is the journal's own copy: it is moved in, and the log line is built only when the log
// is on.
void journal(CS_CONNECTION* connection, Session& session, long send, const char* kind, const std::string& name,
             std::string text, CS_INT option) {
  // The log line has to be built before the text is moved into the record below, which leaves it
  // unspecified.
  if (callLogOn()) logCall(std::string("  sent ") + kind + (name.empty() ? "" : " " + name) + ": " + text);
  JournalRecord record;
  record.connection = connection->id;
  record.server = session.serverName();
  record.database = session.currentDatabase();
  record.text = std::move(text);
  record.send = send;
  record.kind = kind;
  record.name = name;
  record.option = option;
  journalAppend(std::move(record));
}

// The journal's name for a cursor request. A type without a case of its own is recorded as "cursor
// close".
const char* requestKind(CS_INT type) {
  switch (type) {
    case CS_CURSOR_DECLARE: return "cursor declare";
    case CS_CURSOR_ROWS: return "cursor rows";
    case CS_CURSOR_OPEN: return "cursor open";
    case CS_CURSOR_UPDATE: return "cursor update";
    case CS_CURSOR_DELETE: return "cursor delete";
    default: return "cursor close";
  }
}

// Sends the command's cursor requests; their results become the command's.
void sendCursorRequests(CS_COMMAND* command, Session& session) {
  // One number covers the whole send: a declare, a rows and an open request sent together make
  // three journal records with the same number.
  const long send = nextSend();
  for (const CursorRequest& r : command->cursorRequests) {
    // A declare is journaled under the command's own cursor name, the others under the name held
    // in the request.
    const std::string name = r.type == CS_CURSOR_DECLARE ? command->cursorName : r.name;
    journal(command->connection, session, send, requestKind(r.type), name, r.text, r.option);
  }
  auto results = std::make_unique<CursorCommand>(session, command->cursorName, command->cursorRequests);
  // The requests are cleared after CursorCommand is built. If building it throws, they are still
  // there for another ct_send.
  command->cursorRequests.clear();
  // Whether the cursor is declared is taken from the results, not from the requests. ct_cmd_drop
  // relies on this flag to refuse dropping a command whose cursor still stands.
  command->cursorDeclared = results->declared();
  if (!command->cursorDeclared) command->cursorName.clear();
  command->batch = std::move(results);
}

// Sends an initiated CS_SEND_DATA_CMD; false, with the client's message and the command idle
// again, when what it would write is not a whole value at a text pointer.
bool sendText(CS_COMMAND* command, Session& session) {
  CS_CONNECTION* connection = command->connection;
  const CS_IODESC& d = command->sendDescriptor;
  // The first check that fails gives the message. The descriptor's flag is tested before its
  // fields, as sendDescriptor may hold values from an earlier send.
  const char* refusal = nullptr;
  if (!command->sendDescribed) {
    refusal = "no descriptor was given (ct_data_info CS_SET)";
  } else if (d.textptrlen != CS_TP_SIZE || d.timestamplen != CS_TS_SIZE) {
    refusal = "the descriptor has no text pointer: the value is NULL, or not a table's";
  } else if (command->sendBytes.size() != static_cast<size_t>(d.total_txtlen)) {
    // A negative total_txtlen becomes a huge number in the cast, so it cannot match the size and
    // is refused too.
    refusal = "the bytes given with ct_send_data are not total_txtlen";
  }
  if (refusal != nullptr) {
    // The results are dropped before the message goes out, so a callback finds the command already
    // reset.
    dropResults(command);
    apiError(connection->context, connection, "ct_send", refusal);
    return false;
  }
  // The length is clamped to 0..CS_OBJ_NAME: a namelen of -5 gives an empty name, and one above
  // the limit reads CS_OBJ_NAME characters.
  const std::string name(d.name, static_cast<size_t>(std::max<CS_INT>(0, std::min<CS_INT>(d.namelen, CS_OBJ_NAME))));
  // The journal gets the length of the value as the option, with an empty text; the bytes
  // themselves are not recorded.
  journal(connection, session, nextSend(), "send data", name, std::string(), d.total_txtlen);
  // The write happens here, during ct_send. ct_results later reads its outcome from the
  // OutcomeResults.
  command->batch = std::make_unique<OutcomeResults>(session, writeText(session, d, command->sendBytes));
  // Swapping with an empty string gives the buffer back, where clear() could keep the memory of a
  // large value.
  std::string().swap(command->sendBytes);
  return true;
}

// Sends an initiated RPC: the procedure's call becomes the command's results.
void sendRpc(CS_COMMAND* command, Session& session) {
  JournalRecord record;
  record.connection = command->connection->id;
  record.server = session.serverName();
  record.database = session.currentDatabase();
  record.send = nextSend();
  record.kind = "rpc";
  record.name = command->text;
  std::vector<RpcArgument> arguments;
  // One pass fills both the journal's parameters and the call's arguments, so the two lists have
  // the same order.
  for (const RpcParameter& p : command->rpcParameters) {
    record.parameters.push_back({p.name, p.datatype, p.status, p.shown});
    // A bit test, so a status that combines CS_RETURN with other bits still marks the argument as
    // returned.
    arguments.push_back(RpcArgument{p.name, p.value, (p.status & CS_RETURN) != 0});
  }
  if (callLogOn()) logCall("  sent rpc " + command->text);
  // Journaled before the ProcedureCall is built, so a call that throws there has its record
  // already.
  journalAppend(std::move(record));
  command->batch = std::make_unique<ProcedureCall>(session, command->text, arguments);
  command->rpcParameters.clear();
}

// Cancels on one command, in any state. CS_CANCEL_ALL ends with the command idle;
// CS_CANCEL_CURRENT drops the rows being read and leaves the state alone, so ct_results can go on
// to the next result.
void cancel(CS_COMMAND* command, CS_INT type) {
  if (type == CS_CANCEL_ALL) {
    // A cursor stays declared (and open) on the server: only its results go.
    if (command->batch) command->batch->cancelAll();
    // While a request on the current row is running, the cursor's own rows wait in suspended, so
    // both sets have to be cancelled.
    if (command->suspended) command->suspended->cancelAll();
    becomeIdle(command);
    return;
  }
  // CS_CANCEL_CURRENT: only a row result that is being read has anything to discard.
  if (command->state == CommandState::Sent && command->batch && command->batch->rowsPending()) {
    command->batch->finishRows(false);
    // The bindings belonged to the discarded rows.
    command->bindings.clear();
    command->fetchFailure.reset();
  }
}

}  // namespace

extern "C" CS_RETCODE ct_cmd_alloc(CS_CONNECTION* connection, CS_COMMAND** command) {
  return clientCall("ct_cmd_alloc", connection, [&]() -> CS_RETCODE {
    // Cleared before any check, so a caller that ignores the return code finds null and not an old
    // handle.
    if (command != nullptr) *command = nullptr;
    if (!liveConnection(connection)) return CS_FAIL;
    if (!enterCall("ct_cmd_alloc", connection->context, connection)) return CS_FAIL;
    if (command == nullptr) {
      apiError(connection->context, connection, "ct_cmd_alloc", "no place for the command");
      return CS_FAIL;
    }
    auto created = std::make_unique<_cs_command>();
    created->connection = connection;
    // Growing the list is done first because it can throw. After that, if registering fails, the
    // unique_ptr frees the command and the list has no entry for it.
    makeRoomForOne(connection->commands);
    Registry::instance().add(created.get(), HandleKind::Command);
    connection->commands.push_back(created.get());
    *command = created.release();
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_cmd_drop(CS_COMMAND* command) {
  return clientCall("ct_cmd_drop", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_cmd_drop")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_cmd_drop", connection->context, connection)) return CS_FAIL;
    if (command->state != CommandState::Idle) {
      apiError(connection->context, connection, "ct_cmd_drop", "the command has results pending; cancel them first");
      return CS_FAIL;
    }
    // A declared cursor blocks the drop only while the connection has a session; without one the
    // command can go.
    if (command->cursorDeclared && connection->session) {
      apiError(connection->context, connection, "ct_cmd_drop",
               "cursor '" + command->cursorName + "' is still declared on the command; close and deallocate it first");
      return CS_FAIL;
    }
    auto& list = connection->commands;
    // The command leaves the connection's list before it is retired, since ct_cancel on a
    // connection walks that list.
    list.erase(std::remove(list.begin(), list.end(), command), list.end());
    retireCommand(command);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_cmd_props(CS_COMMAND* command, CS_INT action, CS_INT property, CS_VOID* buffer,
                                   CS_INT buflen, CS_INT* outlen) {
  return clientCall("ct_cmd_props", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_cmd_props")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_cmd_props", connection->context, connection, false)) return CS_FAIL;
    // An unknown property and a failed CS_USERDATA request both fall through to the one error
    // below, which picks its text by the property.
    if (property == CS_USERDATA && command->userData.property(action, buffer, buflen, outlen) == CS_SUCCEED) {
      return CS_SUCCEED;
    }
    apiError(connection->context, connection, "ct_cmd_props",
             property == CS_USERDATA ? "bad arguments for CS_USERDATA" : "unknown property");
    return CS_FAIL;
  });
}

extern "C" CS_RETCODE ct_command(CS_COMMAND* command, CS_INT type, CS_CHAR* buffer, CS_INT buflen, CS_INT option) {
  return clientCall("ct_command", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_command")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_command", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const char* text) {
      apiError(connection->context, connection, "ct_command", text);
      return CS_FAIL;
    };
    // An initiated command is not replaced by a new one: it has to be sent or cancelled first.
    if (command->state != CommandState::Idle) return bad("a command is already initiated or has results pending");
    if (type == CS_SEND_DATA_CMD) {
      if (buffer != nullptr || option != CS_COLUMN_DATA) {
        return bad("CS_SEND_DATA_CMD takes no text and the option CS_COLUMN_DATA");
      }
      command->kind = CommandKind::SendData;
      // Each send-data command needs its own descriptor. With the flag reset, sendText refuses the
      // command until a new one is given, even if an earlier one is still stored.
      command->sendDescribed = false;
      command->sendBytes.clear();
      command->state = CommandState::Initiated;
      // -1 means that no count has been reported yet; ct_res_info returns it as it stands until
      // ct_results brings one.
      command->rowCount = -1;
      return CS_SUCCEED;
    }
    if (type != CS_LANG_CMD && type != CS_RPC_CMD) return bad("unknown command type");
    // CS_NULLTERM is itself negative, so it has to be excepted from the test for negative lengths.
    if (buffer == nullptr || (buflen < 0 && buflen != CS_NULLTERM)) return bad("bad command text or length");
    if (type == CS_RPC_CMD && option != CS_NO_RECOMPILE && option != CS_RECOMPILE && option != CS_UNUSED) {
      return bad("an RPC takes CS_NO_RECOMPILE, CS_RECOMPILE or CS_UNUSED");
    }
    // The text is copied, so the caller may reuse the buffer at once. An explicit length is taken
    // literally: "select 1" with a buflen of 6 stores "select".
    command->text.assign(buffer, buflen == CS_NULLTERM ? std::strlen(buffer) : static_cast<size_t>(buflen));
    command->kind = type == CS_RPC_CMD ? CommandKind::Rpc : CommandKind::Language;
    // Parameters left from an earlier RPC must not be sent with this one.
    command->rpcParameters.clear();
    command->state = CommandState::Initiated;
    command->rowCount = -1;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_send(CS_COMMAND* command) {
  return clientCall("ct_send", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_send")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_send", connection->context, connection)) return CS_FAIL;
    if (connection->dead) {
      deadError(connection, "ct_send");
      return CS_FAIL;
    }
    auto bad = [&](const char* text) {
      apiError(connection->context, connection, "ct_send", text);
      return CS_FAIL;
    };
    if (command->state != CommandState::Initiated) return bad("no command has been initiated");
    if (!connection->session) return bad("the connection is not open");
    // The command may itself be the busy one; only a different command with pending results is
    // refused.
    if (connection->busyCommand != nullptr && connection->busyCommand != command) {
      return bad("another command of this connection has results pending");
    }
    Session& session = *connection->session;
    // The command is sent once its results are in place: a send that fails for memory leaves it
    // initiated.
    if (command->kind == CommandKind::Cursor) {
      // A request on the current row keeps the cursor's bindings for the rows that follow.
      if (!command->suspended) command->bindings.clear();
      command->fetchFailure.reset();
      sendCursorRequests(command, session);
      command->state = CommandState::Sent;
      // Returns without marking the connection busy, so this send does not make ct_send refuse the
      // connection's other commands.
      return CS_SUCCEED;
    }
    // A new language, RPC or send-data command starts without the bindings of earlier results.
    command->bindings.clear();
    command->fetchFailure.reset();
    if (command->kind == CommandKind::SendData) {
      // sendText has already sent the message and reset the command, so there is nothing more to
      // report here.
      if (!sendText(command, session)) return CS_FAIL;
    } else if (command->kind == CommandKind::Rpc) {
      sendRpc(command, session);
    } else {
      // Only the journal gets the masked text; the batch below runs the text as it was given.
      journal(connection, session, nextSend(), "language", "", maskPasswords(command->text), CS_UNUSED);
      command->batch = std::make_unique<Batch>(session, command->text);
    }
    command->state = CommandState::Sent;
    // From here until becomeIdle, ct_send refuses the connection's other commands.
    connection->busyCommand = command;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_results(CS_COMMAND* command, CS_INT* resultType) {
  return clientCall("ct_results", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_results")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_results", connection->context, connection)) return CS_FAIL;
    if (connection->dead) {
      deadError(connection, "ct_results");
      return CS_FAIL;
    }
    auto bad = [&](const char* text) {
      apiError(connection->context, connection, "ct_results", text);
      return CS_FAIL;
    };
    if (resultType == nullptr) return bad("no place for the result type");
    if (command->state != CommandState::Sent || !command->batch) {
      return bad("the command is idle: no results are pending");
    }
    // The caller must fetch or cancel the rows of the current result before moving on; ct_cancel
    // with CS_CANCEL_CURRENT is enough for that.
    if (command->batch->rowsPending()) return bad("the current result still has rows: fetch or cancel them first");
    CS_INT type = 0, count = -1;
    std::vector<ServerMessage> messages;
    CS_RETCODE rc = command->batch->next(type, count, messages);
    if (rc == CS_END_RESULTS) {
      // In the suspended case the caller still gets CS_END_RESULTS, but the command stays sent and
      // keeps its bindings, so fetching from the cursor continues.
      if (command->suspended) {
        // The request on the current row is done: the cursor's rows go on.
        command->batch = std::move(command->suspended);
      } else {
        becomeIdle(command);
      }
    }
    if (rc == CS_SUCCEED) {
      // Other result types keep the earlier count. After a select of 3 rows, the row result leaves
      // it at -1 and a CS_CMD_DONE with a count of 3 sets it to 3.
      if (type == CS_CMD_SUCCEED || type == CS_CMD_DONE || type == CS_CMD_FAIL) command->rowCount = count;
      // A new row result gets one empty binding per column, which discards those of the result
      // before it: four columns make four unbound entries.
      if (command->batch->rows() != nullptr && type == command->batch->rowsType()) {
        command->bindings.assign(static_cast<size_t>(command->batch->rows()->columnCount()), Binding());
      }
      *resultType = type;
    }
    if (callLogOn()) {
      logCall(rc == CS_END_RESULTS ? "  ct_results -> CS_END_RESULTS" : "  ct_results -> " + std::to_string(type));
    }
    // Messages go out last, when the command's state, row count and *resultType are already
    // updated, so a server callback sees the command as it stands after this call.
    for (const ServerMessage& m : messages) sendServerMessage(connection, m);
    return rc;
  });
}

extern "C" CS_RETCODE ct_res_info(CS_COMMAND* command, CS_INT type, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  return clientCall("ct_res_info", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_res_info")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_res_info", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const char* text) {
      apiError(connection->context, connection, "ct_res_info", text);
      return CS_FAIL;
    };
    if (buffer == nullptr) return bad("no buffer");
    CS_INT value;
    // The row count needs no current result, so it can still be read after the command became idle
    // or the connection died.
    if (type == CS_ROW_COUNT) {
      value = command->rowCount;
    } else if (type == CS_NUMDATA) {
      if (connection->dead) {
        deadError(connection, "ct_res_info");
        return CS_FAIL;
      }
      if (command->state != CommandState::Sent || !command->batch) return bad("the command is idle: no current result");
      // The column count is given only while rows are pending; once they are finished or cancelled
      // the answer is 0.
      value = command->batch->rowsPending() ? command->batch->rows()->columnCount() : 0;
    } else {
      return bad("unknown type");
    }
    // Copied bytewise because the caller's buffer is untyped and need not be aligned for a CS_INT.
    std::memcpy(buffer, &value, sizeof value);
    if (outlen != nullptr) *outlen = static_cast<CS_INT>(sizeof value);
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_cancel(CS_CONNECTION* connection, CS_COMMAND* command, CS_INT type) {
  return clientCall("ct_cancel", {connection, command}, [&]() -> CS_RETCODE {
    if (command != nullptr) {
      if (!liveCommand(command, "ct_cancel")) return CS_FAIL;
      // A given command takes precedence: its own connection replaces the one passed in, which is
      // then not checked at all.
      connection = command->connection;
    } else if (!liveConnection(connection)) {
      return CS_FAIL;
    }
    // Counted before enterCall and the check of the type, so calls that these refuse are counted
    // as well.
    countCall("ct_cancel", type);
    if (!enterCall("ct_cancel", connection->context, connection, false)) return CS_FAIL;
    if (type != CS_CANCEL_ALL && type != CS_CANCEL_CURRENT) {
      apiError(connection->context, connection, "ct_cancel", "unknown cancel type");
      return CS_FAIL;
    }
    if (command != nullptr) {
      cancel(command, type);
    } else {
      // Without a command the cancel reaches each command on the connection, idle ones included.
      // For those CS_CANCEL_CURRENT does nothing.
      for (CS_COMMAND* c : connection->commands) cancel(c, type);
    }
    return CS_SUCCEED;
  });
}
