/*
 * Turns a SQLite statement, or a list of values, into described columns and a cursor over rows.
 * start() takes column types from the table declarations or the translator's hints, and reads the
 * whole result into cells_ and arena_ when a column has neither or the caller asks for it.
 * Otherwise rows stay in the statement and next() steps it. Both ways of reading meet in
 * storedValue(), on which value() builds the form that is sent: cut, converted, then padded.
 * next() must have given a row before values are read.
 */
#include "server/result_set.h"

#include <algorithm>
#include <cstdio>

#include "server/session.h"
#include "server/translator.h"

namespace ctlib {

namespace {

// Text and image columns are described as real servers describe them, with the largest length a
// value can have; the session's text size cuts their values as they are sent.
constexpr CS_INT kTextImageMaxLength = 0x7fffffff;

// Precision and scale are set for decimals alone; other types keep the 0 of ColumnInfo.
void applyType(ColumnInfo& column, const TypeDecl& type) {
  TypeInfo info = typeInfo(type);
  column.datatype = info.datatype;
  column.valueClass = info.valueClass;
  column.maxlength = describedLength(type, kTextImageMaxLength);
  if (info.valueClass == ValueClass::Decimal) {
    column.precision = type.precision;
    column.scale = type.scale;
  }
}

}  // namespace

ColumnInfo describeColumn(const std::string& name, const TypeDecl& type) {
  ColumnInfo column;
  column.name = name;
  applyType(column, type);
  return column;
}

std::unique_ptr<ResultSet> ResultSet::start(Session& session, StatementHandle statement, const Statement& source,
                                            ServerMessage& failure, const Options& options) {
  std::unique_ptr<ResultSet> rs(new ResultSet);
  rs->session_ = &session;
  rs->textSize_ = session.textSize();
  rs->statement_ = std::move(statement);
  sqlite3_stmt* st = rs->statement_.get();
  rs->width_ = sqlite3_column_count(st);
  // Hidden columns come last and are not described. With 3 statement columns and 1 hidden,
  // columns_ gets 2 entries, and rowid() reads the third at index 2.
  const int count = rs->width_ - options.hidden;
  bool dynamic = false;
  for (int i = 0; i < count; ++i) {
    ColumnInfo column;
    const char* origin = sqlite3_column_origin_name(st, i);
    const ItemHint* hint = source.hintsValid && static_cast<size_t>(i) < source.hints.size()
                               ? &source.hints[static_cast<size_t>(i)]
                               : nullptr;
    const char* name = sqlite3_column_name(st, i);
    column.name = name != nullptr ? name : "";
    TypeDecl type;
    bool nullable = true;
    // A declared column type wins over a hint. A column with an origin but no declared type found
    // falls through to the hint, then to its values.
    if (origin != nullptr &&
        session.declaredType(sqlite3_column_database_name(st, i), sqlite3_column_table_name(st, i), origin, type,
                             nullable)) {
      applyType(column, type);
      column.nullable = nullable;
      if (type.name == "char" && session.server().padChars()) column.padTo = type.length;
      column.originSchema = sqlite3_column_database_name(st, i);
      column.originTable = sqlite3_column_table_name(st, i);
      column.originColumn = origin;
    } else if (hint != nullptr && hint->typed) {
      applyType(column, hint->type);
    } else {
      // The column keeps ValueClass::Dynamic, by which describeFromValues() later finds it.
      dynamic = true;
    }
    // SQLite makes up a name for an expression without an alias, so that name is dropped; an alias
    // is kept.
    if (origin == nullptr && !(hint != nullptr && hint->aliased)) column.name.clear();
    rs->columns_.push_back(column);
  }
  if (dynamic || options.materialise) {
    if (!rs->materialise(failure)) return nullptr;
    if (dynamic) rs->describeFromValues();
    return rs;
  }
  // The first step is taken here so that a statement failing at once gives null and not a result.
  // pending_ keeps that row for the first next(), which would otherwise skip it.
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    rs->pending_ = true;
  } else if (rc == SQLITE_DONE) {
    rs->done_ = true;
  } else {
    failure = session.engineFailure("select");
    return nullptr;
  }
  return rs;
}

// Each row must hold at least as many values as there are columns, as they are read by index
// unchecked. There are no hidden columns here, so rowid() gives false.
std::unique_ptr<ResultSet> ResultSet::fromValues(Session& session, std::vector<ColumnInfo> columns,
                                                 const std::vector<std::vector<SqlValue>>& rows) {
  std::unique_ptr<ResultSet> rs(new ResultSet);
  rs->session_ = &session;
  rs->textSize_ = session.textSize();
  rs->columns_ = std::move(columns);
  rs->width_ = rs->columnCount();
  for (const std::vector<SqlValue>& row : rows) {
    for (int i = 0; i < rs->width_; ++i) {
      const SqlValue& v = row[static_cast<size_t>(i)];
      Cell cell{SQLITE_NULL, 0, 0, 0, 0};
      switch (v.kind) {
        case SqlValue::Kind::Null: break;
        case SqlValue::Kind::Integer: cell.type = SQLITE_INTEGER; cell.integer = v.integer; break;
        case SqlValue::Kind::Real: cell.type = SQLITE_FLOAT; cell.real = v.real; break;
        case SqlValue::Kind::Text:
        case SqlValue::Kind::Blob:
          cell.type = v.kind == SqlValue::Kind::Text ? SQLITE_TEXT : SQLITE_BLOB;
          // Cells keep an offset and not a pointer, because arena_ may move as it grows.
          cell.offset = rs->arena_.size();
          cell.size = v.bytes.size();
          rs->arena_ += v.bytes;
          break;
      }
      rs->cells_.push_back(cell);
    }
    ++rs->rowCount_;
  }
  rs->materialised_ = true;
  return rs;
}

// Hidden columns are stored too, so rowid() still works afterwards. The cell of row r and column i
// is at r * width_ + i: with width 3, row 2, column 1 is cell 7.
bool ResultSet::materialise(ServerMessage& failure) {
  sqlite3_stmt* st = statement_.get();
  const int count = width_;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int i = 0; i < count; ++i) {
      Cell cell{sqlite3_column_type(st, i), 0, 0, 0, 0};
      switch (cell.type) {
        case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(st, i); break;
        case SQLITE_FLOAT: cell.real = sqlite3_column_double(st, i); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          // The value is fetched before its size, so that the byte count belongs to the text form
          // just asked for.
          const void* data = cell.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i))
                                                      : sqlite3_column_blob(st, i);
          cell.size = static_cast<size_t>(sqlite3_column_bytes(st, i));
          cell.offset = arena_.size();
          // SQLite may give a null pointer for an empty blob, so nothing is appended for size 0.
          if (cell.size > 0) arena_.append(static_cast<const char*>(data), cell.size);
          break;
        }
        default: break;
      }
      cells_.push_back(cell);
    }
    ++rowCount_;
  }
  if (rc != SQLITE_DONE) {
    failure = session_->engineFailure("select");
    return false;
  }
  materialised_ = true;
  // The rows no longer need the statement; releasing it ends its hold on the connection.
  statement_.reset();
  return true;
}

// Picks one type that can describe all the values of a column. Values 1 and 2.5 give a float; 5
// and 'abc' give a char of length 20, since an integer counts as 20 characters, enough for 19
// digits and a sign. NULLs have no say.
void ResultSet::describeFromValues() {
  const size_t count = columns_.size();
  for (size_t i = 0; i < count; ++i) {
    ColumnInfo& column = columns_[i];
    if (column.valueClass != ValueClass::Dynamic) continue;
    bool text = false, blob = false, real = false, integer = false, wide = false;
    size_t longest = 0;
    for (size_t r = 0; r < rowCount_; ++r) {
      const Cell& cell = cells_[r * static_cast<size_t>(width_) + i];
      switch (cell.type) {
        case SQLITE_INTEGER:
          integer = true;
          // One value outside 32 bits makes the whole column numeric: 3000000000 beside 1 is
          // enough. Precision 19 holds the digits of any 64-bit integer.
          if (cell.integer < INT32_MIN || cell.integer > INT32_MAX) wide = true;
          longest = std::max<size_t>(longest, 20);
          break;
        case SQLITE_FLOAT: real = true; longest = std::max<size_t>(longest, 24); break;
        case SQLITE_TEXT: text = true; longest = std::max(longest, cell.size); break;
        case SQLITE_BLOB: blob = true; longest = std::max(longest, cell.size); break;
        default: break;
      }
    }
    // Bytes mixed with numbers have no common type but char. The length is at least 1, even when
    // all the values are empty.
    if (text || (blob && (integer || real))) {
      column.datatype = CS_CHAR_TYPE;
      column.maxlength = static_cast<CS_INT>(std::max<size_t>(longest, 1));
    } else if (blob) {
      column.datatype = CS_BINARY_TYPE;
      column.maxlength = static_cast<CS_INT>(std::max<size_t>(longest, 1));
    } else if (real) {
      column.datatype = CS_FLOAT_TYPE;
      column.maxlength = 8;
    } else if (integer && wide) {
      column.datatype = CS_NUMERIC_TYPE;
      column.maxlength = 35;
      column.precision = 19;
      column.scale = 0;
    } else if (integer) {
      column.datatype = CS_INT_TYPE;
      column.maxlength = 4;
    } else {
      // No rows, or only NULLs: there is no value to judge by.
      column.datatype = CS_CHAR_TYPE;
      column.maxlength = 1;
    }
    column.nullable = true;
  }
}

// The moves of next() end here, so the row state and the count are up to date before the watcher
// looks at them. It is told of the end and of errors too.
ResultSet::Step ResultSet::moved(Step step) {
  onRow_ = step == Step::Row;
  if (onRow_) ++rowsReturned_;
  if (watcher_ != nullptr) watcher_->rowMoved();
  return step;
}

ResultSet::Step ResultSet::next(ServerMessage& failure) {
  if (materialised_) {
    if (started_) {
      // The first call stays on row 0 and later calls advance, stopping at rowCount_. With 2 rows
      // the calls give row 0, row 1, End, and End again.
      if (current_ < rowCount_) ++current_;
    } else {
      started_ = true;
    }
    return moved(current_ < rowCount_ ? Step::Row : Step::End);
  }
  if (pending_) {
    pending_ = false;
    return moved(Step::Row);
  }
  if (done_) return moved(Step::End);
  int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return moved(Step::Row);
  // Set for an error as well as the end. Without it another call would step the finished statement
  // again, and SQLite would run it from the start.
  done_ = true;
  if (rc == SQLITE_DONE) {
    // The reset lets go of the read the statement holds on the database, while this object lives
    // on.
    sqlite3_reset(statement_.get());
    return moved(Step::End);
  }
  failure = session_->engineFailure("select");
  return moved(Step::Error);
}

// Gives false when not on a row, when nothing is hidden, or when the hidden value is no integer,
// such as NULL.
bool ResultSet::rowid(int64_t& out) const {
  if (!onRow_ || width_ <= columnCount()) return false;
  const int index = columnCount();
  if (materialised_) {
    const Cell& cell = cells_[current_ * static_cast<size_t>(width_) + static_cast<size_t>(index)];
    if (cell.type != SQLITE_INTEGER) return false;
    out = cell.integer;
    return true;
  }
  if (sqlite3_column_type(statement_.get(), index) != SQLITE_INTEGER) return false;
  out = sqlite3_column_int64(statement_.get(), index);
  return true;
}

// Converts a stored value to the class its column declares. What does not parse keeps its stored
// kind, so callers must expect text in a datetime or decimal column.
void ResultSet::classify(Datum& d, int index) const {
  const ColumnInfo& column = columns_[static_cast<size_t>(index)];
  switch (column.valueClass) {
    case ValueClass::DateTime:
      if (d.kind == DatumKind::Text) {
        DateTime dt;
        if (DateTime::parse(d.data, d.size, dt)) {
          d.kind = DatumKind::DateTime;
          d.dateTime = dt;
        }
      }
      break;
    case ValueClass::Decimal: {
      Decimal dec;
      bool ok = false;
      if (d.kind == DatumKind::Integer) {
        dec = Decimal::fromInteger(d.integer);
        ok = true;
      } else if (d.kind == DatumKind::Real) {
        ok = Decimal::fromDouble(d.real, column.scale, dec);
      } else if (d.kind == DatumKind::Text) {
        ok = Decimal::parse(d.data, d.size, dec);
      }
      if (ok) {
        // Values take the column's scale however they were stored: 12.5 in a column of scale 2
        // becomes 12.50.
        dec.rescale(column.scale);
        d.kind = DatumKind::Decimal;
        d.decimal = dec;
        d.precision = column.precision;
        d.scale = column.scale;
      }
      break;
    }
    default: break;
  }
}

// Text and bytes are not copied: the Datum points into arena_ or into SQLite's own memory for the
// row. NULL leaves the Datum as constructed.
Datum ResultSet::storedValue(int index) const {
  Datum d;
  if (materialised_) {
    const Cell& cell = cells_[(current_ * static_cast<size_t>(width_)) + static_cast<size_t>(index)];
    switch (cell.type) {
      case SQLITE_INTEGER: d.kind = DatumKind::Integer; d.integer = cell.integer; break;
      case SQLITE_FLOAT: d.kind = DatumKind::Real; d.real = cell.real; break;
      case SQLITE_TEXT:
      case SQLITE_BLOB:
        d.kind = cell.type == SQLITE_TEXT ? DatumKind::Text : DatumKind::Bytes;
        d.data = arena_.data() + cell.offset;
        d.size = cell.size;
        break;
      default: break;
    }
    return d;
  }
  sqlite3_stmt* st = statement_.get();
  switch (sqlite3_column_type(st, index)) {
    case SQLITE_INTEGER: d.kind = DatumKind::Integer; d.integer = sqlite3_column_int64(st, index); break;
    case SQLITE_FLOAT: d.kind = DatumKind::Real; d.real = sqlite3_column_double(st, index); break;
    case SQLITE_TEXT:
      d.kind = DatumKind::Text;
      d.data = reinterpret_cast<const char*>(sqlite3_column_text(st, index));
      d.size = static_cast<size_t>(sqlite3_column_bytes(st, index));
      break;
    case SQLITE_BLOB:
      d.kind = DatumKind::Bytes;
      d.data = static_cast<const char*>(sqlite3_column_blob(st, index));
      d.size = static_cast<size_t>(sqlite3_column_bytes(st, index));
      break;
    default: break;
  }
  return d;
}

// Padding comes last and applies to what is still text: 'ab' with padTo 5 goes out as 'ab' and
// three blanks. NULL is not padded, and lengths are counted in bytes.
Datum ResultSet::value(int index) const {
  Datum d = storedValue(index);
  cutToTextSize(d, index);
  classify(d, index);
  const int padTo = columns_[static_cast<size_t>(index)].padTo;
  if (padTo > 0 && d.kind == DatumKind::Text && d.size < static_cast<size_t>(padTo)) {
    // Room for all columns is made at once. Growing it column by column could move strings that
    // Datums already given out for this row point to.
    if (padded_.size() < columns_.size()) padded_.resize(columns_.size());
    std::string& padded = padded_[static_cast<size_t>(index)];
    padded.assign(d.data, d.size);
    padded.resize(static_cast<size_t>(padTo), ' ');
    d.data = padded.data();
    d.size = padded.size();
  }
  return d;
}

// Only the size shrinks, the data stays put: with a text size of 4, 'abcdef' is sent as 'abcd'. A
// text size of 0 sets no limit.
void ResultSet::cutToTextSize(Datum& d, int index) const {
  if (d.kind != DatumKind::Text && d.kind != DatumKind::Bytes) return;
  // Text and image values are sent no longer than the session's text size, as the server does.
  const ColumnInfo& column = columns_[static_cast<size_t>(index)];
  if ((column.datatype == CS_TEXT_TYPE || column.datatype == CS_IMAGE_TYPE) && textSize_ > 0 &&
      d.size > static_cast<size_t>(textSize_)) {
    d.size = static_cast<size_t>(textSize_);
  }
}

}  // namespace ctlib
