/*
 * Steps through the rows of a table on one connection, using a single row object that is refilled
 * by fetchRow for each step. The shift-in and shift-out positions belong to that row and mark
 * where values go in and come out.
 */
#include "JXDBReaderImp.h"

JXDBReaderImp::JXDBReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBStatus(status), table_(table), connection_(connection), atEnd_(false)
{
}

JXDBReaderImp::~JXDBReaderImp() = default;

JXDBStatus JXDBReaderImp::status() const { return *this; }

int JXDBReaderImp::operator()()
{
    // Once the rows have ended the library is not asked again: some client libraries fail on a
    // fetch after the end.
    if (atEnd_)
        return 0;
    // Emptied before each fetch, so no value of the previous row remains in it.
    row_.clear();
    if (fetchRow(&row_))
        return 1;
    // A zero from fetchRow ends the rows for good, whatever its cause.
    atEnd_ = true;
    return 0;
}

JXDBTable JXDBReaderImp::table() const { return table_; }
JXDBConnection JXDBReaderImp::connection() const { return connection_; }
int JXDBReaderImp::shiftInPosition() const { return static_cast<int>(row_.shiftInPosition()); }

void JXDBReaderImp::setShiftInPosition(int position)
{
    // A negative position is ignored, here and for shifting out, since the cast would turn -1 into
    // a huge unsigned number.
    if (position >= 0)
        row_.setShiftInPosition(static_cast<unsigned>(position));
}

int JXDBReaderImp::shiftOutPosition() const { return static_cast<int>(row_.shiftOutPosition()); }

void JXDBReaderImp::setShiftOutPosition(int position)
{
    if (position >= 0)
        row_.setShiftOutPosition(static_cast<unsigned>(position));
}

void JXDBReaderImp::setShiftOutPosition(const JXCString& name)
{
    setShiftOutPosition(table_.index(name));
}

void JXDBReaderImp::setShiftOutPosition(const JXDBColumn& column)
{
    setShiftOutPosition(table_.index(column.name()));
}

// Points into this reader, so it is valid only while the reader lives, and the next step
// overwrites its values.
JXDBShiftableRow* JXDBReaderImp::currentRow() { return &row_; }
