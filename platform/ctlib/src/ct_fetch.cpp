// ct_describe, ct_bind, ct_fetch: the current row result, described and read in arrays straight
// into the caller's buffers.
#include <algorithm>
#include <cstring>

#include "api.h"
#include "call_guard.h"
#include "datum.h"
#include "server/batch.h"
#include "server/result_set.h"

using namespace ctlib;

namespace ctlib {

// Row results pass through three steps that share the command's bindings. ct_describe reports a
// column, ct_bind records where and how its values are to be stored, and ct_fetch steps through
// the rows and fills element after element of the bound arrays. Each value goes either straight
// from the SQLite statement through storeDirect or, when that declines, through ResultSet::value
// and storeDatum. currentRows and validItem guard the entry points and report their own errors.
// Reaching the end, or reporting a failed step, finishes the rows and drops the bindings.
ResultSet* currentRows(CS_COMMAND* command, const char* call) {
  CS_CONNECTION* connection = command->connection;
  if (connection->dead) {
    deadError(connection, call);
    return nullptr;
  }
  if (command->state != CommandState::Sent || !command->batch || !command->batch->rowsPending()) {
    apiError(connection->context, connection, call, "there is no row result to read");
    return nullptr;
  }
  return command->batch->rows();
}

// Items count from 1 while ResultSet columns count from 0, so callers pass item - 1 on after this
// test. The error is reported here, and a caller only has to return CS_FAIL.
bool validItem(CS_COMMAND* command, ResultSet* rows, CS_INT item, const char* call) {
  if (item >= 1 && item <= rows->columnCount()) return true;
  apiError(command->connection->context, command->connection, call,
           "item " + std::to_string(item) + " is not a column of the current result");
  return false;
}

}  // namespace ctlib

namespace {

bool isIntegralFormat(CS_INT t) {
  return t == CS_TINYINT_TYPE || t == CS_SMALLINT_TYPE || t == CS_INT_TYPE || t == CS_BIT_TYPE;
}
bool isCharFormat(CS_INT t) {
  return t == CS_CHAR_TYPE || t == CS_VARCHAR_TYPE || t == CS_TEXT_TYPE || t == CS_LONGCHAR_TYPE;
}

// The direct path for a column bound with this format, where the server's raw value converts as
// storeDatum would convert the value ResultSet::value makes of it.
FetchPlan planFor(const ColumnInfo& column, const CS_DATAFMT& format) {
  // Date-time columns turn their raw values into other kinds first; the text of exact numerics
  // is their character form already.
  const bool rawKept = column.valueClass != ValueClass::DateTime;
  // The plan rests on the column alone. SQLite types each value separately, so storeDirect checks
  // the storage class again for each row.
  if (isIntegralFormat(format.datatype) && column.valueClass != ValueClass::Decimal) return FetchPlan::Integer;
  // Text and image columns are cut at the text size on the general path.
  if (isCharFormat(format.datatype) && rawKept && column.datatype != CS_TEXT_TYPE && column.datatype != CS_IMAGE_TYPE &&
      column.padTo == 0) {
    return FetchPlan::Text;
  }
  if (format.datatype == CS_DATETIME_TYPE && column.valueClass == ValueClass::DateTime) return FetchPlan::StoredDate;
  return FetchPlan::General;
}

// Converts the value of column c by the binding's plan; false when the value needs the general path.
bool storeDirect(sqlite3_stmt* statement, int c, const Binding& b, char* out, ConvertResult& r) {
  // The type is asked for before any sqlite3_column_ call that may convert the value, because
  // SQLite leaves the type undefined after a conversion.
  const int type = sqlite3_column_type(statement, c);
  // A null clears the whole element, so nothing from an earlier fetch stays in the caller's array.
  if (type == SQLITE_NULL) {
    std::memset(out, 0, static_cast<size_t>(b.stride));
    r = ConvertResult();
    r.status = ConvertStatus::Null;
    return true;
  }
  switch (b.plan) {
    case FetchPlan::Integer:
      // Returning false before writing anything leaves the element free for the general path, for
      // example when a column declared as integer holds text.
      if (type != SQLITE_INTEGER) return false;
      r = storeInteger(sqlite3_column_int64(statement, c), b.format.datatype, out);
      return true;
    case FetchPlan::Text: {
      if (type != SQLITE_TEXT) return false;
      // The text is fetched before its byte count, so that the count belongs to the UTF-8 form
      // just returned. The pointer holds only until the statement steps or converts the value
      // again, hence the immediate copy.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      r = storeChars(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)), b.format, out);
      return true;
    }
    case FetchPlan::StoredDate: {
      if (type != SQLITE_TEXT) return false;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
      CS_DATETIME value;
      // Only the exact 23-character stored form converts here; other texts go on to the general
      // path.
      if (!DateTime::storedToCsDateTime(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)), value)) {
        return false;
      }
      std::memcpy(out, &value, sizeof value);
      r = ConvertResult();
      r.copied = r.fullLength = static_cast<CS_INT>(sizeof value);
      return true;
    }
    case FetchPlan::General: break;
  }
  return false;
}

}  // namespace

extern "C" CS_RETCODE ct_describe(CS_COMMAND* command, CS_INT item, CS_DATAFMT* format) {
  return clientCall("ct_describe", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_describe")) return CS_FAIL;
    if (!enterCall("ct_describe", command->connection->context, command->connection)) return CS_FAIL;
    ResultSet* rows = currentRows(command, "ct_describe");
    if (rows == nullptr || !validItem(command, rows, item, "ct_describe")) return CS_FAIL;
    if (format == nullptr) {
      apiError(command->connection->context, command->connection, "ct_describe", "no CS_DATAFMT");
      return CS_FAIL;
    }
    const ColumnInfo& column = rows->column(item - 1);
    // Clearing the structure first also supplies the zero that ends the name, which is cut to
    // CS_MAX_NAME - 1 characters.
    std::memset(format, 0, sizeof *format);
    size_t n = std::min(column.name.size(), static_cast<size_t>(CS_MAX_NAME - 1));
    std::memcpy(format->name, column.name.data(), n);
    format->namelen = static_cast<CS_INT>(n);
    format->datatype = column.datatype;
    format->format = CS_FMT_UNUSED;
    format->maxlength = column.maxlength;
    format->precision = column.precision;
    format->scale = column.scale;
    format->status = column.nullable ? CS_CANBENULL : 0;
    // A count of 1 lets the caller hand this format to ct_bind as it is, for a bind of one row per
    // fetch.
    format->count = 1;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_bind(CS_COMMAND* command, CS_INT item, CS_DATAFMT* format, CS_VOID* buffer, CS_INT* copied,
                              CS_SMALLINT* indicator) {
  return clientCall("ct_bind", command, [&]() -> CS_RETCODE {
    if (!liveCommand(command, "ct_bind")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_bind", connection->context, connection)) return CS_FAIL;
    ResultSet* rows = currentRows(command, "ct_bind");
    if (rows == nullptr || !validItem(command, rows, item, "ct_bind")) return CS_FAIL;
    // Sized by ct_results, unless it ran out of memory after reaching the result.
    command->bindings.resize(static_cast<size_t>(rows->columnCount()));
    Binding& binding = command->bindings[static_cast<size_t>(item - 1)];
    // A null buffer unbinds the column, and ct_fetch then skips it. This comes before the format
    // check because unbinding needs no format.
    if (buffer == nullptr) {
      binding = Binding();
      return CS_SUCCEED;
    }
    auto bad = [&](const std::string& text) {
      apiError(connection->context, connection, "ct_bind", text);
      return CS_FAIL;
    };
    if (format == nullptr) return bad("no CS_DATAFMT");
    if (!isSupportedType(format->datatype)) return bad("unknown datatype " + std::to_string(format->datatype));
    // The new binding is built aside and stored only after the last check, so a refused call
    // leaves the column's earlier binding in force.
    Binding next;
    next.bound = true;
    next.format = *format;
    if (next.format.count <= 0) next.format.count = 1;
    // The stride is the distance in bytes between the elements of consecutive rows in the caller's
    // array.
    next.stride = elementSize(next.format);
    if (next.stride <= 0) return bad("a character or binary bind needs a positive maxlength");
    // One fetch fills all bound arrays to the same depth, so their counts must agree. The column
    // being bound is left out of the comparison: a sole bound column may change from 10 to 20, but
    // with a second one bound at 10 the change is refused.
    for (size_t k = 0; k < command->bindings.size(); ++k) {
      const Binding& other = command->bindings[k];
      if (other.bound && k != static_cast<size_t>(item - 1) && other.format.count != next.format.count) {
        return bad("every column of a result must be bound with the same count");
      }
    }
    // Only the pointers are kept. The caller's arrays must stay valid, with room for count
    // elements, for as long as the binding is used by ct_fetch.
    next.buffer = static_cast<char*>(buffer);
    next.copied = copied;
    next.indicator = indicator;
    // Choosing the plan once per bind spares ct_fetch from comparing types for each value.
    next.plan = planFor(rows->column(item - 1), next.format);
    binding = next;
    return CS_SUCCEED;
  });
}

extern "C" CS_RETCODE ct_fetch(CS_COMMAND* command, CS_INT type, CS_INT offset, CS_INT option, CS_INT* rowsRead) {
  return clientCall("ct_fetch", command, [&]() -> CS_RETCODE {
    if (rowsRead != nullptr) *rowsRead = 0;
    if (!liveCommand(command, "ct_fetch")) return CS_FAIL;
    CS_CONNECTION* connection = command->connection;
    if (!enterCall("ct_fetch", connection->context, connection)) return CS_FAIL;
    if (type != CS_UNUSED || offset != CS_UNUSED || option != CS_UNUSED) {
      apiError(connection->context, connection, "ct_fetch", "type, offset and option must be CS_UNUSED");
      return CS_FAIL;
    }
    ResultSet* rows = currentRows(command, "ct_fetch");
    if (rows == nullptr) return CS_FAIL;
    // Piecewise reading starts over with each fetch: ct_get_data may begin at any column again,
    // and no column of the new row counts as read yet.
    command->dataItem = 0;
    command->dataOffset = 0;
    command->dataDescribed.assign(static_cast<size_t>(rows->columnCount()), false);
    // An earlier call met this error after it had already stored some rows. It returned those
    // rows, and the error is delivered now in place of a further step.
    if (command->fetchFailure) {
      // The message is copied out because the reset on the next line destroys the held one.
      ServerMessage failure = *command->fetchFailure;
      command->fetchFailure.reset();
      command->batch->finishRows(true);
      command->bindings.clear();
      sendServerMessage(connection, failure);
      return CS_FAIL;
    }
    // With nothing bound a call still moves on by one row, which is what reading with ct_get_data
    // needs.
    CS_INT wanted = 1;
    for (const Binding& b : command->bindings) {
      if (b.bound) wanted = std::max(wanted, b.format.count);
    }
    std::vector<Binding>& bindings = command->bindings;
    const size_t columns = bindings.size();
    CS_INT row = 0;
    bool rowFailed = false;
    std::string failureText;
    CS_INT cutItem = 0;  // the first column of the row whose value was cut to fit its element
    ServerMessage stepError;
    // Rows read whole first have no statement to read in place.
    sqlite3_stmt* live = rows->liveStatement();
    for (; row < wanted; ++row) {
      ResultSet::Step step = rows->next(stepError);
      // An end after some rows still returns them with CS_SUCCEED, and the next call meets the end
      // at row 0. With a count of 10 and 25 rows the calls give 10, 10 and 5 rows, then
      // CS_END_DATA. This relies on next() answering End again.
      if (step == ResultSet::Step::End) break;
      if (step == ResultSet::Step::Error) {
        // With no row stored there is nothing to deliver first, so the error goes out at once and
        // the result is finished.
        if (row == 0) {
          command->batch->finishRows(true);
          bindings.clear();
          sendServerMessage(connection, stepError);
          return CS_FAIL;
        }
        // The rows before the error are already in the caller's arrays, so they are returned and
        // the error waits for the next call.
        command->fetchFailure = std::make_unique<ServerMessage>(stepError);
        break;
      }
      for (size_t c = 0; c < columns; ++c) {
        Binding& b = bindings[c];
        if (!b.bound) continue;
        // Row 3 of an array with a stride of 8 starts at byte 24.
        char* out = b.buffer + row * b.stride;
        ConvertResult r;
        // The general path also serves values that storeDirect declined, and writes to the same
        // element.
        if (live == nullptr || b.plan == FetchPlan::General || !storeDirect(live, static_cast<int>(c), b, out, r)) {
          r = storeDatum(rows->value(static_cast<int>(c)), b.format, out);
        }
        CS_INT length = r.copied;
        CS_SMALLINT flag = 0;
        switch (r.status) {
          case ConvertStatus::Ok: break;
          case ConvertStatus::Null: flag = -1; break;
          case ConvertStatus::Truncated:
            // The indicator tells the full length of a cut value, capped at what a CS_SMALLINT
            // holds: 40000 is given as 32767.
            flag = static_cast<CS_SMALLINT>(std::min<CS_INT>(r.fullLength, 32767));
            if (cutItem == 0) cutItem = static_cast<CS_INT>(c + 1);
            break;
          case ConvertStatus::Failed:
            // The remaining columns of the row are still converted, so the other elements are
            // filled; if several fail, the message names the last of them.
            rowFailed = true;
            length = 0;
            failureText = "column " + std::to_string(c + 1) + ": " + r.reason;
            break;
        }
        // Both arrays are optional and are indexed by row, in step with the data array.
        if (b.copied != nullptr) b.copied[row] = length;
        if (b.indicator != nullptr) b.indicator[row] = flag;
      }
      // The troubled row ends the call but is counted. If the third row fails, rowsRead is 3, the
      // bad row is the last one stored, and the next fetch goes on after it.
      if (rowFailed || cutItem != 0) {
        ++row;
        break;
      }
    }
    if (rowsRead != nullptr) *rowsRead = row;
    // When a row has both a failed conversion and a cut value, only the failure is reported.
    if (rowFailed) {
      sendClientMessage(connection->context, connection, CS_SV_RETRY_FAIL,
                        clientMessageNumber(1, 2, CS_SV_RETRY_FAIL, 20), "ct_fetch(): conversion failed in " + failureText);
      return CS_ROW_FAIL;
    }
    if (cutItem != 0) {
      // A value cut to fit is a failure of its row, as with the vendor's library.
      sendClientMessage(connection->context, connection, CS_SV_API_FAIL, clientMessageNumber(1, 2, CS_SV_API_FAIL, 21),
                        "ct_fetch(): the bind of result set item " + std::to_string(cutItem) +
                            " resulted in truncation");
      return CS_ROW_FAIL;
    }
    // Only an end met on the first step leaves row at 0 here, since an error there has already
    // returned.
    if (row == 0) {
      command->batch->finishRows(false);
      bindings.clear();
      return CS_END_DATA;
    }
    if (callLogOn()) logCall("  ct_fetch -> " + std::to_string(row) + " rows");
    return CS_SUCCEED;
  });
}
