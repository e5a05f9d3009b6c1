// A connection of the Sybase library.
#ifndef JXDB_SYBCTLIB_CONNECTION_IMP_H
#define JXDB_SYBCTLIB_CONNECTION_IMP_H

#include "JXDBConnectionImp.h"

class JXDBSybCtLibDatabaseImp;
class JXDBSybCtLibSystemHandle;

// Logs in through its system handle (which it owns) and runs transactions, counting their
// nesting itself: a Sybase server has no autocommit switch, so manual-commit mode keeps one
// transaction open at all times. At most one level is ever open; BEGIN on an open level, or
// COMMIT and ROLLBACK with none, succeed without sending anything.
class JXDBSybCtLibConnectionImp : public JXDBConnectionImp {
public:
    enum transType { BeginTrans = 0, CommitTrans = 1, RollbackTrans = 2 };

    // Made by the database's connectionImp; `handle` must be a JXDBSybCtLibSystemHandle and
    // becomes this object's.
    JXDBSybCtLibConnectionImp(JXDBSybCtLibDatabaseImp* database, JXDBSystemHandle* handle, const JXDBStatus& status,
                              int autoCommit);
    // Ends open levels (commit in autocommit mode, roll back otherwise), closes and frees the
    // handle.
    ~JXDBSybCtLibConnectionImp() override;

    // Logs in; in manual-commit mode opens the first transaction. A failed login reports
    // ServerError (or what the messages recorded). Returns a copy of this object's status.
    JXDBStatus open() override;
    // Closes the connection; this object's status becomes NotConnected, the status before is
    // returned. Open levels are gone (the server rolls them back).
    JXDBStatus close() override;
    JXDBStatus beginTransaction(const JXDBConnection& connection) override;
    // Commit or roll back the open level; in manual-commit mode the next one is opened at once.
    JXDBStatus commitTransaction(const JXDBConnection& connection) override;
    JXDBStatus rollbackTransaction(const JXDBConnection& connection) override;
    int inTransaction() const override;
    // Ends open levels under the old mode (commit when it was autocommit), opens one in
    // manual-commit mode; returns the old setting.
    int setAutoCommit(int on, const JXDBConnection& connection) override;
    // SET transaction isolation level 1, 2 or 3 (1 for every other level).
    JXDBStatus setIsolation(const JXDBConnection& connection, JXDBConnection::IsolationType level) override;
    // The server's @@isolation; UnknownIsolation for a value outside 1-3 or no answer.
    JXDBConnection::IsolationType isolation(const JXDBConnection& connection) const override;
    JXDBSystemHandle* systemHandle() override;

    JXDBSybCtLibDatabaseImp* dbaseImp() const;
    JXDBStatus transact(transType kind);
    JXDBStatus cleanupTransactions();

private:
    JXDBSybCtLibSystemHandle* handle_;
    int depth_;
};

#endif
