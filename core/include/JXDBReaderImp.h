#ifndef JXDBREADERIMP_H
#define JXDBREADERIMP_H

#include "JXCString.h"
#include "JXDBColumn.h"
#include "JXDBConnection.h"
#include "JXDBRefCounted.h"
#include "JXDBShiftableRow.h"
#include "JXDBStatus.h"
#include "JXDBTable.h"

// Base of an access library's reader. It keeps its table and its connection alive and holds the
// current row. operator() empties the row and asks the library's fetchRow for the next one; once
// fetchRow has answered 0 the end is kept, and fetchRow is not called again. The library records
// EndOfFetch (or the failure) in the reader's status itself.
//
// Virtual operations in slot order (after the status's): status, operator(), table, connection,
// shiftInPosition, setShiftInPosition, shiftOutPosition, setShiftOutPosition (3), currentRow,
// fetchRow.
class JXDBReaderImp : public JXDBStatus, public JXDBRefCounted {
public:
    JXDBReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBReaderImp() override;

    // A copy of the reader's status.
    virtual JXDBStatus status() const;
    // 1 when the next row is in currentRow(), 0 at the end.
    virtual int operator()();
    virtual JXDBTable table() const;
    virtual JXDBConnection connection() const;
    virtual int shiftInPosition() const;
    virtual void setShiftInPosition(int position);
    virtual int shiftOutPosition() const;
    virtual void setShiftOutPosition(int position);
    // The position of the table's column `name` / `column` (unchanged when the table has none).
    virtual void setShiftOutPosition(const JXCString& name);
    virtual void setShiftOutPosition(const JXDBColumn& column);
    virtual JXDBShiftableRow* currentRow();
    // Shift the next row's values into `row` (one shiftIn per column, in order) and return 1, or
    // return 0 at the end.
    virtual int fetchRow(JXDBShiftableRow* row) = 0;

    // True once fetchRow has answered 0.
    bool atEnd() const noexcept { return atEnd_; }

private:
    JXDBTable table_;
    JXDBConnection connection_;
    JXDBShiftableRow row_;
    bool atEnd_;
};

#endif
