#ifndef JXDBCONNECTIONIMP_H
#define JXDBCONNECTIONIMP_H

#include "JXDBConnection.h"
#include "JXDBRefCounted.h"
#include "JXDBStatus.h"

class JXDBDatabaseImp;
class JXDBSystemHandle;

// Base of an access library's connection object. It keeps its database alive (one reference) and
// registers with it; it holds the autocommit setting, which subclasses read and write through
// autoCommit_. The core opens a connection right after the database made it.
//
// Virtual operations in slot order (after the status's): open, close, cleanup, setDormant,
// beginTransaction, commitTransaction, rollbackTransaction, inTransaction, database,
// setAutoCommit, autoCommit, setIsolation, isolation, systemHandle.
class JXDBConnectionImp : public JXDBStatus, public JXDBRefCounted {
public:
    // `database` may be null (a connection of no database).
    JXDBConnectionImp(JXDBDatabaseImp* database, const JXDBStatus& status, int autoCommit);
    ~JXDBConnectionImp() override;

    virtual JXDBStatus open() = 0;
    virtual JXDBStatus close() = 0;
    // Nothing by default.
    virtual void cleanup();
    virtual void setDormant();
    virtual JXDBStatus beginTransaction(const JXDBConnection& connection) = 0;
    virtual JXDBStatus commitTransaction(const JXDBConnection& connection) = 0;
    virtual JXDBStatus rollbackTransaction(const JXDBConnection& connection) = 0;
    virtual int inTransaction() const = 0;
    virtual JXDBDatabaseImp* database() const;
    // Returns the previous setting; the default only stores the new one.
    virtual int setAutoCommit(int on, const JXDBConnection& connection);
    virtual int autoCommit() const;
    // Default: NotSupported ("setIsolation", the server type); the connection is unchanged.
    virtual JXDBStatus setIsolation(const JXDBConnection& connection, JXDBConnection::IsolationType level);
    virtual JXDBConnection::IsolationType isolation(const JXDBConnection& connection) const = 0;
    // The library's per-connection record (owned by the subclass).
    virtual JXDBSystemHandle* systemHandle() = 0;

protected:
    int autoCommit_;

private:
    JXDBDatabaseImp* database_;
};

#endif
