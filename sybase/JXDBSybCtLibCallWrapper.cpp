/*
 * Routes CS-Library and Client-Library messages into the JXDBStatus of the call in progress. A
 * wrapper saves the connection's user data, the thread's innermost status and the installed
 * callbacks, puts its own in place, and restores them when it ends. The static callbacks find
 * their status through the connection first and the thread second, then turn the message into an
 * error code and text. Wrappers nest, so they must end in reverse order on the thread that made
 * them.
 */
#include "JXDBSybCtLibCallWrapper.h"

#include <algorithm>

#include "JXDBRecursiveLock.h"
#include "JXMessage.h"

JXDBRecursiveLock jxdbCTLIBLock;

namespace {

// Must stay below the lock's definition: statics of one source file are initialised in order and
// destroyed in reverse.
JXDBRecursiveLockLifetime ctlibLockLifetime(jxdbCTLIBLock);

// The status of this thread's innermost wrapper.
thread_local JXDBStatus* innermostStatus = nullptr;

// Copies no more than the reported length, the array size or the text before the first NUL,
// whichever is least. Length 300 in a 256-byte array with a NUL at 5 gives 5 characters; a
// negative length gives an empty string.
JXCString field(const char* text, CS_INT length, size_t size)
{
    size_t n = length < 0 ? 0 : std::min(static_cast<size_t>(length), size);
    n = std::min(n, static_cast<size_t>(std::find(text, text + size, '\0') - text));
    return JXCString(text, n);
}

JXCString sqlState(const CS_BYTE* state, CS_INT length)
{
    return field(reinterpret_cast<const char*>(state), length, CS_SQLSTATE_SIZE);
}

// The server's plain informational messages (such as a change of database context).
bool isInformational(CS_MSGNUM number)
{
    return number == 0 || number == 5701 || number == 5703 || number == 5704;
}

}  // namespace

// status_ keeps the outer status, not the one passed in: it is read from innermostStatus before
// the body replaces it.
JXDBSybCtLibCallWrapper::JXDBSybCtLibCallWrapper(CS_CONTEXT* context, CS_CONNECTION* connection, JXDBStatus* status)
    : savedClientHandler_(nullptr),
      savedCsHandler_(nullptr),
      savedServerHandler_(nullptr),
      csContextP_(nullptr),
      csConnP_(nullptr),
      savedConnectionData_{nullptr, 0},
      hadConnectionData_(0),
      status_(innermostStatus)
{
    JXDBLockGuard guard(jxdbCTLIBLock);
    // Goes first, because setUserData and the three handler setters work on the context and
    // connection stored here.
    initialize(context, connection);
    // Must be read before setUserData overwrites it, or the destructor would put back this
    // wrapper's own status.
    hadConnectionData_ = connection ? getUserData(nullptr, connection, &savedConnectionData_) : 0;
    setUserData(status);
    innermostStatus = status;
    savedCsHandler_ = setCsErrHandler(&JXDBSybCtLibCallWrapper::csErrHandler);
    savedClientHandler_ = setCtErrHandler(&JXDBSybCtLibCallWrapper::ctErrHandler);
    savedServerHandler_ = setSvrMsgHandler(&JXDBSybCtLibCallWrapper::svrMsgHandler);
}

JXDBSybCtLibCallWrapper::~JXDBSybCtLibCallWrapper()
{
    JXDBLockGuard guard(jxdbCTLIBLock);
    // A null saved handler makes the setter do nothing. An inner wrapper that found the callback
    // already installed therefore leaves it in place for the outer one.
    setCsErrHandler(savedCsHandler_);
    setCtErrHandler(savedClientHandler_);
    setSvrMsgHandler(savedServerHandler_);
    if (csConnP_) {
        // Without earlier data a null status is written, so the connection does not go on pointing
        // at this wrapper's status.
        JXDBCtLibUserData data = hadConnectionData_ ? savedConnectionData_ : JXDBCtLibUserData{nullptr, 0};
        ct_con_props(csConnP_, CS_SET, CS_USERDATA, &data, sizeof data, nullptr);
    }
    innermostStatus = status_;
}

void JXDBSybCtLibCallWrapper::initialize(CS_CONTEXT* context, CS_CONNECTION* connection)
{
    csContextP_ = context;
    csConnP_ = connection;
}

void JXDBSybCtLibCallWrapper::setUserData(JXDBStatus* status)
{
    if (!csConnP_)
        return;
    JXDBCtLibUserData data{status, 0};
    ct_con_props(csConnP_, CS_SET, CS_USERDATA, &data, sizeof data, nullptr);
}

// Returns 1 only when the stored data has exactly the size of JXDBCtLibUserData; otherwise *data
// is left untouched. The context plays no part.
int JXDBSybCtLibCallWrapper::getUserData(CS_CONTEXT*, CS_CONNECTION* connection, JXDBCtLibUserData* data)
{
    if (!connection || !data)
        return 0;
    JXDBCtLibUserData found{nullptr, 0};
    CS_INT length = 0;
    if (ct_con_props(connection, CS_GET, CS_USERDATA, &found, sizeof found, &length) != CS_SUCCEED ||
        length != static_cast<CS_INT>(sizeof found))
        return 0;
    *data = found;
    return 1;
}

JXDBStatus* JXDBSybCtLibCallWrapper::boundStatus(CS_CONTEXT* context, CS_CONNECTION* connection)
{
    JXDBCtLibUserData data{nullptr, 0};
    if (getUserData(context, connection, &data) && data.status)
        return data.status;
    // Reached when there is no connection or it carries no status, as with CS-Library errors.
    return innermostStatus;
}

CS_CSLIBMSG_FUNC JXDBSybCtLibCallWrapper::setCsErrHandler(CS_CSLIBMSG_FUNC callback)
{
    // CS-Library callbacks belong to the context, so a wrapper without one installs nothing here.
    if (!callback || !csContextP_)
        return nullptr;
    CS_CSLIBMSG_FUNC old = nullptr;
    cs_config(csContextP_, CS_GET, CS_MESSAGE_CB, &old, CS_UNUSED, nullptr);
    // Null tells the caller there is nothing to restore, because this callback was already in
    // force.
    if (old == callback)
        return nullptr;
    cs_config(csContextP_, CS_SET, CS_MESSAGE_CB, reinterpret_cast<CS_VOID*>(callback), CS_UNUSED, nullptr);
    return old;
}

CS_CLIENTMSG_FUNC JXDBSybCtLibCallWrapper::setCtErrHandler(CS_CLIENTMSG_FUNC callback)
{
    CS_CONTEXT* context = nullptr;
    CS_CONNECTION* connection = nullptr;
    // The old callback is read from and the new one set at the same level, the connection if there
    // is one and the context otherwise.
    if (!callback || !set_context_OR_conn(&context, &connection))
        return nullptr;
    CS_CLIENTMSG_FUNC old = nullptr;
    ct_callback(context, connection, CS_GET, CS_CLIENTMSG_CB, &old);
    if (old == callback)
        return nullptr;
    ct_callback(context, connection, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(callback));
    return old;
}

CS_SERVERMSG_FUNC JXDBSybCtLibCallWrapper::setSvrMsgHandler(CS_SERVERMSG_FUNC callback)
{
    CS_CONTEXT* context = nullptr;
    CS_CONNECTION* connection = nullptr;
    if (!callback || !set_context_OR_conn(&context, &connection))
        return nullptr;
    CS_SERVERMSG_FUNC old = nullptr;
    ct_callback(context, connection, CS_GET, CS_SERVERMSG_CB, &old);
    if (old == callback)
        return nullptr;
    ct_callback(context, connection, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(callback));
    return old;
}

// Fills exactly one of the two, as ct_callback expects the other to be null. False means the
// wrapper has neither.
bool JXDBSybCtLibCallWrapper::set_context_OR_conn(CS_CONTEXT** context, CS_CONNECTION** connection) const
{
    *context = csConnP_ ? nullptr : csContextP_;
    *connection = csConnP_;
    return csConnP_ || csContextP_;
}

CS_RETCODE JXDBSybCtLibCallWrapper::svrMsgHandler(CS_CONTEXT* context, CS_CONNECTION* connection,
                                                  CS_SERVERMSG* message)
{
    JXDBStatus* status = message ? boundStatus(context, connection) : nullptr;
    if (!status)
        return CS_SUCCEED;
    // A message raised inside a stored procedure names it.
    JXCString text = JXMessage(message->severity > 0 ? JXDB_SERVERERROR : JXDB_SERVERMESSAGE,
                               field(message->text, message->textlen, CS_MAX_MSG),
                               field(message->proc, message->proclen, CS_MAX_NAME));
    // Severity does not decide the code for a non-negative value; the message number does. Message
    // 5701 at severity 10 becomes Ok, while an unlisted number at severity 0 is still ServerError.
    JXDBStatus::ErrorCode code = JXDBStatus::ServerError;
    if (message->severity >= 0 && isInformational(message->msgnumber))
        code = JXDBStatus::Ok;
    status->setError(code, 0, text, field(message->svrname, message->svrnlen, CS_MAX_NAME),
                     sqlState(message->sqlstate, message->sqlstatelen), message->msgnumber, message->severity);
    // Called here only for messages coded Ok with a severity of 1 or more, so 5701 at severity 10
    // reaches the handler and at severity 0 does not.
    if (message->severity >= 1 && code == JXDBStatus::Ok && status->errorHandler())
        status->errorHandler()(*status);
    return CS_SUCCEED;
}

CS_RETCODE JXDBSybCtLibCallWrapper::ctErrHandler(CS_CONTEXT* context, CS_CONNECTION* connection,
                                                 CS_CLIENTMSG* message)
{
    JXDBStatus* status = message ? boundStatus(context, connection) : nullptr;
    if (!status)
        return CS_SUCCEED;
    JXCString text = JXMessage(JXDB_VENDORLIB, field(message->msgstring, message->msgstringlen, CS_MAX_MSG));
    // Here severity alone decides: 0 is Ok, and any other value is VendorLib.
    JXDBStatus::ErrorCode code = message->severity != 0 ? JXDBStatus::VendorLib : JXDBStatus::Ok;
    status->setError(code, 0, text, field(message->osstring, message->osstringlen, CS_MAX_MSG),
                     sqlState(message->sqlstate, message->sqlstatelen), message->msgnumber, message->severity);
    if (message->severity <= 0 && status->errorHandler())
        status->errorHandler()(*status);
    return CS_SUCCEED;
}

CS_RETCODE JXDBSybCtLibCallWrapper::csErrHandler(CS_CONTEXT* context, CS_CLIENTMSG* message)
{
    // CS-Library passes no connection, so the status comes from the thread's innermost binding.
    return ctErrHandler(context, nullptr, message);
}

// Binds a status for this thread only, leaving connection data and callbacks alone; outer_ lets
// bindings nest.
JXDBSybCtLibCallWrapper::ThreadBinding::ThreadBinding(JXDBStatus* status) : outer_(innermostStatus)
{
    innermostStatus = status;
}

JXDBSybCtLibCallWrapper::ThreadBinding::~ThreadBinding()
{
    innermostStatus = outer_;
}
