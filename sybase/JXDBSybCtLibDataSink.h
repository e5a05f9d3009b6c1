// The bind buffers of one result set, shared by the reader, the cursor and the stored procedure's
// returned parameters.
#ifndef JXDB_SYBCTLIB_DATA_SINK_H
#define JXDB_SYBCTLIB_DATA_SINK_H

#include <ctpublic.h>

#include <vector>

#include "JXDBConnection.h"
#include "JXDBSchema.h"
#include "JXDBShiftableRow.h"
#include "JXOrdered.h"

class JXDBSybCtLibData;

// One JXDBSybCtLibData per column, bound once to the command with ct_bind, refilled with
// ct_fetch an array at a time and handed out row by row as core values. A reader's arrays hold
// the connection's rows-per-fetch rows (at most 32767, and fewer when a row is so wide that the
// arrays would pass 16 MiB); cursors and procedure returns use one row. Character and binary
// elements hold values up to the connection's text limit at most, whatever length a column is
// described with. A row that Client-Library could not fetch whole (a value cut to fit its
// element, or one that did not convert) is never handed out: the rows before it are, then the
// row fails.
class JXDBSybCtLibDataSink {
public:
    enum opType { ReaderOp = 0, CursorOp = 1, ProcReturnOp = 2 };

    JXDBSybCtLibDataSink(opType kind, const JXDBConnection& connection, CS_COMMAND* command, const JXDBSchema& schema);
    ~JXDBSybCtLibDataSink();
    JXDBSybCtLibDataSink(const JXDBSybCtLibDataSink&) = delete;
    JXDBSybCtLibDataSink& operator=(const JXDBSybCtLibDataSink&) = delete;

    // Binds every column; 1 when every ct_bind succeeded, 0 otherwise and for no columns.
    int bind();
    // Fetches the next array (needsFetch() is true): CS_SUCCEED with rows to hand out, CS_ROW_FAIL
    // when ct_fetch failed a row (rows before it, if any, are handed out first), otherwise what
    // ct_fetch returned (CS_END_DATA at the end).
    CS_RETCODE fetchArray();
    // Shifts the next row's values into `row` and returns CS_SUCCEED, fetching the next array
    // when the current one is used up; CS_ROW_FAIL for a row not fetched whole (cutColumn() says
    // whether a value was cut), with `row` untouched; otherwise what ct_fetch returned
    // (CS_END_DATA at the end).
    CS_RETCODE fetchRow(JXDBShiftableRow* row);
    // The column whose value in the row that failed last was cut to fit its element; -1 when
    // none was.
    int cutColumn() const noexcept { return cutColumn_; }

    unsigned entries() const noexcept { return static_cast<unsigned>(data_.entries()); }
    // Column i's buffers, or null past the last column.
    JXDBSybCtLibData* data(unsigned i) const;
    // Binds an application variable to column i (ignored past the last column).
    void bindApp(int i, JXDBValue::ValueType type, void* address);
    // Copies the values in `row` into the variables bound to their columns (unbound columns are
    // passed over): 1 when done, 0 when a value could not be copied.
    int fetchRowToApp(JXDBShiftableRow* row);
    // Clears every application binding; returns the number of columns.
    int unbindApp();
    // 1 when column i of the current row (row 0 before the first) is null or empty; 0 past the
    // last column.
    int isNull(int i) const;

    JXDBSchema schema() const { return schema_; }
    // True when the next fetchRow must ask Client-Library for the next array.
    bool needsFetch() const noexcept { return currentRow_ + 1 >= rowsRead_; }
    int lastRowRead() const noexcept { return currentRow_; }
    int arraySize() const noexcept { return arraySize_; }

private:
    // What fetchRow needs of a column for every row, worked out once with the buffers.
    struct ColumnPlan {
        JXDBSybCtLibData* data;
        JXDBValue::ValueType type;
        int nativeType;
        int32_t elementLength;
        bool terminated;  // bound as null-terminated text: the copied length counts the terminator
    };

    void initialize();
    // True when a value of row `index` was cut to fit (its indicator holds its full length).
    bool cut(int index);

    opType kind_;
    JXDBSchema schema_;
    JXDBConnection connection_;
    JXOrdered data_;
    std::vector<ColumnPlan> plans_;
    CS_COMMAND* command_;
    CS_CONTEXT* context_;
    int16_t arraySize_;
    int32_t rowsRead_;
    int16_t currentRow_;
    // The row of the array that ct_fetch failed (the last one it read), or -1.
    int32_t failedRow_;
    int cutColumn_;
};

// Describes the command's current result set into a schema (nullability from CS_CANBENULL) and
// stores a new sink for it (owned by the caller) in `sink`; nothing is bound yet.
void jxdbSetupDataSink(CS_COMMAND* command, const JXDBConnection& connection, JXDBSybCtLibDataSink*& sink,
                       JXDBSybCtLibDataSink::opType kind);

#endif
