// The cursor requests of one ct_send (declare, rows, open; an update or delete of the current
// row; close), carried out in order into a result queue: an open gives the cursor's rows as
// CS_CURSOR_RESULT, a send without one CS_CMD_SUCCEED, and a failing request ends the send.
#ifndef CTLIB_SERVER_CURSOR_COMMAND_H
#define CTLIB_SERVER_CURSOR_COMMAND_H

#include <string>
#include <vector>

#include "cspublic.h"
#include "server/result_queue.h"

namespace ctlib {

struct CursorRequest {
  CS_INT type = 0;    // CS_CURSOR_DECLARE, ...
  std::string name;   // declare: the cursor; update, delete: the table
  std::string text;   // declare: the SELECT; update: the UPDATE
  CS_INT option = 0;  // declare: CS_FOR_UPDATE, CS_READ_ONLY or CS_UNUSED; rows: the count; close: CS_DEALLOC
};

class CursorCommand : public ResultQueue {
 public:
  CursorCommand(Session& session, const std::string& cursor, const std::vector<CursorRequest>& requests);
  // Whether the cursor is declared on the server once the requests ran.
  bool declared() const { return declared_; }

 private:
  bool declared_ = false;
};

}  // namespace ctlib

#endif
