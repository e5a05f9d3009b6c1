/*
 * Opens a cursor over a translated SELECT, follows the row it stands on and turns positioned
 * changes into statements on that row's rowid. open prefers the form of the SELECT that also
 * returns rowids and registers the cursor as watcher of its rows; rowMoved then moves the update
 * lock along, and changeCurrentRow uses the rowid of the current row. A cursor belongs to the
 * database that was current when it was declared, and both open and changeCurrentRow check this.
 */
#include "server/cursor.h"

#include <atomic>

#include "ctpublic.h"
#include "server/row_locks.h"
#include "server/server_errors.h"
#include "server/tokenizer.h"

namespace ctlib {

namespace {

// Atomic because cursors of different servers in the process may come and go on different threads.
std::atomic<long> declared{0};

}  // namespace

long declaredCursors() { return declared.load(); }

Cursor::Cursor(Session& session, std::string name, Statement select, bool forUpdate, bool readOnly)
    : session_(session), name_(std::move(name)), select_(std::move(select)), forUpdate_(forUpdate),
      readOnly_(readOnly), database_(session.currentDatabase()) {
  ++declared;
}

Cursor::~Cursor() {
  close();
  --declared;
}

Outcome Cursor::refuse(CS_INT number, const std::string& text, int line) const {
  Outcome o;
  o.kind = Outcome::Kind::Failed;
  o.messages.push_back(session_.message(number, 16, text, line));
  return o;
}

Outcome Cursor::open() {
  if (rows_) return refuse(558, "Attempt to open cursor '" + boundedName(name_) + "' which is already open.", 1);
  if (session_.currentDatabase() != database_) {
    return refuse(563, "Cursor '" + boundedName(name_) + "' belongs to database '" + boundedName(database_) +
                           "', which is not the current database.",
                  1);
  }
  int rc = SQLITE_OK;
  StatementHandle statement;
  // A view has no rowids: its cursor reads, and changes nothing.
  if (!readOnly_ && !select_.rowidSql.empty()) {
    // If this form cannot be prepared, the plain SELECT is tried below and the cursor opens
    // without being updatable. Only a failure of the plain form is reported.
    statement = session_.prepare(select_.rowidSql, rc);
    if (rc != SQLITE_OK) statement.reset();
  }
  updatable_ = statement != nullptr;
  if (!statement) {
    statement = session_.prepare(select_.sql, rc);
    if (rc != SQLITE_OK || !statement) {
      Outcome o;
      o.kind = Outcome::Kind::Failed;
      o.messages.push_back(session_.engineFailure("select", select_.line));
      return o;
    }
  }
  ResultSet::Options options;
  options.hidden = updatable_ ? 1 : 0;
  options.materialise = true;
  ServerMessage failure;
  // On failure rows_ stays null, so the cursor still counts as closed and may be opened again.
  rows_ = ResultSet::start(session_, std::move(statement), select_, failure, options);
  if (!rows_) {
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    failure.server = session_.serverName();
    o.messages.push_back(failure);
    return o;
  }
  rows_->setWatcher(this);
  file_ = updatable_ ? session_.schemaFile(select_.rowidSchema) : std::string();
  rowGone_ = false;
  Outcome o;
  o.kind = Outcome::Kind::Succeeded;
  return o;
}

// Also runs from the destructor, whether or not the cursor was ever opened.
void Cursor::close() {
  if (forUpdate_) RowLocks::instance().release(this);
  rows_.reset();
  updatable_ = false;
  rowGone_ = false;
}

// The new row has not been deleted, so the mark is cleared first. When there is no current row any
// more, for instance past the last one, the lock is given up.
void Cursor::rowMoved() {
  rowGone_ = false;
  if (!forUpdate_ || !updatable_) return;
  int64_t rowid = 0;
  if (rows_->rowid(rowid)) {
    RowLocks::instance().hold(this, &session_, file_, select_.rowidTable, rowid);
  } else {
    RowLocks::instance().release(this);
  }
}

Outcome Cursor::changeCurrentRow(const std::string& table, const Statement& change, bool remove) {
  const int line = change.line;
  const std::string cursor = boundedName(name_);
  if (!rows_) return refuse(559, "Attempt to use a cursor '" + cursor + "' which is not open.", line);
  if (readOnly_) return refuse(561, "Cursor '" + cursor + "' is read only: it cannot update or delete rows.", line);
  if (session_.currentDatabase() != database_ || !updatable_ || lower(table) != lower(select_.rowidTable) ||
      change.targetSchema != select_.rowidSchema) {
    return refuse(563, "Table '" + boundedName(table) + "' cannot be changed through cursor '" + cursor +
                           "': it is not the one table of the cursor's SELECT.",
                  line);
  }
  int64_t rowid = 0;
  if (rowGone_ || !rows_->rowid(rowid)) {
    return refuse(562, "The cursor '" + cursor + "' is not positioned on a row: it has no current row to " +
                           (remove ? "delete." : "update."),
                  line);
  }
  // The change must arrive without a WHERE clause, since one is appended here to limit it to a
  // single row. It is made on a copy, so the caller's statement can be used again at another row.
  Statement positioned = change;
  positioned.currentOf.clear();
  positioned.sql += " WHERE _rowid_ = :ctlib_rowid";
  Outcome o = session_.run(positioned, NamedValues{{":ctlib_rowid", SqlValue::ofInteger(rowid)}});
  if (remove && o.kind == Outcome::Kind::Succeeded) {
    // Until the cursor moves, another change at this position is refused with 562. An update
    // leaves both the position and the lock in place.
    rowGone_ = true;
    if (forUpdate_) RowLocks::instance().release(this);
  }
  return o;
}

}  // namespace ctlib
