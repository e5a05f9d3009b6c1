// The rows of one statement as ct_describe and ct_fetch see them. Rows come straight from the
// SQLite statement, one sqlite3_step per row and no allocation per row; only a result with
// columns whose type shows in their values alone (expressions) is read whole first, to describe
// it.
#ifndef CTLIB_SERVER_RESULT_SET_H
#define CTLIB_SERVER_RESULT_SET_H

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "datum.h"
#include "messages.h"
#include "server/sql_value.h"
#include "server/sqlite_util.h"
#include "server/statement_cache.h"
#include "server/types.h"

namespace ctlib {

class Session;
struct Statement;

struct ColumnInfo {
  std::string name;
  CS_INT datatype = CS_CHAR_TYPE;
  CS_INT maxlength = 0;
  CS_INT precision = 0;
  CS_INT scale = 0;
  bool nullable = true;
  ValueClass valueClass = ValueClass::Dynamic;
  // Where a plain column's values come from (empty for expressions): the schema ("main" or a
  // database), the table and the column.
  std::string originSchema;
  std::string originTable;
  std::string originColumn;
  // A char(n) column whose values are sent padded with blanks to n (0: as stored).
  int padTo = 0;
};

// Told whenever a result set moves to another row or past its last.
class RowWatcher {
 public:
  virtual void rowMoved() = 0;

 protected:
  ~RowWatcher() = default;
};

// How a column of a declared type is described.
ColumnInfo describeColumn(const std::string& name, const TypeDecl& type);

class ResultSet {
 public:
  struct Options {
    // Trailing columns of the statement that are no columns of the result: the rowid of the
    // row each result row comes from.
    int hidden = 0;
    // Read every row first (a cursor's rows stay readable while its connection does more).
    bool materialise = false;
  };
  // Starts the statement (steps to its first row); null with the failure when that fails.
  static std::unique_ptr<ResultSet> start(Session& session, StatementHandle statement, const Statement& source,
                                          ServerMessage& failure, const Options& options);
  // A result made of values (parameter and status results).
  static std::unique_ptr<ResultSet> fromValues(Session& session, std::vector<ColumnInfo> columns,
                                               const std::vector<std::vector<SqlValue>>& rows);

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const ColumnInfo& column(int index) const { return columns_[static_cast<size_t>(index)]; }

  enum class Step { Row, End, Error };
  // Moves to the next row; Error fills the server's message.
  Step next(ServerMessage& failure);
  // A value of the current row; text and bytes stay valid until the next call of next().
  // Text and image values are cut to the session's text size, as the server sends them.
  Datum value(int column) const;
  // The value as the row holds it (text and image whole).
  Datum storedValue(int column) const;
  CS_INT rowsReturned() const { return rowsReturned_; }
  // Whether the result stands on a row (next() gave Row last).
  bool onRow() const { return onRow_; }
  // The rowid the current row comes from (the first hidden column); false without one.
  bool rowid(int64_t& out) const;
  void setWatcher(RowWatcher* watcher) { watcher_ = watcher; }
  // The statement the current row is read from, for reading its values in place; null when the
  // rows were read whole first (value() is then the only way). Not owned.
  sqlite3_stmt* liveStatement() const { return materialised_ ? nullptr : statement_.get(); }

 private:
  struct Cell {
    int type;
    int64_t integer;
    double real;
    size_t offset;
    size_t size;
  };
  ResultSet() = default;
  bool materialise(ServerMessage& failure);
  Step moved(Step step);
  void describeFromValues();
  void classify(Datum& d, int column) const;
  void cutToTextSize(Datum& d, int column) const;

  Session* session_ = nullptr;
  CS_INT textSize_ = 0;  // the session's text size when the statement ran
  StatementHandle statement_;
  mutable std::vector<std::string> padded_;  // the current row's padded values, by column
  std::vector<ColumnInfo> columns_;
  int width_ = 0;  // columns of the statement: the result's and the hidden ones
  bool onRow_ = false;
  RowWatcher* watcher_ = nullptr;
  bool pending_ = false;  // the first row has been stepped already
  bool done_ = false;
  CS_INT rowsReturned_ = 0;
  // Materialised rows.
  bool materialised_ = false;
  std::vector<Cell> cells_;
  std::string arena_;
  size_t rowCount_ = 0;
  size_t current_ = 0;
  bool started_ = false;
};

}  // namespace ctlib

#endif
