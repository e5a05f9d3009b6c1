// One Oracle session.
#ifndef JXDB_ORACLE_CONNECTION_IMP_H
#define JXDB_ORACLE_CONNECTION_IMP_H

#include <memory>

#include "JXDBConnectionImp.h"
#include "JXDBOracleSystemHandle.h"
#include "ocidfn.h"

class JXDBDatabaseImp;

// Logs on when built (the first connection of the process initialises OCI), opens the cursor data
// area every statement of the session runs on, switches autocommit, commits and rolls back, and
// reports the isolation level from the server's parameters. Its status records every failure.
class JXDBOracleConnectionImp : public JXDBConnectionImp {
public:
    // Logs on as the database's user (on the database's server, when it names one). A failed
    // logon leaves the status with the server's error, and every later open returns it. A user,
    // password or server name holding a NUL byte is refused with InvalidUsage, without a logon.
    explicit JXDBOracleConnectionImp(JXDBDatabaseImp* database);
    // Closes (logs off) and frees the session.
    ~JXDBOracleConnectionImp() override;

    // Opens the connection cursor and sets the server's autocommit to the stored setting. Does
    // nothing when not logged on, or when already open. Returns a copy of the status.
    JXDBStatus open() override;
    // Closes the cursor and logs off. Returns the status as it was on entry; afterwards the
    // connection's status holds NotConnected, or the failure of the close or log-off.
    JXDBStatus close() override;
    // Each does nothing unless open and returns a copy of the status afterwards. A transaction
    // begins by switching the server's autocommit off; commit and rollback end it and give the
    // server back the stored autocommit setting.
    JXDBStatus beginTransaction(const JXDBConnection& connection) override;
    JXDBStatus commitTransaction(const JXDBConnection& connection) override;
    JXDBStatus rollbackTransaction(const JXDBConnection& connection) override;
    // True when autocommit is off, or a transaction was begun and not yet ended.
    int inTransaction() const override;
    // Sets the server's autocommit (also when not open) and stores the setting; returns the
    // previous one.
    int setAutoCommit(int on, const JXDBConnection& connection) override;
    // From the server's parameters "serializable" and "row_locking", read on `connection`;
    // UnknownIsolation when they cannot be read. Records nothing in the status.
    JXDBConnection::IsolationType isolation(const JXDBConnection& connection) const override;
    JXDBSystemHandle* systemHandle() override;

    // ocon or ocof on the logon area; a failure goes into the status.
    void setCommit(int on);

    // The text given to the logon call: the user, then "@" and the server when there is one.
    static JXCString logonText(const JXCString& userName, const JXCString& serverName);
    // The isolation level that the two parameter values stand for (empty: no such row).
    static JXDBConnection::IsolationType isolationFor(const JXCString& serializable, const JXCString& rowLocking);

private:
    // Replaces the status with the failure of the last call on `area`.
    void replaceWithError(cda_def* area);

    std::unique_ptr<JXDBOracleSystemHandle> handle_;
    cda_def lda_;
    unsigned char hda_[OCI7_HDA_SIZE];
    cda_def cda_;
    int loggedOn_ = 0;
    int opened_ = 0;
    int transactionBegun_ = 0;
};

#endif
