// The scope object through which every server operation of the library receives Client-Library
// and CS-Library messages in the status of the library object doing the work.
#ifndef JXDB_SYBCTLIB_CALL_WRAPPER_H
#define JXDB_SYBCTLIB_CALL_WRAPPER_H

#include <ctpublic.h>

#include "JXDBStatus.h"

// What the library stores as CS_USERDATA on a connection: the status that receives the
// connection's messages (null: they are dropped).
struct JXDBCtLibUserData {
    JXDBStatus* status;
    CS_INT reserved;  // always 0
};

// While a wrapper stands, messages raised on its connection land in its status, and messages
// raised without a connection (CS-Library conversions, the login before the connection exists,
// context-level calls) land in the status of this thread's innermost wrapper. The library's three
// callbacks are installed on the connection (or, without one, on the context) and what they
// replaced comes back when the wrapper goes. Wrappers nest on one thread; each restores exactly
// what it replaced.
//
// The binding without a connection is kept per thread rather than on the shared context, so two
// threads' wrappers never see (or restore) each other's statuses.
class JXDBSybCtLibCallWrapper {
public:
    // Either structure may be null. `status` may be null: messages are then dropped.
    JXDBSybCtLibCallWrapper(CS_CONTEXT* context, CS_CONNECTION* connection, JXDBStatus* status);
    ~JXDBSybCtLibCallWrapper();
    JXDBSybCtLibCallWrapper(const JXDBSybCtLibCallWrapper&) = delete;
    JXDBSybCtLibCallWrapper& operator=(const JXDBSybCtLibCallWrapper&) = delete;

    // The record stored on `connection`, into *data: 1 when one was found (with any status), 0
    // when none is stored or the connection cannot be read.
    static int getUserData(CS_CONTEXT* context, CS_CONNECTION* connection, JXDBCtLibUserData* data);
    // The status a message raised on `connection` (may be null) goes to: the connection's record
    // when it holds a status, else the calling thread's innermost wrapper's; null when none.
    static JXDBStatus* boundStatus(CS_CONTEXT* context, CS_CONNECTION* connection);

    // Binds `status` as this thread's innermost binding without touching Client-Library: for
    // work between server calls (such as the conversions of rows already fetched) whose messages
    // CS-Library reports through the callback an outer wrapper left installed.
    class ThreadBinding {
    public:
        explicit ThreadBinding(JXDBStatus* status);
        ~ThreadBinding();
        ThreadBinding(const ThreadBinding&) = delete;
        ThreadBinding& operator=(const ThreadBinding&) = delete;

    private:
        JXDBStatus* outer_;
    };

    // The message callbacks. Each records the message in the bound status (nothing when none is
    // bound) and returns CS_SUCCEED.
    static CS_RETCODE csErrHandler(CS_CONTEXT* context, CS_CLIENTMSG* message);
    static CS_RETCODE ctErrHandler(CS_CONTEXT* context, CS_CONNECTION* connection, CS_CLIENTMSG* message);
    static CS_RETCODE svrMsgHandler(CS_CONTEXT* context, CS_CONNECTION* connection, CS_SERVERMSG* message);

private:
    void initialize(CS_CONTEXT* context, CS_CONNECTION* connection);
    void setUserData(JXDBStatus* status);
    // Each installs `callback` and returns the one it replaced; a null callback installs nothing
    // and returns null, and so does one already installed (an outer wrapper's, or one a wrapper
    // before left standing): there is then nothing to put back.
    CS_CSLIBMSG_FUNC setCsErrHandler(CS_CSLIBMSG_FUNC callback);
    CS_CLIENTMSG_FUNC setCtErrHandler(CS_CLIENTMSG_FUNC callback);
    CS_SERVERMSG_FUNC setSvrMsgHandler(CS_SERVERMSG_FUNC callback);
    // Where client and server callbacks go: the connection alone when there is one, else the
    // context alone; false when there is neither.
    bool set_context_OR_conn(CS_CONTEXT** context, CS_CONNECTION** connection) const;

    CS_CLIENTMSG_FUNC savedClientHandler_;
    CS_CSLIBMSG_FUNC savedCsHandler_;
    CS_SERVERMSG_FUNC savedServerHandler_;
    CS_CONTEXT* csContextP_;
    CS_CONNECTION* csConnP_;
    JXDBCtLibUserData savedConnectionData_;
    int hadConnectionData_;
    // The status of this thread's wrapper outside this one, bound again when this one goes.
    JXDBStatus* status_;
};

#endif
