/*
 * Runs the requests in order against the session's cursor and queues the results for the client.
 * The first failure or a successful open ends the run, so requests after it are not carried out.
 */
#include "server/cursor_command.h"

#include "ctpublic.h"
#include "server/cursor.h"
#include "server/session.h"

namespace ctlib {

CursorCommand::CursorCommand(Session& session, const std::string& cursor, const std::vector<CursorRequest>& requests)
    : ResultQueue(session) {
  // Stays -1, meaning no row count, unless an update or delete sets it.
  CS_INT count = -1;
  for (const CursorRequest& r : requests) {
    Outcome o;
    switch (r.type) {
      case CS_CURSOR_DECLARE: o = session_.declareCursor(cursor, r.text, r.option); break;
      case CS_CURSOR_ROWS: o.kind = Outcome::Kind::Succeeded; break;
      case CS_CURSOR_OPEN: o = session_.openCursor(cursor); break;
      case CS_CURSOR_UPDATE:
      case CS_CURSOR_DELETE:
        o = session_.changeCurrentRow(cursor, r.name, r.text, r.type == CS_CURSOR_DELETE);
        count = o.count;
        break;
      case CS_CURSOR_CLOSE: o = session_.closeCursor(cursor, r.option == CS_DEALLOC); break;
      default: break;
    }
    pushMessages(o.messages);
    if (o.kind == Outcome::Kind::Failed) {
      pushResult(CS_CMD_FAIL, -1);
      pushResult(CS_CMD_DONE, -1);
      // Asked of the session, because an earlier declare in the same send may have succeeded
      // before this request failed.
      declared_ = session_.cursor(cursor) != nullptr;
      return;
    }
    if (r.type == CS_CURSOR_OPEN) {
      declared_ = true;
      // The rows are only lent to the queue: they still belong to the cursor, which must outlive
      // their use here.
      pushBorrowedRows(CS_CURSOR_RESULT, session_.cursor(cursor)->rows());
      return;
    }
  }
  declared_ = session_.cursor(cursor) != nullptr;
  pushResult(CS_CMD_SUCCEED, count);
  pushResult(CS_CMD_DONE, count);
}

}  // namespace ctlib
