// Sending commands on a connection's command structure, and the walk state kept on it.
#ifndef JXDB_SYBCTLIB_COMMAND_H
#define JXDB_SYBCTLIB_COMMAND_H

#include <ctpublic.h>

#include "JXCString.h"
#include "JXDBColumn.h"
#include "JXDBTracer.h"

// The pending result type, kept as the command's CS_USERDATA between the calls of one result
// walk: a ct_results type, or this value once a result set has been handed out to a reader.
const CS_INT jxdbResultSetHandedOut = -1;

// Stores, reads and removes the pending result type. jxdbPendingType returns `preset` when none
// is stored.
void jxdbSetPendingType(CS_COMMAND* command, CS_INT type);
CS_INT jxdbPendingType(CS_COMMAND* command, CS_INT preset);
void jxdbClearPendingType(CS_COMMAND* command);

// Readies the command for a new statement: cancels everything still pending on it and removes
// the pending result type of the previous statement. Every sender calls it first.
void jxdbStartCommand(CS_COMMAND* command);

// Runs `sql`, a statement without rows (use, transaction words), to its end. 1 when its last
// result before the end was CS_CMD_DONE; 0 when it failed or returned rows (which are not read).
int jxdbSendAndExecute(CS_COMMAND* command, const JXCString& sql);

// Sends the command initiated on `command` and reads results up to the first result set, which
// stays unread, with its type stored as the pending type; a statement without rows leaves
// CS_CMD_SUCCEED pending, so later results and errors of the batch are still walked. 1 when the
// command ran (or its end was reached), 0 when Client-Library failed.
int jxdbSend(CS_COMMAND* command);

// Sends the command initiated on `command` and walks every result to the end, cancelling rows
// that come back, so nothing stays pending; a cursor's rows (CS_CURSOR_RESULT) end the walk there
// instead, left pending with their type stored as the pending type. 1 when the cursor's rows are
// ready, or when every statement succeeded and the walk ended normally; 0 when one failed. The
// count of the last CS_CMD_DONE or CS_CMD_SUCCEED goes to *rowCount (when given; -1 when none).
int jxdbSendAndDrain(CS_COMMAND* command, CS_INT* rowCount);

// Writes "\n", the local date and time as "m/d/Y H:M:S", " SQL> ", the statement and "\n" to
// `tracer` when SQL tracing is on, as one piece. Returns 1.
int jxdbTraceSql(JXDBTracer& tracer, const JXCString& sql);

// Column `item` (from 1) of the command's current result set as ct_describe gives it: name,
// value type, maxlength as storage length, datatype as native type, precision and scale;
// nullable when `nullability` is 0 (every column), else as its CS_CANBENULL bit says.
JXDBColumn jxdbDescribeColumn(CS_COMMAND* command, CS_INT item, int nullability);

// 1 when the connection is dead: null, not connected, marked dead, or its status cannot be read.
int jxdbConnectionDead(CS_CONNECTION* connection);

#endif
