#include "JXDBSybCtLibReaderImp.h"

#include <new>

#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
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
    JXDBSybCtLibSystemHandle* handle = handleOf(connection);
    if (handle)
        statement_ = handle->statement();
    // A table that came out of a failed or finished walk has no result set to bind.
    if (!isValid() || !handle || !handle->cscommand())
        return;
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), this);
    try {
        sink_.reset(new JXDBSybCtLibDataSink(JXDBSybCtLibDataSink::ReaderOp, connection, handle->cscommand(),
                                             table.schema()));
    } catch (const std::bad_alloc&) {
        changeError(NoMem, 1, JXMessage(JXDB_NOMEM), 0, 0);
        return;
    }
    sink_->bind();
}

JXDBSybCtLibReaderImp::~JXDBSybCtLibReaderImp() = default;

int JXDBSybCtLibReaderImp::fetchRow(JXDBShiftableRow* row)
{
    if (!sink_) {
        if (isValid())
            setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return 0;
    }
    CS_RETCODE rc;
    if (sink_->needsFetch()) {
        JXDBSybCtLibSystemHandle* handle = handleOf(connection());
        if (!handle || jxdbConnectionDead(handle->csconn())) {
            setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
            return 0;
        }
        if (handle->statement() != statement_) {
            setError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, DiscardedRows), 0, 0);
            return 0;
        }
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), this);
        rc = sink_->fetchRow(row);
    } else {
        // Rows of the array already fetched need no server: only their conversions may report.
        JXDBSybCtLibCallWrapper::ThreadBinding binding(this);
        rc = sink_->fetchRow(row);
    }
    if (rc == CS_SUCCEED)
        return 1;
    if (rc == CS_END_DATA) {
        // A failure reported while fetching stays the reason the rows ended.
        if (isValid())
            changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
    } else if (isValid())
        // Client-Library said nothing: the rows must not look complete.
        changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "row fetch failed"), 0, 0);
    return 0;
}
