#ifndef JXDBCONNECTION_H
#define JXDBCONNECTION_H

#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBConnectionImp;
class JXDBDatabase;
class JXDBSystemHandle;

// Handle of one connection to a server. Copies share the connection implementation, which keeps
// its database alive; every implementation that holds a connection handle (readers, results,
// cursors) keeps the connection alive in turn. A default-built handle is unbound: not valid, with
// NotConnected, and systemHandle() is null.
class JXDBConnection : public JXDBHandle {
public:
    // The isolation levels a connection reports.
    enum IsolationType { UnknownIsolation = 0, IsolationLevel1 = 1, IsolationLevel2 = 2, IsolationLevel3 = 3 };

    // Unbound, with NotConnected.
    JXDBConnection();
    // Unbound, answering with `status`.
    explicit JXDBConnection(const JXDBStatus& status);
    // Owns `imp` together with its copies (null gives an unbound handle).
    explicit JXDBConnection(JXDBConnectionImp* imp);

    JXDBConnectionImp* imp() const noexcept { return imp_; }
    // The library's per-connection record, or null when unbound.
    JXDBSystemHandle* systemHandle() const;
    // The database the connection belongs to (unbound when the connection is).
    JXDBDatabase database() const;
    // True when bound and the connection's status is valid.
    bool isValid() const;
    // A copy of the connection's status, or the unbound status.
    JXDBStatus status() const;

    // Passed to the library; an unbound handle returns its status (int results: 0, isolation
    // UnknownIsolation). open() records a failure in the connection's status as well.
    JXDBStatus open() const;
    JXDBStatus close() const;
    JXDBStatus beginTransaction() const;
    JXDBStatus commitTransaction() const;
    JXDBStatus rollbackTransaction() const;
    int inTransaction() const;
    // Returns the previous setting.
    int setAutoCommit(int on) const;
    int autoCommit() const;
    JXDBStatus setIsolation(IsolationType level) const;
    IsolationType isolation() const;

private:
    JXDBConnectionImp* imp_;
};

#endif
