// Reads the rows of an Oracle query result for the core's reader.
#ifndef JXDB_ORACLE_READER_IMP_H
#define JXDB_ORACLE_READER_IMP_H

#include <vector>

#include "JXDBReaderImp.h"
#include "JXDBValue.h"
#include "JXOrdered.h"
#include "ocidfn.h"

class JXDBOracleColumnData;
class JXDBOracleSystemHandle;

// Defines one array buffer per select-list column and fetches rows in batches sized from the
// connection's fetch-size budget (between 1 and 32767 rows; one row when a LONG or LONG RAW column
// is present, whose values are then read piece by piece). The arrays are allocated once, so the
// reader's memory is bounded by the budget, not by the number of rows.
//
// The end is EndOfFetch in the reader's status. A fetch failure after some rows is reported after
// those rows have been handed out; a long value that cannot be read whole is reported at its own
// row, which is not handed out. A query replaced on the connection cursor by another statement, or
// run again there by another reader, stops the reader with InvalidUsage (the rows it already holds
// are still handed out); a closed connection stops it with NotConnected.
class JXDBOracleReaderImp : public JXDBReaderImp {
public:
    // A reader of `table`'s columns over the query parsed on the connection cursor (or over
    // `cursor`, a stored procedure's cursor variable, when not null); fetches the first batch.
    // `generation` is the connection cursor's statement count when the query was parsed.
    JXDBOracleReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status,
                        cda_def* cursor, unsigned long generation);
    ~JXDBOracleReaderImp() override;

    // Shifts the next row into `row` and returns 1, or returns 0 at the end (or after a failure,
    // which stays in the status).
    int fetchRow(JXDBShiftableRow* row) override;
    // Completes the LONG or LONG RAW value of column `position` (from 1) of the current row. False
    // when a piece could not be read: the failure is then in the status and `value` is null.
    bool fetchLongValue(JXDBValue& value, int position);

    // Rows asked for by each array fetch.
    unsigned rowsPerFetch() const noexcept { return rowsPerFetch_; }

    // Rows per array fetch for rows of `rowBytes` bytes (each element's value bytes and 4) in
    // `columns` columns with a budget of `fetchSize` bytes.
    static unsigned rowsForBudget(unsigned long fetchSize, unsigned columns, unsigned long rowBytes);

private:
    cda_def* area() const;
    // False, after recording why, when the connection was closed (NotConnected) or another
    // statement replaced the query (InvalidUsage).
    bool queryStillThere();
    // Keeps the failure of the last fetch call, to be reported once its rows are handed out.
    void keepFetchError();
    // Records the failure of the last piece read; `value`, cut short, becomes null.
    bool pieceReadFailed(JXDBValue& value);
    JXDBOracleColumnData* columnAt(size_t i) const;

    JXOrdered columns_;
    unsigned rowsPerFetch_ = 0;
    unsigned rowsInBatch_ = 0;
    unsigned rowIndex_ = 0;
    bool hasLong_ = false;
    cda_def* procCursor_;
    JXDBOracleSystemHandle* handle_;
    unsigned long generation_;
    // The connection cursor's execution count from this reader's own execution on.
    unsigned long executedAt_ = 0;
    JXDBStatus fetchError_;
    std::vector<JXDBValue> values_;
    std::vector<unsigned char> piece_;
};

#endif
