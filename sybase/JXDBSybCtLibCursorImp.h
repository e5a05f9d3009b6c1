// The Sybase library's cursor: a Client-Library cursor over the application's SELECT.
#ifndef JXDB_SYBCTLIB_CURSOR_IMP_H
#define JXDB_SYBCTLIB_CURSOR_IMP_H

#include <memory>

#include <ctpublic.h>

#include "JXDBCursorImp.h"

class JXDBSybCtLibData;
class JXDBSybCtLibDataSink;
class JXDBSybCtLibSystemHandle;

// Declared (read-only, or for update) and opened on a command of its own on the connection, so the
// connection's other statements run beside it; one row per fetch goes into the variables bound
// with appendValue, whatever position is asked for. updateRow writes every column of the current
// row back (bound ones from their variables, the others as fetched) through the cursor, deleteRow
// deletes it; insertRow inserts the variables' values as a new row with a command of its own.
//
// Each operation answers with a status of its own, holding its refusal or what the server and
// Client-Library said during it; the cursor's own status keeps only what stays: a failed
// construction or a failed fetch, after which every operation answers with it, and a binding past
// the last column. After the last row every fetch answers EndOfFetch without asking the server.
// A cursor whose connection was closed answers NotConnected; its Client-Library structures went
// with the connection. The destructor closes and deallocates the server's cursor when it was
// declared, and drops the command.
class JXDBSybCtLibCursorImp : public JXDBCursorImp {
public:
    JXDBSybCtLibCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                          const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBSybCtLibCursorImp() override;
    JXDBSybCtLibCursorImp(const JXDBSybCtLibCursorImp&) = delete;
    JXDBSybCtLibCursorImp& operator=(const JXDBSybCtLibCursorImp&) = delete;

    // The next row into the bound variables (position and offset are not looked at): EndOfFetch
    // past the last row (the variables keep what they held), TypeConversion when a variable cannot
    // take its column's value, VendorLib for a row Client-Library could not fetch whole.
    JXDBStatus fetchRow(JXDBCursor::CursorPosition position, int offset) override;
    // UPDATE table SET c1=v1,c2=v2... of the current row. InvalidUsage before the first fetch
    // ("JXDBCursor No row has been fetched to update.") and with the first column unbound
    // ("JXDBCursorNo bound values for updateRow"); NotFound when the current row is gone.
    JXDBStatus updateRow(const JXCString& tableName) override;
    // Deletes the current row; the same refusal before the first fetch, NotFound when it is gone.
    JXDBStatus deleteRow(const JXCString& tableName) override;
    // INSERT INTO table VALUES (v1,v2 ) in the order of the cursor's columns; the same refusal for
    // an unbound first column; unbound columns before the first fetch are NULL.
    JXDBStatus insertRow(const JXCString& tableName) override;
    // Binds the next column to the variable; InvalidPosition ("JXDBCursor:appendValue") in the
    // cursor's status past the last column. Does nothing while that status is not valid.
    void appendValue(JXDBValue::ValueType type, void* address) override;
    // The column the next appendValue binds: by position, or the first column of exactly that
    // name (letter case counts); InvalidPosition ("JXDBCursor - setPosition ") otherwise.
    JXDBStatus setPosition(int position) override;
    JXDBStatus setPosition(const JXCString& name) override;
    // Forgets every binding; the bind position stays.
    void unbind() override;
    // Whether column `position` of the current row is null; 0 (and InvalidPosition) out of range.
    int isNull(unsigned position) override;

    // Declares the cursor on `sql`, sets its rows per fetch and opens it, in one send; 1 when the
    // cursor's rows are ready.
    int createCursor(const JXCString& sql, long rows);
    // Closes and deallocates the server's cursor (when declared).
    void destroyCursor();
    // Sends what is initiated on the cursor's command and walks its results to the cursor's rows
    // (kept pending) or to their end; 1 when the cursor's rows are ready or every result succeeded.
    int sendAndExecute();
    // The SQL literal of the variable at `address` (of `applicationType`) as a value of the
    // column's type; empty, with TypeConversion in `status`, when it cannot be one.
    JXCString valueExpansion(JXDBValue::ValueType applicationType, void* address, JXDBValue::ValueType columnType,
                             JXDBStatus& status);
    // The SQL literal of the value fetched into `data` in the current row.
    JXCString convertToValueAndExpand(JXDBSybCtLibData* data, JXDBStatus& status);

private:
    // Construction's work on the server: capability, command, declare and open, describe and bind.
    void open(JXDBSybCtLibSystemHandle& handle);
    // Closes and deallocates the server's cursor and drops the command (the connection's login
    // must be the command's).
    void releaseCommand();
    // A status for one operation: Ok, or the cursor's failure once it is broken.
    JXDBStatus startCall() const;
    // startCall, refused (InvalidUsage) while no row has been fetched.
    JXDBStatus startChange() const;
    // The connection's system handle while this cursor's command is alive on it, else null.
    JXDBSybCtLibSystemHandle* liveHandle() const;
    // Ends the walk for good with `failure`.
    void breakWith(const JXDBStatus& failure);
    // The literals of every column for updateRow (as "name=literal") and insertRow, in column
    // order and separated by commas; false (the refusal in `status`) when one cannot be written.
    bool appendValues(JXCString& sql, bool withNames, JXDBStatus& status);
    // Runs a positioned UPDATE (text) or DELETE (null text) of the current row.
    JXDBStatus changeCurrentRow(CS_INT command, const JXCString& tableName, const JXCString& text, JXDBStatus result);

    std::unique_ptr<JXDBSybCtLibDataSink> sink_;
    CS_COMMAND* command_;
    int32_t bindPosition_;
    int32_t opened_;
    int32_t rowFetched_;
    // The declare was sent: the server's cursor is closed and deallocated at the end, also when
    // opening it failed.
    int32_t declared_;
    // The rows have ended.
    bool atEnd_;
    // Construction or a fetch failed: every operation answers with the cursor's status.
    bool broken_;
    // The login of the connection that the command belongs to.
    unsigned long session_;
    // Rows the latest command on the cursor changed (-1 when unknown).
    CS_INT lastRowCount_;
};

#endif
