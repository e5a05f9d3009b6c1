// ct_cursor: the cursor requests of a command (declare, rows, open; update and delete of the
// current row; close), initiated here and carried out by the next ct_send.
#include <cstring>
#include <utility>

#include "api.h"
#include "call_guard.h"
#include "server/cursor.h"
#include "server/cursor_command.h"
#include "server/result_queue.h"
#include "server/session.h"

using namespace ctlib;

namespace {

// A name or text given with its length or CS_NULLTERM; false for a missing or bad one.
bool readArgument(const CS_CHAR* buffer, CS_INT length, std::string& out) {
  if (buffer == nullptr) return false;
  // A given length must be at least 1, while CS_NULLTERM lets an empty string through. out is left
  // alone on failure.
  if (length == CS_NULLTERM) {
    out.assign(buffer);
  } else if (length > 0) {
    out.assign(buffer, static_cast<size_t>(length));
  } else {
    return false;
  }
  return true;
}

// Both halves must agree that nothing was passed: a buffer that is not null counts as an argument
// even with a length of 0.
bool unused(const CS_CHAR* buffer, CS_INT length) { return buffer == nullptr && (length == CS_UNUSED || length == 0); }

}  // namespace

// Works out the command's situation once, checks the request against it by type, and only then
// changes the command. Requests are appended, so declare, rows and open can be initiated one after
// another and go out in one ct_send.
extern "C" CS_RETCODE ct_cursor(CS_COMMAND* command, CS_INT type, CS_CHAR* name, CS_INT namelen, CS_CHAR* text,
                                CS_INT tlen, CS_INT option) {
  return clientCall("ct_cursor", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_cursor")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    countCall("ct_cursor", type);
    if (!enterCall("ct_cursor", connection->context, connection)) return CS_FAIL;
    auto bad = [&](const std::string& why) {
      apiError(connection->context, connection, "ct_cursor", why);
      return CS_FAIL;
    };
    if (connection->dead) {
      deadError(connection, "ct_cursor");
      return CS_FAIL;
    }
    // Idle means no request is waiting and no results are left to read; a declare is accepted only
    // in this state, which makes it the first of its batch.
    const bool idle = command->state == CommandState::Idle;
    // Requests that go with the declare in one send.
    const bool batched = command->state == CommandState::Initiated && command->kind == CommandKind::Cursor &&
                         !command->cursorRequests.empty() && command->cursorRequests.front().type == CS_CURSOR_DECLARE;
    // The cursor's results are being read (its rows, or what follows them): a request on its
    // current row may come in between.
    const bool onRows = command->state == CommandState::Sent && command->kind == CommandKind::Cursor &&
                        command->batch && !command->suspended &&
                        (!command->batch->rowsPending() || command->batch->rowsType() == CS_CURSOR_RESULT);
    // Asked of the session by name each time, so the answer follows the cursor's real state. The
    // session is tested first because there may be none.
    const bool open = command->cursorDeclared && connection->session &&
                      connection->session->cursor(command->cursorName) != nullptr &&
                      connection->session->cursor(command->cursorName)->isOpen();
    // Room for the request first (it is moved in at the end): nothing changes on a request that
    // fails for memory.
    command->cursorRequests.reserve(command->cursorRequests.size() + 1);
    CursorRequest request;
    request.type = type;
    request.option = option;
    switch (type) {
      case CS_CURSOR_DECLARE: {
        if (!idle) return bad("the command is not idle: cancel its results first");
        if (command->cursorDeclared) return bad("a cursor is already declared on this command");
        // Read into a local and swapped in after the last check, so a refused declare leaves the
        // command's cursor name unchanged.
        std::string cursor;
        if (!readArgument(name, namelen, cursor)) return bad("a cursor needs a name");
        if (!readArgument(text, tlen, request.text)) return bad("a cursor needs a SELECT");
        if (option != CS_FOR_UPDATE && option != CS_READ_ONLY && option != CS_UNUSED) {
          return bad("the option must be CS_FOR_UPDATE, CS_READ_ONLY or CS_UNUSED");
        }
        command->cursorName.swap(cursor);
        break;
      }
      case CS_CURSOR_ROWS:
        if (!unused(name, namelen) || !unused(text, tlen)) return bad("CS_CURSOR_ROWS takes no name or text");
        if (option < 1) return bad("CS_CURSOR_ROWS needs a count of 1 or more");
        // Two ways to be in time: the declare is still waiting in this batch, or it was carried
        // out earlier and the cursor is not open. The open request below follows the same rule.
        if (!batched && !(idle && command->cursorDeclared && !open)) {
          return bad("CS_CURSOR_ROWS needs a cursor declared and not yet open");
        }
        break;
      case CS_CURSOR_OPEN:
        if (!unused(name, namelen) || !unused(text, tlen)) return bad("CS_CURSOR_OPEN takes no name or text");
        if (!batched && !(idle && command->cursorDeclared && !open)) {
          return bad("CS_CURSOR_OPEN needs a cursor declared and not yet open");
        }
        break;
      case CS_CURSOR_UPDATE:
      case CS_CURSOR_DELETE:
        // Here name is the table to change, not the cursor, which the command already knows.
        if (!readArgument(name, namelen, request.name)) return bad("a change of the current row names its table");
        if (type == CS_CURSOR_UPDATE && !readArgument(text, tlen, request.text)) {
          return bad("CS_CURSOR_UPDATE needs the UPDATE text");
        }
        if (type == CS_CURSOR_DELETE && !unused(text, tlen)) return bad("CS_CURSOR_DELETE takes no text");
        if (!command->cursorDeclared) return bad("no cursor is declared on this command");
        // Allowed between sends or while the cursor's own results are being read; results of any
        // other kind must be finished or cancelled first.
        if (!idle && !onRows) return bad("the command has other results pending");
        break;
      case CS_CURSOR_CLOSE:
        if (!unused(name, namelen) || !unused(text, tlen)) return bad("CS_CURSOR_CLOSE takes no name or text");
        if (option != CS_DEALLOC && option != CS_UNUSED) return bad("the option must be CS_DEALLOC or CS_UNUSED");
        if (!command->cursorDeclared) return bad("no cursor is declared on this command");
        if (!idle && !onRows) return bad("the command has other results pending");
        break;
      default: return bad("unknown cursor request " + std::to_string(type));
    }
    // The rows being read must give way to the new request: a close ends them, a change of the
    // current row only sets them aside.
    if (onRows) {
      if (type == CS_CURSOR_CLOSE) {
        // Closing ends the rows being read.
        command->batch->cancelAll();
        command->batch.reset();
        // The rows are gone, so their bindings go too; an update or delete keeps them.
        command->bindings.clear();
      } else {
        // Only one batch can be set aside, since onRows is false while suspended holds one. That
        // keeps this move from overwriting rows still waiting to be read.
        command->suspended = std::move(command->batch);
      }
    }
    command->kind = CommandKind::Cursor;
    command->state = CommandState::Initiated;
    // The reserve above already made room, so this cannot fail for memory after the state has
    // changed.
    command->cursorRequests.push_back(std::move(request));
    return CS_SUCCEED;
  });
}
