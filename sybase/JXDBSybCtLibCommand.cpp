/*
 * Drives a Client-Library command structure from the sending of a statement to the end of its
 * results. The three senders run the same ct_results loop but stop at different points: one at the
 * first failure, one at the first result a reader may want, one only at a cursor's rows or the
 * end. The type of a result left unread is kept in the command's CS_USERDATA, so it passes to the
 * next call without any state here. Success is judged from the ct_results walk, and message texts
 * arrive separately through the callbacks of whichever call wrapper stands.
 */
#include "JXDBSybCtLibCommand.h"

#include "JXDBDateTime.h"
#include "JXDBSqlSecret.h"
#include "JXDBSybCtLibValue.h"

void jxdbSetPendingType(CS_COMMAND* command, CS_INT type)
{
    ct_cmd_props(command, CS_SET, CS_USERDATA, &type, sizeof type, nullptr);
}

CS_INT jxdbPendingType(CS_COMMAND* command, CS_INT preset)
{
    CS_INT type = preset;
    CS_INT length = 0;
    // A stored value of any other size than a CS_INT is not a pending type, so it counts as none.
    if (ct_cmd_props(command, CS_GET, CS_USERDATA, &type, sizeof type, &length) != CS_SUCCEED ||
        length != static_cast<CS_INT>(sizeof type))
        return preset;
    return type;
}

void jxdbClearPendingType(CS_COMMAND* command)
{
    ct_cmd_props(command, CS_CLEAR, CS_USERDATA, nullptr, CS_UNUSED, nullptr);
}

void jxdbStartCommand(CS_COMMAND* command)
{
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    jxdbClearPendingType(command);
}

int jxdbSendAndExecute(CS_COMMAND* command, const JXCString& sql)
{
    jxdbStartCommand(command);
    ct_command(command, CS_LANG_CMD, const_cast<CS_CHAR*>(sql.data()), CS_NULLTERM, CS_UNUSED);
    ct_send(command);
    CS_INT type = CS_CMD_FAIL;
    CS_INT last = CS_CMD_FAIL;
    for (;;) {
        // Every return but CS_SUCCEED ends the walk, CS_END_RESULTS included. A "use" gives
        // CS_CMD_SUCCEED, CS_CMD_DONE and the end, so 1; unread rows make the next ct_results fail
        // while last is still CS_ROW_RESULT, so 0.
        if (ct_results(command, &type) != CS_SUCCEED)
            return last == CS_CMD_DONE ? 1 : 0;
        if (type == CS_CMD_FAIL)
            return 0;
        last = type;
    }
}

int jxdbSend(CS_COMMAND* command)
{
    ct_send(command);
    CS_INT type = CS_CMD_FAIL;
    for (;;) {
        CS_RETCODE rc = ct_results(command, &type);
        if (rc == CS_END_RESULTS)
            return 1;
        // After CS_FAIL Client-Library wants the command cancelled before it is used again.
        if (rc == CS_FAIL) {
            ct_cancel(nullptr, command, CS_CANCEL_ALL);
            return 0;
        }
        if (rc != CS_SUCCEED)
            return 0;
        switch (type) {
        case CS_ROW_RESULT:
        case CS_CURSOR_RESULT:
        case CS_PARAM_RESULT:
        case CS_STATUS_RESULT:
        case CS_COMPUTE_RESULT:
        case CS_CMD_SUCCEED:
            jxdbSetPendingType(command, type);
            return 1;
        // Nothing to read here, so the walk goes on: a batch whose first statement fails and whose
        // second selects still stops at the rows and returns 1.
        case CS_CMD_DONE:
        case CS_CMD_FAIL:
            break;
        default:
            return 0;
        }
    }
}

int jxdbSendAndDrain(CS_COMMAND* command, CS_INT* rowCount)
{
    if (rowCount)
        *rowCount = -1;
    ct_send(command);
    CS_INT type = CS_CMD_FAIL;
    CS_INT last = CS_CMD_FAIL;
    bool failed = false;
    CS_RETCODE rc;
    while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
        switch (type) {
        case CS_CURSOR_RESULT:
            jxdbSetPendingType(command, type);
            return failed ? 0 : 1;
        case CS_CMD_DONE:
        case CS_CMD_SUCCEED:
            if (rowCount)
                ct_res_info(command, CS_ROW_COUNT, rowCount, sizeof *rowCount, nullptr);
            break;
        case CS_CMD_FAIL:
            failed = true;
            break;
        case CS_ROW_RESULT:
        case CS_COMPUTE_RESULT:
        case CS_PARAM_RESULT:
        case CS_STATUS_RESULT:
            // Not asked for: read no further.
            ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
            break;
        default:
            break;
        }
        last = type;
    }
    // failed outlives later results: CS_CMD_FAIL, CS_CMD_DONE, end gives 0 although last is
    // CS_CMD_DONE.
    return !failed && rc == CS_END_RESULTS && last == CS_CMD_DONE ? 1 : 0;
}

int jxdbTraceSql(JXDBTracer& tracer, const JXCString& sql)
{
    if (!tracer.isOn(JXDBTracer::SqlTrace))
        return 1;
    JXCString line("\n");
    line.append(JXDBDateTime().asString("m/d/Y H:M:S", JXZone::local(), JXLocale::global()));
    line.append(" SQL> ");
    line.append(jxdbMaskSqlSecrets(sql));
    line.append("\n");
    tracer << line;
    return 1;
}

int jxdbConnectionDead(CS_CONNECTION* connection)
{
    if (!connection)
        return 1;
    CS_INT value = 0;
    if (ct_con_props(connection, CS_GET, CS_CON_STATUS, &value, CS_UNUSED, nullptr) != CS_SUCCEED)
        return 1;
    // The dead bit decides even while the connected bit is still set.
    return (value & CS_CONSTAT_DEAD) || !(value & CS_CONSTAT_CONNECTED) ? 1 : 0;
}

JXDBColumn jxdbDescribeColumn(CS_COMMAND* command, CS_INT item, int nullability)
{
    CS_DATAFMT format = {};
    ct_describe(command, item, &format);
    // The name is taken by its length, not up to a terminator, so the length is held between 0 and
    // CS_MAX_NAME to stay inside format.name.
    CS_INT nameLength = format.namelen < 0 ? 0 : format.namelen > CS_MAX_NAME ? CS_MAX_NAME : format.namelen;
    int nullAllowed = nullability ? ((format.status & CS_CANBENULL) ? 1 : 0) : 1;
    return JXDBColumn(JXCString(format.name, static_cast<size_t>(nameLength)),
                      JXDBSybCtLibValue::toValueType(format.datatype),
                      static_cast<unsigned>(format.maxlength < 0 ? 0 : format.maxlength), format.datatype,
                      format.precision, format.scale, nullAllowed, JXDBColumn::NoParamType);
}
