// The per-connection Client-Library record of the Sybase library.
#ifndef JXDB_SYBCTLIB_SYSTEM_HANDLE_H
#define JXDB_SYBCTLIB_SYSTEM_HANDLE_H

#include <ctpublic.h>

#include "JXCString.h"
#include "JXDBStatus.h"
#include "JXDBSystemHandle.h"

// A connection's Client-Library connection and the one command every statement of it uses, the
// names it logs in with, and the tuning settings the reader, cursor and inserter read. What the
// core hands applications as the connection's system handle. One thread at a time, except that
// close() may come from another thread while a call on the connection runs (see InUse).
class JXDBSybCtLibSystemHandle : public JXDBSystemHandle {
public:
    // The largest text or image value a reader takes whole unless told otherwise.
    static constexpr long DefaultTextLimit = 1048576;

    // Keeps the handle's Client-Library structures from being dropped while calls on them run:
    // close() on another thread waits until the last InUse has gone, and none can be had once a
    // close has begun or while the handle is not open (it is then false). Never held around
    // close() or open() on the same thread.
    class InUse {
    public:
        explicit InUse(JXDBSybCtLibSystemHandle* handle);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
        explicit operator bool() const noexcept { return handle_ != nullptr; }
        JXDBSybCtLibSystemHandle* operator->() const noexcept { return handle_; }
        JXDBSybCtLibSystemHandle& operator*() const noexcept { return *handle_; }

    private:
        JXDBSybCtLibSystemHandle* handle_;
    };

    // The kind of server, from the connection's TDS version.
    enum ServerType { UnknownServerType = 0, Tds40Server = 1, Tds42Server = 2, Tds46Server = 3, Tds50Server = 4 };

    // Allocates nothing; `context` is the shared context (not owned).
    JXDBSybCtLibSystemHandle(const JXCString& userName, const JXCString& passWord, const JXCString& serverName,
                             const JXCString& dbName, CS_CONTEXT* context);
    // Closes the connection.
    ~JXDBSybCtLibSystemHandle() override;

    // Allocates the connection, logs in, tells the server the text size that goes with the text
    // limit, allocates the command and changes to the database (when a name was given; otherwise
    // remembers the login's database). 1 on success, 0 on failure, the reason having gone to the
    // bound status; an open handle is closed first. A database name that is not an SQL name, or a
    // user name, password or server name holding a NUL byte, fails with InvalidUsage in `status`
    // (when given), and nothing is sent.
    int open(JXDBStatus* status = nullptr);
    // Runs " use " with the database: which 1 the system procedure database, which 0 the handle's
    // database (or, without one, the login's database; master when that is unknown). 1 when the
    // statement succeeded; 0 when it failed or the handle is not open.
    int changeDb(int which);
    // Cancels and drops the command, then closes (forced) and drops the connection, once no call
    // on them runs any more (InUse). Safe to call again, and from another thread.
    void close();

    long rowsPerFetch() const noexcept { return rowsPerFetch_; }
    long rowsPerCursorFetch() const noexcept { return rowsPerCursorFetch_; }
    long textThreshold() const noexcept { return textThreshold_; }
    int logTextUpdates() const noexcept { return logTextUpdates_; }
    // The largest text or image value a reader reads whole; a longer one stops the reader with
    // VendorLib, never a cut value. Readers bind text and image columns (and any character or
    // binary column described longer) with elements of this size.
    long textLimit() const noexcept { return textLimit_; }
    // Store the value as given; each returns an Ok status.
    JXDBStatus rowsPerFetch(long rows);
    JXDBStatus rowsPerCursorFetch(long rows);
    JXDBStatus textThreshold(long bytes);
    JXDBStatus logTextUpdates(int on);
    // Stores the limit (held to 1 to 2147483646) and, on an open handle, has the server send text
    // and image values of up to one byte more, so that a longer value shows as one; returns what
    // the server said.
    JXDBStatus textLimit(long bytes);

    CS_CONTEXT* cscontext() const noexcept { return context_; }
    // Null while the handle is not open.
    CS_CONNECTION* csconn() const noexcept { return connection_; }
    CS_COMMAND* cscommand() const noexcept { return command_; }
    JXCString serverName() const { return serverName_; }
    JXCString userName() const { return userName_; }
    // The database the login started in (read at open when no database name was given).
    const JXCString& loginDatabase() const noexcept { return loginDatabase_; }

    // Numbers the statements sent on the command: newStatement starts the next one and returns its
    // number (from 1); statement() is the latest. Results and readers keep the number of theirs, so
    // that they never read what a later statement left on the command.
    unsigned long newStatement() noexcept { return ++statement_; }
    unsigned long statement() const noexcept { return statement_; }
    // Cancels what the latest statement left pending on the connection's command, so that another
    // command of the connection (a cursor's) may send; readers of that statement end with
    // InvalidUsage rather than read on. Nothing happens while the handle is not open.
    void discardPending();
    // Numbers the logins of the handle (each open starts the next one). A command allocated on the
    // connection (a cursor's) belongs to the login it was allocated in and goes with it at close.
    unsigned long session() const noexcept { return session_; }

    // UnknownServerType for a dead connection or an unreadable version.
    ServerType serverType() const;

private:
    void readLoginDatabase();
    // "set textsize" with one byte more than the text limit; 1 when the server took it.
    int sendTextSize();

    CS_CONNECTION* connection_;
    CS_COMMAND* command_;
    CS_CONTEXT* context_;
    JXCString serverName_;
    JXCString dbName_;
    JXCString userName_;
    JXCString passWord_;
    long rowsPerFetch_;
    long rowsPerCursorFetch_;
    long textThreshold_;
    int logTextUpdates_;
    long textLimit_;
    JXCString loginDatabase_;
    unsigned long statement_;
    unsigned long session_;
    // Guarded by jxdbSYSDBCTLIBLock: the InUse objects standing, and whether a close is waiting
    // for them.
    int users_;
    bool closing_;
};

#endif
