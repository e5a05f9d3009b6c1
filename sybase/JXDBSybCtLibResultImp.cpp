/*
 * Walks the results of one statement with ct_results and turns each result set into a table
 * described from the command. Where the walk stands is kept as the command's pending type, not in
 * this object, so tableImp can resume it and a stored procedure can pick up the returned values
 * where it stops. Each tableImp call first compares statement numbers, then lets doCtResults move
 * to the next set and addSchema describe it. The row count is noted on the way, whenever a command
 * reports that it is done.
 */
#include "JXDBSybCtLibResultImp.h"

#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibResultTableImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibValue.h"

namespace {

const char* const DiscardedResults = "results discarded by a later statement on the connection";

JXDBSybCtLibSystemHandle* handleOf(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

// The walk has ended; an error reported on the way (by a procedure's body, say) stays its reason.
void endOfFetch(JXDBStatus* status)
{
    if (status->isValid())
        status->changeError(JXDBStatus::EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
}

// A walk that stops without a reason recorded must still leave an invalid status behind.
int stopped(JXDBStatus* status, const char* reason)
{
    // A failure that a callback has recorded already is kept; `reason` serves only a walk about
    // which nothing was said, and a null one means an ordinary end.
    if (status->isValid()) {
        if (reason)
            status->changeError(JXDBStatus::VendorLib, 0, JXMessage(JXDB_VENDORLIB, reason), 0, 0);
        else
            endOfFetch(status);
    }
    return 0;
}

}  // namespace

JXDBSybCtLibResultImp::JXDBSybCtLibResultImp(const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBResultImp(connection, status), rowCount_(-1), statement_(0)
{
}

JXDBSybCtLibResultImp::~JXDBSybCtLibResultImp() = default;

int JXDBSybCtLibResultImp::doCtResults(CS_COMMAND* command, JXDBStatus* status)
{
    // CS_CMD_FAIL is the answer when nothing is pending, so a finished walk ends at once without
    // calling ct_results again.
    CS_INT type = jxdbPendingType(command, CS_CMD_FAIL);
    for (;;) {
        switch (type) {
        case CS_ROW_RESULT:
        case CS_CURSOR_RESULT:
        case CS_COMPUTE_RESULT:
            // The mark makes the next walk cancel the rows left in this set and go on, instead of
            // handing the same set out twice.
            jxdbSetPendingType(command, jxdbResultSetHandedOut);
            return 1;
        case jxdbResultSetHandedOut:
        case CS_MSG_RESULT:
        case CS_DESCRIBE_RESULT:
            // ct_results cannot move on while the current result is unread, so its remaining rows
            // are dropped first.
            ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
            jxdbClearPendingType(command);
            break;
        case CS_PARAM_RESULT:
        case CS_STATUS_RESULT:
            endOfFetch(status);
            // Left pending and unread: JXDBSybCtLibStoredProcImp::do_ctresults starts from this
            // type to fetch the returned values.
            jxdbSetPendingType(command, type);
            return 0;
        case CS_CMD_DONE:
        case CS_CMD_SUCCEED:
            jxdbSetPendingType(command, type);
            ct_res_info(command, CS_ROW_COUNT, &rowCount_, sizeof rowCount_, nullptr);
            break;
        case CS_CMD_FAIL:
            jxdbSetPendingType(command, type);
            ct_res_info(command, CS_ROW_COUNT, &rowCount_, sizeof rowCount_, nullptr);
            // Nothing pending, or a failed statement already reported: the walk ends here.
            return stopped(status, nullptr);
        default:
            break;
        }
        CS_RETCODE rc = ct_results(command, &type);
        if (rc == CS_SUCCEED)
            continue;
        if (rc == CS_END_RESULTS) {
            // Nothing is pending any more: a later walk (a procedure's returns) asks no further.
            jxdbClearPendingType(command);
            endOfFetch(status);
            return 0;
        }
        // After CS_FAIL the command takes nothing but a cancel, so all of its results are given
        // up.
        if (rc == CS_FAIL) {
            ct_cancel(nullptr, command, CS_CANCEL_ALL);
            return stopped(status, "ct_results failed");
        }
        return stopped(status, "ct_results failed");
    }
}

void JXDBSybCtLibResultImp::addSchema(CS_COMMAND* command, JXDBResultTableImp* table)
{
    CS_INT count = 0;
    ct_res_info(command, CS_NUMDATA, &count, sizeof count, nullptr);
    // Client-Library numbers the items of a result from 1, not 0.
    for (CS_INT item = 1; item <= count; ++item) {
        JXDBColumn c = jxdbDescribeColumn(command, item, 0);
        table->addAColumn(c.name(), c.type(), c.storageLength(), c.nativeType(), c.precision(), c.scale(), 1,
                          JXDBColumn::NoParamType);
    }
}

JXDBTableImp* JXDBSybCtLibResultImp::tableImp()
{
    JXDBConnection conn = connection();
    auto* table = new JXDBSybCtLibResultTableImp(conn, "", JXDBStatus(*this));
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(conn));
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        table->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return table;
    }
    if (handle->statement() != statement_) {
        table->changeError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, DiscardedResults), 0, 0);
        // The caller may look at the result instead of the table, so both carry the same reason.
        JXDBStatus::operator=(JXDBStatus(*table));
        return table;
    }
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), table);
    if (doCtResults(handle->cscommand(), table))
        addSchema(handle->cscommand(), table);
    else
        JXDBStatus::operator=(JXDBStatus(*table));
    return table;
}

long JXDBSybCtLibResultImp::rowCount()
{
    // -1 stands for not known yet; a count from the walk or from setRowCount is answered without
    // the connection.
    if (rowCount_ != -1)
        return rowCount_;
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection()));
    if (!handle || jxdbConnectionDead(handle->csconn()))
        return -1;
    // The command would answer with the count of the later statement.
    if (handle->statement() != statement_)
        return -1;
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), this);
    ct_res_info(handle->cscommand(), CS_ROW_COUNT, &rowCount_, sizeof rowCount_, nullptr);
    return rowCount_;
}
