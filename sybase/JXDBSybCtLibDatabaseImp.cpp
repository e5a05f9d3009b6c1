#include "JXDBSybCtLibDatabaseImp.h"

#include <cstdlib>
#include <memory>
#include <new>

#include <prenv.h>

#include "JXDBConnection.h"
#include "JXDBDatabaseTableImp.h"
#include "JXDBSelectorImp.h"
#include "JXMessage.h"
#include "JXDBRecursiveLock.h"
#include "JXDBSybasePhraseBook.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibConnectionImp.h"
#include "JXDBSybCtLibResultImp.h"
#include "JXDBSybCtLibSystemHandle.h"

JXDBRecursiveLock jxdbDBCTLIBLock;

uint32_t JXDBSybCtLibDatabaseImp::refCount_ = 0;
CS_CONTEXT* JXDBSybCtLibDatabaseImp::csContextP_ = nullptr;
const char* const JXDBSybCtLibDatabaseImp::version_ = "Tabrion:1.1.1:Production:Sybase CT-Library Access Library";

namespace {

JXDBRecursiveLockLifetime dbLockLifetime(jxdbDBCTLIBLock);

const CS_INT DefaultConnectionLimit = 100;
const CS_INT HighestConnectionLimit = 50000;

}  // namespace

JXDBSybCtLibDatabaseImp::JXDBSybCtLibDatabaseImp(const JXCString& serverName, const JXCString& userName,
                                                 const JXCString& passWord, const JXCString& dbName)
    : JXDBDatabaseImp("SYBASE_CT", serverName, userName, passWord, dbName, JXDBStatus(), 1), joinedContext_(0)
{
    initialize();
}

JXDBSybCtLibDatabaseImp::JXDBSybCtLibDatabaseImp(const JXDBStatus& status)
    : JXDBDatabaseImp("SYBASE_CT", "", "", "", "", status, 0), joinedContext_(0)
{
}

JXDBSybCtLibDatabaseImp::~JXDBSybCtLibDatabaseImp()
{
    cleanUp();
}

void JXDBSybCtLibDatabaseImp::initialize()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    CS_INT limit = DefaultConnectionLimit;
    if (!PR_GetEnv("SYBASE")) {
        changeError(Missing, 0, JXMessage(JXDB_MISSING, "", "environment variable SYBASE to be set"), 0, 0);
        return;
    }
    if (++refCount_ > 1) {
        joinedContext_ = 1;
        return;
    }
    try {
        if (cs_ctx_alloc(CS_VERSION_100, &csContextP_) != CS_SUCCEED) {
            csContextP_ = nullptr;
            --refCount_;
            changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "Context allocation failed"), 0, 0);
            return;
        }
        ct_init(csContextP_, CS_VERSION_100);
        if (const char* configured = PR_GetEnv("MAX_XZ_SYBS_CONN")) {
            int value = std::atoi(configured);
            if (value > DefaultConnectionLimit && value <= HighestConnectionLimit)
                limit = value;
        }
        ct_config(csContextP_, CS_SET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr);
    } catch (const std::bad_alloc&) {
        // The object is not built: the next one must find no half-made context.
        if (csContextP_) {
            cs_ctx_drop(csContextP_);
            csContextP_ = nullptr;
        }
        --refCount_;
        throw;
    }
    joinedContext_ = 1;
}

void JXDBSybCtLibDatabaseImp::cleanUp()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    if (!joinedContext_)
        return;
    joinedContext_ = 0;
    if (--refCount_ == 0 && csContextP_) {
        ct_exit(csContextP_, CS_FORCE_EXIT);
        cs_ctx_drop(csContextP_);
        csContextP_ = nullptr;
    }
}

CS_CONTEXT* JXDBSybCtLibDatabaseImp::cscontext()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    return csContextP_;
}

uint32_t JXDBSybCtLibDatabaseImp::joinedCount()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    return refCount_;
}

const JXDBPhraseBook& JXDBSybCtLibDatabaseImp::phraseBook() const
{
    return JXDBSybasePhraseBook;
}

JXCString JXDBSybCtLibDatabaseImp::version() const
{
    return version_;
}

// The factories allocate with plain new: a failed allocation is std::bad_alloc, which the core
// turns into NoMem, and nothing made before it is lost. Null means an object this library does not
// build yet (NotSupported).
JXDBConnectionImp* JXDBSybCtLibDatabaseImp::connectionImp(JXDBDatabaseImp*)
{
    std::unique_ptr<JXDBSybCtLibSystemHandle> handle(
        new JXDBSybCtLibSystemHandle(userName(), passWord(), serverName(), dbName(), cscontext()));
    // The connection owns the handle once it is built.
    auto* connection = new JXDBSybCtLibConnectionImp(this, handle.get(), status(), autoCommit());
    handle.release();
    return connection;
}

JXDBTableImp* JXDBSybCtLibDatabaseImp::tableImp(const JXDBDatabase& database, const JXCString& name)
{
    return new JXDBDatabaseTableImp(database, name, status());
}

JXDBSelectorImp* JXDBSybCtLibDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    return new JXDBSelectorImp(database, criterion);
}

// Cursors and stored procedures are not built yet.
JXDBCursorImp* JXDBSybCtLibDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                                  const JXDBConnection&)
{
    return nullptr;
}

JXDBCursorImp* JXDBSybCtLibDatabaseImp::cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                                  const JXCString& sql, const JXDBSchema&,
                                                  const JXDBConnection& connection)
{
    return cursorImp(type, access, sql, connection);
}

JXDBStoredProcImp* JXDBSybCtLibDatabaseImp::storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                                          const JXDBConnection&)
{
    return nullptr;
}

JXDBResultImp* JXDBSybCtLibDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    std::unique_ptr<JXDBSybCtLibResultImp> result(new JXDBSybCtLibResultImp(connection, status()));
    JXDBSybCtLibSystemHandle::InUse handle(dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle()));
    if (!handle || !handle->cscommand() || jxdbConnectionDead(handle->csconn())) {
        result->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return result.release();
    }
    result->setStatement(handle->newStatement());
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), result.get());
    CS_COMMAND* command = handle->cscommand();
    jxdbStartCommand(command);
    jxdbTraceSql(tracer(), sql);
    ct_command(command, CS_LANG_CMD, const_cast<CS_CHAR*>(sql.data()), CS_NULLTERM, CS_UNUSED);
    jxdbSend(command);
    return result.release();
}
