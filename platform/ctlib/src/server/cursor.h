// A cursor of a connection on the server: declared on a SELECT, opened (its rows read then, so
// that the connection can go on working while they are fetched), and changed at its current row
// by positioned UPDATE and DELETE. A cursor declared for update holds an update lock on the row it
// stands on (row_locks.h).
#ifndef CTLIB_SERVER_CURSOR_H
#define CTLIB_SERVER_CURSOR_H

#include <memory>
#include <string>

#include "server/result_set.h"
#include "server/session.h"
#include "server/translator.h"

namespace ctlib {

// Cursors declared on every server of the process and not deallocated (test interface).
long declaredCursors();

class Cursor final : private RowWatcher {
 public:
  // select: the translated SELECT; forUpdate takes update locks; readOnly refuses changes.
  Cursor(Session& session, std::string name, Statement select, bool forUpdate, bool readOnly);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::string& name() const { return name_; }
  bool isOpen() const { return rows_ != nullptr; }
  // The open cursor's rows (null when closed); they stay the cursor's.
  ResultSet* rows() const { return rows_.get(); }
  Outcome open();
  void close();
  // Runs a translated UPDATE or DELETE (remove) of `table` at the current row.
  Outcome changeCurrentRow(const std::string& table, const Statement& change, bool remove);

 private:
  void rowMoved() override;
  Outcome refuse(CS_INT number, const std::string& text, int line) const;

  Session& session_;
  std::string name_;
  Statement select_;
  bool forUpdate_;
  bool readOnly_;
  std::string database_;  // where it was declared
  std::unique_ptr<ResultSet> rows_;
  bool updatable_ = false;  // opened with the rowid of each row
  std::string file_;        // the file of the table it updates
  bool rowGone_ = false;    // the current row was deleted through the cursor
};

}  // namespace ctlib

#endif
