/*
 * Hands out the rows of the result set pending on a connection's command, one row a call, from the
 * arrays of a data sink. The constructor binds the columns; fetchRow goes to the server through
 * fetchArray when the sink has run out, and turns the return code into the reader's status. What
 * Client-Library says during a server fetch waits in fetchMessages_ until the rows before a failed
 * one are gone. The statement number noted at construction decides whether the command still
 * belongs to this reader.
 */
#include "JXDBSybCtLibReaderImp.h"

#include <new>
#include <string>

#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibDataSink.h"
#include "JXDBSybCtLibSystemHandle.h"

namespace {

const char* const DiscardedRows = "rows discarded by a later statement on the connection";

JXDBSybCtLibSystemHandle* handleOf(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

}  // namespace

JXDBSybCtLibReaderImp::JXDBSybCtLibReaderImp(const JXDBTable& table, const JXDBConnection& connection,
                                             const JXDBStatus& status)
    : JXDBReaderImp(table, connection, status), statement_(0)
{
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection));
    if (handle)
        statement_ = handle->statement();
    // A table that came out of a failed or finished walk has no result set to bind.
    if (!isValid() || !handle)
        return;
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), this);
    try {
        sink_.reset(new JXDBSybCtLibDataSink(JXDBSybCtLibDataSink::ReaderOp, connection, handle->cscommand(),
                                             table.schema()));
    } catch (const std::bad_alloc&) {
        changeError(NoMem, 1, JXMessage(JXDB_NOMEM), 0, 0);
        return;
    }
    // Unbound columns would read as nulls: no rows rather than wrong ones.
    if (sink_->entries() > 0 && !sink_->bind()) {
        // Without a sink fetchRow returns 0 at once, and the status set here stays the reason.
        sink_.reset();
        if (isValid())
            changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the result columns could not be bound"), 0, 0);
    }
}

JXDBSybCtLibReaderImp::~JXDBSybCtLibReaderImp() = default;

int JXDBSybCtLibReaderImp::fetchRow(JXDBShiftableRow* row)
{
    if (!sink_) {
        if (isValid())
            setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return 0;
    }
    // fetchArray has set the status already when it returns false, so nothing is added here.
    if (sink_->needsFetch() && !fetchArray())
        return 0;
    CS_RETCODE rc;
    {
        // The rows are in the sink's arrays: only their conversions may report.
        JXDBSybCtLibCallWrapper::ThreadBinding binding(this);
        rc = sink_->fetchRow(row);
    }
    if (rc == CS_SUCCEED)
        return 1;
    if (rc == CS_ROW_FAIL)
        failRow();
    else
        endRows(rc);
    return 0;
}

void JXDBSybCtLibReaderImp::endRows(CS_RETCODE rc)
{
    // A failure reported while fetching stays the reason the rows ended.
    if (!isValid())
        return;
    if (rc == CS_END_DATA)
        changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
    else
        // Client-Library said nothing: the rows must not look complete.
        changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "row fetch failed"), 0, 0);
}

bool JXDBSybCtLibReaderImp::fetchArray()
{
    // While this stands, a close on another thread waits for the fetch to end.
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection()));
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return false;
    }
    // Tested only on the way to the server: the command now serves another statement, and a fetch
    // would take that statement's rows.
    if (handle->statement() != statement_) {
        setError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, DiscardedRows), 0, 0);
        return false;
    }
    fetchMessages_ = JXDBStatus();
    // Set again after the reset, so that the application's handler hears of a message during the
    // fetch, although the reader's own status changes later.
    fetchMessages_.setErrorHandler(errorHandler());
    fetchMessages_.setTracer(tracerHandle());
    CS_RETCODE rc;
    {
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &fetchMessages_);
        rc = sink_->fetchArray();
    }
    // The array holds rows before the failed one, so it counts as fetched. If the fourth row
    // failed, three calls of fetchRow succeed and the fourth gets CS_ROW_FAIL from the sink and
    // goes to failRow.
    if (rc == CS_ROW_FAIL && !sink_->needsFetch())
        return true;
    // Must come before endRows, which adds its general reason only to a status that is still
    // valid.
    takeFetchMessages();
    if (rc == CS_SUCCEED)
        return true;
    endRows(rc);
    return false;
}

void JXDBSybCtLibReaderImp::takeFetchMessages()
{
    if (!isValid() || (fetchMessages_.isValid() && fetchMessages_.message().isEmpty()))
        return;
    // The handler has run for these already, with the messages' own status.
    if (fetchMessages_.isValid())
        setError(Ok, 0, fetchMessages_.message(), fetchMessages_.vendorMessage1(), fetchMessages_.vendorMessage2(),
                 fetchMessages_.vendorError1(), fetchMessages_.vendorError2());
    else
        changeError(fetchMessages_.errorCode(), fetchMessages_.flag(), fetchMessages_.message(),
                    fetchMessages_.vendorMessage1(), fetchMessages_.vendorMessage2(), fetchMessages_.vendorError1(),
                    fetchMessages_.vendorError2());
    // Emptied so that the same messages are not taken a second time.
    fetchMessages_ = JXDBStatus();
}

void JXDBSybCtLibReaderImp::failRow()
{
    const int cut = sink_->cutColumn();
    // No column was cut, so the reported reason is taken first and endRows fills in only if there
    // was none.
    if (cut < 0) {
        takeFetchMessages();
        endRows(CS_ROW_FAIL);
        return;
    }
    if (!isValid())
        return;
    // Said in the library's words, with what Client-Library reported beside them.
    const JXDBSybCtLibData* column = sink_->data(static_cast<unsigned>(cut));
    const std::string bytes = std::to_string(column->valueCapacity()) + " bytes";
    // A capacity of 32768 for a column of 100000 blames the connection's limit; a capacity of 10
    // for a column of 10 blames the binding.
    const bool limited = static_cast<unsigned long>(column->valueCapacity()) < column->column().storageLength();
    const std::string text = "value of column " + std::string(column->column().name().data()) + " longer than " +
                             (limited ? "the connection's text limit of " + bytes : "the " + bytes + " it is bound for");
    changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, text.c_str(), "not read"), fetchMessages_.vendorMessage1(),
                fetchMessages_.vendorMessage2(), fetchMessages_.vendorError1(), fetchMessages_.vendorError2());
    fetchMessages_ = JXDBStatus();
}
