/*
 * Keeps one Client-Library connection and its single command structure, from login to release.
 * Opening first closes what was there, checks the names, logs in, sends the text size and then
 * either enters the named database or asks the server which one the login landed in. Every
 * statement sent here goes through that one command, so each starts by giving up what an earlier
 * one left on it. One lock shared by all handles guards the count of calls in progress, and
 * closing waits for that count to reach zero before it drops anything.
 */
#include "JXDBSybCtLibSystemHandle.h"

#include <string>

#include <prinrval.h>
#include <prthread.h>

#include "JXDBRecursiveLock.h"
#include "JXDBSqlName.h"
#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"

JXDBRecursiveLock jxdbSYSDBCTLIBLock;

namespace {

JXDBRecursiveLockLifetime sysdbLockLifetime(jxdbSYSDBCTLIBLock);

// One byte is added for the server's text size, which is a CS_INT.
const long LargestTextLimit = 2147483646;

bool holdsNul(const JXCString& text)
{
    return text.first('\0') != JXCString::npos;
}

}  // namespace

// Registers a call for the lifetime of this object. The test and the increment happen under one
// lock, so close either sees the count or has already set closing_ and the call is turned away.
// When turned away, handle_ stays null and the destructor leaves the count alone.
JXDBSybCtLibSystemHandle::InUse::InUse(JXDBSybCtLibSystemHandle* handle) : handle_(nullptr)
{
    if (!handle)
        return;
    JXDBLockGuard guard(jxdbSYSDBCTLIBLock);
    if (handle->closing_ || !handle->connection_ || !handle->command_)
        return;
    ++handle->users_;
    handle_ = handle;
}

JXDBSybCtLibSystemHandle::InUse::~InUse()
{
    if (!handle_)
        return;
    JXDBLockGuard guard(jxdbSYSDBCTLIBLock);
    --handle_->users_;
}

JXDBSybCtLibSystemHandle::JXDBSybCtLibSystemHandle(const JXCString& userName, const JXCString& passWord,
                                                   const JXCString& serverName, const JXCString& dbName,
                                                   CS_CONTEXT* context)
    : connection_(nullptr),
      command_(nullptr),
      context_(context),
      serverName_(serverName),
      dbName_(dbName),
      userName_(userName),
      passWord_(passWord),
      rowsPerFetch_(10),
      rowsPerCursorFetch_(10),
      textThreshold_(102400),
      logTextUpdates_(1),
      textLimit_(DefaultTextLimit),
      statement_(0),
      session_(0),
      users_(0),
      closing_(false)
{
}

JXDBSybCtLibSystemHandle::~JXDBSybCtLibSystemHandle()
{
    close();
}

// Returns 1 once logged in and in the right database, else 0. Only the name checks write to status
// here, and it may be null.
int JXDBSybCtLibSystemHandle::open(JXDBStatus* status)
{
    close();
    ++session_;
    auto refuse = [status](const JXDBStatus& reason) {
        if (status)
            status->changeError(reason.errorCode(), 0, reason.message(), 0, 0);
        return 0;
    };
    // Checked before any connection exists because changeDb later pastes the name unquoted into a
    // use statement.
    if (!dbName_.isEmpty()) {
        JXDBStatus name = jxdbCheckSqlName(dbName_, JXDBSimpleName);
        if (!name.isValid())
            return refuse(name);
    }
    // Client-Library would take such a name or password only up to the NUL.
    if (holdsNul(userName_) || holdsNul(passWord_) || holdsNul(serverName_))
        return refuse(JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, "a user name, password or server name holds a NUL byte"),
                                 JXDBStatus::InvalidUsage));
    if (ct_con_alloc(context_, &connection_) != CS_SUCCEED) {
        connection_ = nullptr;
        return 0;
    }
    if (ct_con_props(connection_, CS_SET, CS_USERNAME, const_cast<char*>(userName_.data()),
                     static_cast<CS_INT>(userName_.length()), nullptr) != CS_SUCCEED)
        return 0;
    if (ct_con_props(connection_, CS_SET, CS_PASSWORD, const_cast<char*>(passWord_.data()),
                     static_cast<CS_INT>(passWord_.length()), nullptr) != CS_SUCCEED)
        return 0;
    if (ct_connect(connection_, const_cast<char*>(serverName_.data()), static_cast<CS_INT>(serverName_.length())) !=
        CS_SUCCEED) {
        // The connection was never opened, so it is dropped without the ct_close that close would
        // call first.
        ct_con_drop(connection_);
        connection_ = nullptr;
        return 0;
    }
    if (ct_cmd_alloc(connection_, &command_) != CS_SUCCEED) {
        command_ = nullptr;
        close();
        return 0;
    }
    if (!sendTextSize()) {
        close();
        return 0;
    }
    if (dbName_.isEmpty()) {
        readLoginDatabase();
        return 1;
    }
    return changeDb(0);
}

// Remembers where the login landed so that changeDb(0) can return there. On failure the name stays
// empty and open still succeeds; changeDb(0) then goes to master.
void JXDBSybCtLibSystemHandle::readLoginDatabase()
{
    loginDatabase_.clear();
    newStatement();
    static const char query[] = "select db_name()";
    jxdbStartCommand(command_);
    if (ct_command(command_, CS_LANG_CMD, const_cast<char*>(query), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
        ct_send(command_) != CS_SUCCEED)
        return;
    CS_INT type = 0;
    // Results of other types are passed over, and the loop runs until ct_results reports no more,
    // so the command is free for the next statement.
    while (ct_results(command_, &type) == CS_SUCCEED) {
        if (type != CS_ROW_RESULT)
            continue;
        char name[CS_MAX_NAME + 1] = {};
        CS_DATAFMT format = {};
        format.datatype = CS_CHAR_TYPE;
        // The terminator counts towards maxlength, so the text always fits the buffer and can be
        // used as a C string.
        format.format = CS_FMT_NULLTERM;
        format.maxlength = CS_MAX_NAME;
        format.count = 1;
        CS_INT copied = 0;
        CS_SMALLINT indicator = 0;
        if (ct_bind(command_, 1, &format, name, &copied, &indicator) == CS_SUCCEED &&
            ct_fetch(command_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED && indicator == 0 &&
            jxdbIsSqlName(name, JXDBSimpleName))
            loginDatabase_ = name;
        // Only one row is fetched; the rest of this result set must be discarded before ct_results
        // can move on.
        ct_cancel(nullptr, command_, CS_CANCEL_CURRENT);
    }
    jxdbStartCommand(command_);
}

// Nonzero switches to the system procedure database; 0 goes back to the database given, else the
// login's, else master. Callers that switch away must call again with 0, since the change lasts
// for the whole connection.
int JXDBSybCtLibSystemHandle::changeDb(int which)
{
    if (!connection_ || !command_)
        return 0;
    newStatement();
    JXCString sql(" use ");
    if (which != 0)
        sql.append(" sybsystemprocs ");
    else if (!dbName_.isEmpty())
        sql.append(dbName_);
    else if (!loginDatabase_.isEmpty())
        sql.append(loginDatabase_);
    else
        sql.append(" master ");
    return jxdbSendAndExecute(command_, sql) == 1 ? 1 : 0;
}

// Counts as a new statement although nothing is sent, because results still waiting on the command
// are given up.
void JXDBSybCtLibSystemHandle::discardPending()
{
    if (!command_)
        return;
    newStatement();
    jxdbStartCommand(command_);
}

int JXDBSybCtLibSystemHandle::sendTextSize()
{
    newStatement();
    JXCString sql("set textsize ");
    // One byte more than the limit is requested: a limit of 1 sends 2, and the largest limit sends
    // 2147483647, the top of a CS_INT.
    sql.append(std::to_string(textLimit_ + 1).c_str());
    return jxdbSendAndExecute(command_, sql) == 1 ? 1 : 0;
}

// May be called repeatedly or on a handle never opened. A thread must not call it while holding an
// InUse of this handle, as it would wait for its own count.
void JXDBSybCtLibSystemHandle::close()
{
    JXDBLockGuard guard(jxdbSYSDBCTLIBLock);
    // A call on another thread finishes before its structures go; no new one starts meanwhile.
    closing_ = true;
    while (users_ > 0) {
        // The lock is let go while sleeping because the InUse destructor needs it to lower the
        // count.
        jxdbSYSDBCTLIBLock.release();
        PR_Sleep(PR_MillisecondsToInterval(1));
        jxdbSYSDBCTLIBLock.acquire();
    }
    closing_ = false;
    if (command_) {
        // Pending results are cancelled and the command dropped before its connection, which
        // Client-Library will not drop while it is open.
        ct_cancel(nullptr, command_, CS_CANCEL_ALL);
        ct_cmd_drop(command_);
        command_ = nullptr;
    }
    if (connection_) {
        ct_close(connection_, CS_FORCE_CLOSE);
        ct_con_drop(connection_);
        connection_ = nullptr;
    }
}

// Just stores the number, with no range check and nothing sent to the server; the next three
// setters do likewise.
JXDBStatus JXDBSybCtLibSystemHandle::rowsPerFetch(long rows)
{
    rowsPerFetch_ = rows;
    return JXDBStatus();
}

JXDBStatus JXDBSybCtLibSystemHandle::rowsPerCursorFetch(long rows)
{
    rowsPerCursorFetch_ = rows;
    return JXDBStatus();
}

JXDBStatus JXDBSybCtLibSystemHandle::textThreshold(long bytes)
{
    textThreshold_ = bytes;
    return JXDBStatus();
}

JXDBStatus JXDBSybCtLibSystemHandle::logTextUpdates(int on)
{
    logTextUpdates_ = on;
    return JXDBStatus();
}

JXDBStatus JXDBSybCtLibSystemHandle::textLimit(long bytes)
{
    // Clamped rather than refused: 0 or a negative number becomes 1. Without a connection the
    // value is kept and sent by the next open.
    textLimit_ = bytes < 1 ? 1 : bytes > LargestTextLimit ? LargestTextLimit : bytes;
    JXDBStatus status;
    if (!connection_ || !command_)
        return status;
    JXDBSybCtLibCallWrapper wrapper(context_, connection_, &status);
    // The general message is used only when status holds no error yet, so a more exact one is not
    // overwritten.
    if (!sendTextSize() && status.isValid())
        status.setError(JXDBStatus::VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the text size was not set"), 0, 0);
    return status;
}

JXDBSybCtLibSystemHandle::ServerType JXDBSybCtLibSystemHandle::serverType() const
{
    if (jxdbConnectionDead(connection_))
        return UnknownServerType;
    // The starting value is a library version, not a protocol one, so if the property cannot be
    // read the switch ends in UnknownServerType.
    CS_INT version = CS_VERSION_100;
    ct_con_props(connection_, CS_GET, CS_TDS_VERSION, &version, CS_UNUSED, nullptr);
    switch (version) {
    case CS_TDS_40: return Tds40Server;
    case CS_TDS_42: return Tds42Server;
    case CS_TDS_46: return Tds46Server;
    case CS_TDS_50: return Tds50Server;
    default: return UnknownServerType;
    }
}
