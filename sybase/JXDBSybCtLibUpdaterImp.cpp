/*
 * Carries out an update in two stages when some of the binary values have to travel through text
 * pointers. execute() sorts the assignments with throughTextPointer() and falls back on the base
 * class when none qualifies. Otherwise upDateBlobs() selects the affected columns, do_update()
 * collects one descriptor per row and column, and sendText() sends the values one by one. The
 * vector of TextWrite joins the two halves: it is filled row by row in assignment order, and the
 * write loop relies on that layout. The other assignments follow as ordinary SQL.
 */
#include "JXDBSybCtLibUpdaterImp.h"

#include <memory>

#include "JXDBAssignment.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibResultImp.h"
#include "JXDBSybCtLibSystemHandle.h"

namespace {

// Binary values longer than this always go through text pointers.
const unsigned LargestLiteralUpdate = 256;

const JXDBAssignment* assignmentAt(const JXOrdered& list, size_t i)
{
    return static_cast<const JXDBAssignment*>(list.at(i));
}

void blobUpdateFailed(JXDBStatus& status)
{
    status.setError(JXDBStatus::VendorLib, 0,
                    JXMessage(JXDB_SERVERERROR, "JXDBUpdate :: Blob update failed ", "Unexpectedly"), 0, 0);
}

}  // namespace

JXDBSybCtLibUpdaterImp::JXDBSybCtLibUpdaterImp(const JXDBTable& table) : JXDBUpdaterImp(table) {}

JXDBSybCtLibUpdaterImp::JXDBSybCtLibUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : JXDBUpdaterImp(table, criterion)
{
}

JXDBSybCtLibUpdaterImp::~JXDBSybCtLibUpdaterImp() = default;

// The tests run from cheap to costly, and the catalog is asked at most for a non-null blob of 1 to
// 256 bytes whose column has no type yet. A value of 257 bytes gives true whatever its column is;
// one of 256 bytes still depends on the native type.
bool JXDBSybCtLibUpdaterImp::throughTextPointer(const JXDBAssignment& assignment,
                                                const JXDBConnection& connection) const
{
    // Expressions and nulls are written by the UPDATE.
    if (assignment.updateSize() == 0 || assignment.value().type() != JXDBValue::Blob || assignment.value().isNull())
        return false;
    if (assignment.updateSize() > LargestLiteralUpdate)
        return true;
    JXDBColumn column = assignment.column();
    if (column.type() == JXDBValue::NoType) {
        // The column was named before the table's schema was known: the catalog says what it is,
        // asked through a table object of its own so that the updater's table stays as it was.
        JXDBTable known = table();
        int i = known.index(column.name());
        if (i < 0) {
            known = known.database().table(known.name());
            known.exists(connection);
            i = known.index(column.name());
        }
        if (i < 0)
            return false;
        column = known.column(static_cast<unsigned>(i));
    }
    return column.nativeType() == CS_TEXT_TYPE || column.nativeType() == CS_IMAGE_TYPE;
}

JXDBResult JXDBSybCtLibUpdaterImp::execute(const JXDBConnection& connection)
{
    // Tested first because throughTextPointer() may query the catalog over this connection.
    if (!connection.isValid())
        return JXDBUpdaterImp::execute(connection);
    // Both lists borrow the updater's assignment pointers, so clearAssignments() has to wait until
    // the two stages are over.
    JXOrdered textValues;
    JXOrdered plain;
    for (size_t i = 0; i < assignments().entries(); ++i) {
        JXDBAssignment* assignment = static_cast<JXDBAssignment*>(assignments().at(i));
        (throughTextPointer(*assignment, connection) ? textValues : plain).append(assignment);
    }
    if (textValues.isEmpty())
        return JXDBUpdaterImp::execute(connection);
    JXDBResult result = upDateBlobs(textValues, connection);
    // The UPDATE's result replaces that of the blobs, row count included. The SQL is built before
    // isValid() is asked, so an updater found invalid by then sends no UPDATE, although the blobs
    // are already written.
    if (result.isValid() && !plain.isEmpty()) {
        JXCString sql = asString(plain);
        result = isValid() ? table().database().executeSql(sql, connection) : JXDBResult(status());
    }
    // Reached after a failure too, so a retry needs its assignments made again.
    clearAssignments();
    return result;
}

JXDBResult JXDBSybCtLibUpdaterImp::upDateBlobs(const JXOrdered& assignments, const JXDBConnection& connection)
{
    std::unique_ptr<JXDBSybCtLibResultImp> result(new JXDBSybCtLibResultImp(connection, status()));
    // Held until the return, so a close() on another thread cannot drop the command between
    // reading the text pointers and sending the values.
    JXDBSybCtLibSystemHandle::InUse handle(dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle()));
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        result->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return JXDBResult(result.release());
    }
    // Columns are added in assignment order, so item 1 of the result belongs to entry 0 of the
    // list. do_update() pairs them by that position.
    JXDBSelector selector = table().database().selector(criterion());
    for (size_t i = 0; i < assignments.entries(); ++i)
        selector << assignmentAt(assignments, i)->column();
    const JXCString select = selector.asString();
    // A refused selection returns before a statement number is taken or the command is touched.
    if (!selector.status().isValid()) {
        JXDBStatus refused = selector.status();
        result->changeError(refused.errorCode(), refused.flag(), refused.message(), 0, 0);
        return JXDBResult(result.release());
    }

    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), result.get());
    CS_COMMAND* command = handle->cscommand();
    // One number covers the select and the writes after it: sendText() takes none, so the result
    // still holds the latest number at the end.
    result->setStatement(handle->newStatement());
    jxdbStartCommand(command);
    jxdbTraceSql(tracer(), select);
    ct_command(command, CS_LANG_CMD, const_cast<CS_CHAR*>(select.data()), CS_NULLTERM, CS_UNUSED);
    ct_send(command);
    // Every row's text pointers are taken first; the values go once the rows are read, on the
    // same command, so no second connection waits for this one's locks.
    std::vector<TextWrite> writes;
    bool failed = false;
    CS_INT type = CS_CMD_FAIL;
    CS_RETCODE rc;
    // The loop goes on after a failure so that the remaining results are used up; results left
    // pending would keep the command from sending again. An end other than CS_END_RESULTS counts
    // as a failure as well.
    while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
        if (type == CS_ROW_RESULT) {
            if (!do_update(command, assignments, writes))
                failed = true;
        } else if (type == CS_CMD_FAIL) {
            failed = true;
        } else if (type != CS_CMD_DONE && type != CS_CMD_SUCCEED) {
            ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
        }
    }
    if (rc != CS_END_RESULTS)
        failed = true;

    const size_t perRow = assignments.entries();
    int32_t rowsWritten = 0;
    // Steps through the writes one row at a time. With 2 columns and 3 rows there are 6 writes and
    // `first` is 0, 2, 4; if write 3 fails, the count stays at 1, though write 2 of the same row
    // has already been sent.
    for (size_t first = 0; !failed && first < writes.size(); first += perRow) {
        for (size_t k = first; !failed && k < first + perRow; ++k) {
            const JXDBBlob* value = assignmentAt(assignments, writes[k].assignment)->value().blobData();
            if (!writes[k].found || !sendText(command, writes[k], *value, handle->logTextUpdates()))
                failed = true;
        }
        if (!failed)
            ++rowsWritten;
    }
    jxdbStartCommand(command);
    if (failed)
        blobUpdateFailed(*result);
    result->setRowCount(rowsWritten);
    return JXDBResult(result.release());
}

int JXDBSybCtLibUpdaterImp::do_update(CS_COMMAND* command, const JXOrdered& assignments,
                                      std::vector<TextWrite>& writes)
{
    CS_INT count = 0;
    ct_res_info(command, CS_NUMDATA, &count, sizeof count, nullptr);
    if (count != static_cast<CS_INT>(assignments.entries())) {
        ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
        return 0;
    }
    CS_RETCODE rc;
    // No column is bound, so ct_fetch just moves to the next row and the items are then taken with
    // ct_get_data.
    while ((rc = ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr)) == CS_SUCCEED) {
        for (CS_INT item = 1; item <= count; ++item) {
            // Reading nothing of the column makes its text pointer available.
            CS_BYTE none[1];
            ct_get_data(command, item, none, 0, nullptr);
            TextWrite write{static_cast<unsigned>(item - 1), CS_IODESC{}, false};
            // A missing text pointer is recorded, not skipped, so that a row keeps its full number
            // of entries; upDateBlobs() fails when it reaches such an entry.
            write.found = ct_data_info(command, CS_GET, item, &write.descriptor) == CS_SUCCEED &&
                          write.descriptor.textptrlen > 0;
            writes.push_back(write);
        }
    }
    if (rc != CS_END_DATA) {
        ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
        return 0;
    }
    return 1;
}

int JXDBSybCtLibUpdaterImp::sendText(CS_COMMAND* command, TextWrite& write, const JXDBBlob& value, int logged)
{
    // The descriptor must hold the new value's total length before CS_SET passes it on, and CS_SET
    // must come after ct_command and before the data, because Client-Library takes the length and
    // the target column from it.
    write.descriptor.total_txtlen = static_cast<CS_INT>(value.length());
    write.descriptor.log_on_update = logged ? CS_TRUE : CS_FALSE;
    jxdbStartCommand(command);
    ct_command(command, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA);
    ct_data_info(command, CS_SET, CS_UNUSED, &write.descriptor);
    // The whole value in one piece.
    ct_send_data(command, const_cast<unsigned char*>(value.data()), static_cast<CS_INT>(value.length()));
    return jxdbSendAndDrain(command, nullptr);
}
