/*
 * Holds one Oracle session from logon to log-off. The constructor logs on, open() then opens the
 * session's cursor, and close() undoes both in reverse order. loggedOn_ and opened_ record how far
 * this has come and decide which calls take effect, while the system handle lends the logon and
 * cursor areas to the call layer. Transactions rest on the server's autocommit switch: a begin
 * turns it off, and a commit or rollback puts back the stored setting.
 */
#include "JXDBOracleConnectionImp.h"

#include <cstring>

#include "JXDBDatabase.h"
#include "JXDBDatabaseImp.h"
#include "JXDBExpr.h"
#include "JXDBReader.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleInitLock.h"
#include "JXMessage.h"
#include "ociapr.h"

namespace {

// Set once, under the process-wide lock, by the first connection built.
int ociInitialized = 0;

const text* bytes(const JXCString& s)
{
    return reinterpret_cast<const text*>(s.data());
}

bool holdsNul(const JXCString& s)
{
    return s.first('\0') != JXCString::npos;
}

}  // namespace

JXCString JXDBOracleConnectionImp::logonText(const JXCString& userName, const JXCString& serverName)
{
    JXCString logon = userName;
    if (!serverName.isEmpty())
        logon.append('@').append(serverName);
    return logon;
}

JXDBOracleConnectionImp::JXDBOracleConnectionImp(JXDBDatabaseImp* database)
    : JXDBConnectionImp(database, database->status(), database->autoCommit()),
      handle_(new JXDBOracleSystemHandle())
{
    std::memset(&lda_, 0, sizeof lda_);
    std::memset(&cda_, 0, sizeof cda_);
    handle_->setNames(database->serverName(), database->userName(), database->dbName());
    // The handle keeps the addresses of these members, so they must stay in place as long as it is
    // in use.
    handle_->setAreas(&lda_, hda_, &cda_);
    handle_->fetchSize(JXDBOracleSystemHandle::DefaultFetchSize);

    JXCString logon = logonText(handle_->userName(), handle_->serverName());
    {
        // The opinit call stays inside the guard, so a connection being built at the same time
        // waits for the initialisation to finish before it logs on.
        JXDBOracleInitGuard guard(JXDBOracleInitLock::instance());
        if (ociInitialized == 0) {
            ociInitialized = 1;
            opinit(1);
        }
    }
    // OCI wants the host data area zeroed before olog.
    std::memset(hda_, 0, sizeof hda_);
    JXCString password = database->passWord();
    // The logon call reads its texts up to a NUL byte: what follows would be dropped, and the
    // session opened with a shorter password (or another user or server) than the one given.
    if (holdsNul(password) || holdsNul(logon))
        setError(JXDBStatus::InvalidUsage, 0,
                 JXMessage(JXDB_INVALIDUSAGE, "JXDBConnection", "a user, password or server name holding a NUL byte"),
                 0, 0);
    else if (olog(&lda_, hda_, bytes(logon), -1, bytes(password), -1, nullptr, -1, 0) != 0)
        JXDBOracleCallInterface::ldaError(&lda_, handle_->serverName(), this);
    // Taken from the status, so a refused name and a failed logon both leave the session logged
    // off, and open() then returns at its first test.
    loggedOn_ = isValid();
}

JXDBOracleConnectionImp::~JXDBOracleConnectionImp()
{
    JXDBOracleConnectionImp::close();
}

void JXDBOracleConnectionImp::replaceWithError(cda_def* area)
{
    // The error is built in a fresh status and then copied over, so it replaces whatever the
    // connection's status already holds.
    JXDBStatus failure;
    JXDBOracleCallInterface::cdaError(&lda_, area, handle_->serverName(), &failure);
    changeError(failure.errorCode(), failure.flag(), failure.message(), failure.vendorMessage1(),
                failure.vendorMessage2(), failure.vendorError1(), failure.vendorError2());
}

JXDBStatus JXDBOracleConnectionImp::open()
{
    if (!loggedOn_ || opened_)
        return *this;
    if (oopen(&cda_, &lda_, nullptr, -1, -1, nullptr, -1) != 0)
        JXDBOracleCallInterface::cdaError(&lda_, &cda_, handle_->serverName(), this);
    else
        setCommit(autoCommit_);
    // Covers oopen and setCommit alike: the session counts as open only when both succeeded.
    opened_ = isValid();
    handle_->setOpen(opened_ != 0);
    return *this;
}

JXDBStatus JXDBOracleConnectionImp::close()
{
    // Copied first, because the steps below overwrite the status.
    JXDBStatus onEntry = *this;
    if (opened_) {
        // Both flags drop before oclose, so even when the close fails no later statement is sent
        // to this cursor.
        opened_ = 0;
        handle_->setOpen(false);
        transactionBegun_ = 0;
        if (oclose(&cda_) != 0)
            replaceWithError(&cda_);
        else
            changeError(JXDBStatus::NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
    }
    // Also reached by a session that logged on but was never opened. A failed log-off leaves
    // loggedOn_ set, so the next close(), the destructor's included, tries again.
    if (loggedOn_) {
        // The status may already hold NotConnected, which a log-off failure must not hide behind.
        if (ologof(&lda_) != 0)
            replaceWithError(&lda_);
        else
            loggedOn_ = 0;
    }
    return onEntry;
}

void JXDBOracleConnectionImp::setCommit(int on)
{
    sword rc = on ? ocon(&lda_) : ocof(&lda_);
    if (rc != 0)
        JXDBOracleCallInterface::ldaError(&lda_, handle_->serverName(), this);
}

JXDBStatus JXDBOracleConnectionImp::beginTransaction(const JXDBConnection&)
{
    if (opened_) {
        setCommit(0);
        transactionBegun_ = 1;
    }
    return *this;
}

JXDBStatus JXDBOracleConnectionImp::commitTransaction(const JXDBConnection&)
{
    if (opened_) {
        // A failed commit is recorded, yet the steps below still run: the stored autocommit
        // setting goes back to the server and the transaction counts as ended. Rollback works the
        // same way.
        if (ocom(&lda_) != 0)
            JXDBOracleCallInterface::ldaError(&lda_, handle_->serverName(), this);
        // The stored setting, not "on": a manual-commit session must stay manual.
        setCommit(autoCommit_);
        transactionBegun_ = 0;
    }
    return *this;
}

JXDBStatus JXDBOracleConnectionImp::rollbackTransaction(const JXDBConnection&)
{
    if (opened_) {
        if (orol(&lda_) != 0)
            JXDBOracleCallInterface::ldaError(&lda_, handle_->serverName(), this);
        setCommit(autoCommit_);
        transactionBegun_ = 0;
    }
    return *this;
}

int JXDBOracleConnectionImp::inTransaction() const
{
    // With autocommit off, work stays pending until a commit, so the session counts as in a
    // transaction even without a begin.
    return !autoCommit_ || transactionBegun_;
}

int JXDBOracleConnectionImp::setAutoCommit(int on, const JXDBConnection&)
{
    int previous = autoCommit_;
    // Takes effect at once, even inside a begun transaction; the later commit or rollback then
    // restores this new setting, not the one in force at the begin.
    setCommit(on);
    autoCommit_ = on;
    return previous;
}

JXDBConnection::IsolationType JXDBOracleConnectionImp::isolationFor(const JXCString& serializable,
                                                                     const JXCString& rowLocking)
{
    // row_locking matters in two ways: beside "TRUE" it separates level 3 from level 2, and
    // otherwise its mere presence gives level 1. So "FALSE" with "ALWAYS" is level 1, and two
    // empty values are unknown.
    if (serializable == "TRUE")
        return rowLocking == "INTENT" ? JXDBConnection::IsolationLevel3 : JXDBConnection::IsolationLevel2;
    return rowLocking.isEmpty() ? JXDBConnection::UnknownIsolation : JXDBConnection::IsolationLevel1;
}

JXDBConnection::IsolationType JXDBOracleConnectionImp::isolation(const JXDBConnection& connection) const
{
    JXDBDatabase database = connection.database();
    JXDBTable parameters = database.table("V$PARAMETER");
    JXDBColumn name = parameters["NAME"];
    JXDBSelector selector = database.selector(name == JXDBExpr("row_locking") || name == JXDBExpr("serializable"));
    selector << name << parameters["VALUE"];

    JXCString rowLocking, serializable;
    JXDBReader reader = selector.reader(connection);
    while (reader()) {
        JXCString parameter, value;
        reader >> parameter >> value;
        // The rows may come in either order or not at all, so each value is matched by its name
        // and a missing one stays empty.
        if (parameter == "row_locking")
            rowLocking = value;
        else if (parameter == "serializable")
            serializable = value;
    }
    return isolationFor(serializable, rowLocking);
}

JXDBSystemHandle* JXDBOracleConnectionImp::systemHandle()
{
    return handle_.get();
}
