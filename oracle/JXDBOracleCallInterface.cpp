/*
 * Turns SQL text into OCI calls on a connection's cursor, and OCI return codes into statuses.
 * executeSql, executeDML and executeQuery go through parse, then through execute where the
 * statement needs it, and wrap the status in a new result. The session's statements share that
 * cursor, so a parse discards what the previous statement left there, and binds belong between a
 * parse and its execute. Failed calls, apart from piecewise LONG reads, end in convertError, which
 * tells the end of the data from a server error.
 */
#include "JXDBOracleCallInterface.h"

#include <climits>
#include <new>
#include <typeinfo>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBDateTime.h"
#include "JXDBOracleResultImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBSqlSecret.h"
#include "JXDBTracer.h"
#include "JXMessage.h"
#include "ociapr.h"

namespace {

// Statements that a parse does not run and that are not queries: DML, PL/SQL blocks, transaction
// and session statements. DDL runs at the (immediate) parse; a query runs when it is read.
bool needsExecute(unsigned functionCode)
{
    switch (functionCode) {
    case OCI7_FT_INSERT:
    case OCI7_FT_UPDATE:
    case OCI7_FT_DELETE:
    case OCI7_FT_EXPLAIN:
    case OCI7_FT_SET_TRANSACTION:
    case OCI7_FT_PLSQL:
    case OCI7_FT_LOCK_TABLE:
    case OCI7_FT_ALTER_SESSION:
    case OCI7_FT_COMMIT:
    case OCI7_FT_ROLLBACK:
    case OCI7_FT_SAVEPOINT:
        return true;
    default:
        return false;
    }
}

const text* sqlText(const JXCString& sql)
{
    return reinterpret_cast<const text*>(sql.data());
}

// The session to run on, or null after recording NotConnected: the handle is unbound, the logon
// failed, or the connection was never opened or is closed.
JXDBOracleSystemHandle* openSession(const JXDBConnection& connection, JXDBStatus* status)
{
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    if (handle && handle->isOpen())
        return handle;
    status->setError(JXDBStatus::NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
    return nullptr;
}

JXDBResultImp* newResult(const JXDBConnection& connection, const JXDBStatus& status)
{
    return new JXDBOracleResultImp(connection, status);
}

}  // namespace

JXDBOracleSystemHandle* JXDBOracleCallInterface::session(const JXDBConnection& connection)
{
    // Asked several times for every row: the handle's exact type, which nothing derives from,
    // tells an Oracle session from any other library's.
    JXDBSystemHandle* handle = connection.systemHandle();
    // The null test comes first because typeid of a dereferenced null pointer throws. On the
    // object itself typeid gives the dynamic type, so the static_cast is reached only on an exact
    // match.
    return handle && typeid(*handle) == typeid(JXDBOracleSystemHandle) ? static_cast<JXDBOracleSystemHandle*>(handle)
                                                                        : nullptr;
}

void JXDBOracleCallInterface::execute(const JXDBConnection& connection, JXDBStatus* status)
{
    JXDBOracleSystemHandle* handle = openSession(connection, status);
    if (!handle)
        return;
    // Told before oexec runs, so the handle hears of the execution even when it then fails.
    handle->statementExecuted();
    JXDBOracleCallWrapper wrapper;
    if (oexec(handle->cda()) != 0)
        cdaError(handle->lda(), handle->cda(), handle->serverName(), status);
}

void JXDBOracleCallInterface::parse(int deferred, const JXCString& sql, const JXDBConnection& connection,
                                    JXDBStatus* status)
{
    JXDBOracleSystemHandle* handle = openSession(connection, status);
    if (!handle)
        return;
    // Traced before the parse, so a statement the server rejects still shows up in the trace.
    trace(sql, connection);
    cda_def* cda = handle->cda();
    {
        // Ends any query still pending on the shared cursor before new text goes onto it. The
        // return code is not looked at; oparse below reports its own.
        JXDBOracleCallWrapper wrapper;
        ocan(cda);
    }
    handle->statementParsed();
    JXDBOracleCallWrapper wrapper;
    // The length -1 makes OCI read the text up to its terminating NUL byte instead of taking a
    // count.
    if (oparse(cda, sqlText(sql), -1, deferred, 2) != 0)
        cdaError(handle->lda(), cda, handle->serverName(), status);
}

JXDBResultImp* JXDBOracleCallInterface::executeSql(const JXCString& sql, const JXDBConnection& connection,
                                                   JXDBStatus* status)
{
    // A statement never runs under an error recorded before it: the parse alone would run DDL.
    if (status->isValid()) {
        parse(0, sql, connection, status);
        // The function code is read after an immediate parse (deferred is 0), so it belongs to
        // this statement. session() cannot give null here: parse would have recorded NotConnected
        // and the status would be invalid.
        if (status->isValid() && needsExecute(session(connection)->cda()->ft))
            execute(connection, status);
    }
    return newResult(connection, *status);
}

JXDBResultImp* JXDBOracleCallInterface::executeDML(const JXCString& sql, const JXDBConnection& connection,
                                                   JXDBStatus* status)
{
    if (status->isValid()) {
        // A deferred parse travels to the server with the execute and spares a round trip, so a
        // syntax error may surface only from execute.
        parse(1, sql, connection, status);
        if (status->isValid())
            execute(connection, status);
    }
    return newResult(connection, *status);
}

JXDBResultImp* JXDBOracleCallInterface::executeQuery(const JXCString& sql, const JXDBConnection& connection,
                                                     JXDBStatus* status)
{
    // The query is left parsed but not run. Another statement parsed on the same connection before
    // the result is read would take its place on the cursor.
    if (status->isValid())
        parse(0, sql, connection, status);
    return newResult(connection, *status);
}

void JXDBOracleCallInterface::trace(const JXCString& sql, const JXDBConnection& connection)
{
    if (sql.isEmpty())
        return;
    JXDBTracer& tracer = connection.database().tracer();
    // Tested before the date is formatted and the text masked, so that work is done only when
    // tracing is on.
    if (!tracer.isOn(JXDBTracer::SqlTrace))
        return;
    tracer << JXDBDateTime().asString("m/d/Y H:M:S", JXZone::local(), JXLocale::global()) << " SQL> "
           << jxdbMaskSqlSecrets(sql) << "\n\n";
}

void JXDBOracleCallInterface::ldaError(cda_def* lda, const JXCString& serverName, JXDBStatus* status)
{
    convertError(lda, serverName, lda->rc, lda->ose, status);
}

void JXDBOracleCallInterface::cdaError(cda_def* lda, cda_def* cda, const JXCString& serverName, JXDBStatus* status)
{
    convertError(lda, serverName, cda->rc, cda->ose, status);
}

void JXDBOracleCallInterface::convertError(cda_def* lda, const JXCString& serverName, unsigned short returnCode,
                                           int osError, JXDBStatus* status)
{
    // No data is the ordinary end of a read, so it gets no message lookup on the server's error
    // texts.
    if (returnCode == OCI7_NO_DATA_FOUND) {
        status->changeError(JXDBStatus::EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), serverName, JXCString(),
                            returnCode, osError);
        return;
    }
    char buffer[1000];
    // oerhms takes a signed 16-bit code, so a return code above 32767 goes in as its negative
    // counterpart: 40000 is passed as -25536.
    sword length = oerhms(lda, static_cast<sb2>(returnCode), reinterpret_cast<text*>(buffer), sizeof buffer);
    // JXCString(buffer) reads up to a NUL; this one bounds it even when the message fills the
    // whole buffer.
    buffer[sizeof buffer - 1] = '\0';
    JXCString serverText = length != 0 ? JXCString(buffer) : JXCString("-no error message available-");
    status->setError(JXDBStatus::ServerError, 0, JXMessage(JXDB_SERVERERROR, serverText), serverName, JXCString(),
                     returnCode, osError);
}

void JXDBOracleCallInterface::bindString(const JXCString* value, int number, JXDBOracleSystemHandle* handle,
                                         JXDBStatus* status)
{
    // OCI takes the length as a signed int, so a longer value is refused before the cast could
    // change it. const is cast away because obndrn takes a plain pointer; for an input bind it
    // only reads the bytes.
    if (value->length() <= static_cast<size_t>(INT_MAX))
        bind(handle, number, reinterpret_cast<unsigned char*>(const_cast<char*>(value->data())),
             static_cast<int>(value->length()), SQLT_LNG, status);
    else
        status->changeError(JXDBStatus::NotSupported, 0,
                            JXMessage(JXDB_NOTSUPPORTED, "strings greater then 64K", "ORACLE"), 0, 0);
}

void JXDBOracleCallInterface::bindBlob(const JXDBBlob* value, int number, JXDBOracleSystemHandle* handle,
                                       JXDBStatus* status)
{
    if (value->length() <= static_cast<unsigned>(INT_MAX))
        bind(handle, number, const_cast<unsigned char*>(value->data()), static_cast<int>(value->length()), SQLT_LBI,
             status);
    else
        status->changeError(JXDBStatus::NotSupported, 0,
                            JXMessage(JXDB_NOTSUPPORTED, "blobs greater then 64K", "ORACLE"), 0, 0);
}

bool JXDBOracleCallInterface::readLongPieces(cda_def* cursor, int position, int oracleType, size_t offset,
                                             std::vector<unsigned char>& piece,
                                             const std::function<void(const unsigned char*, size_t)>& append)
{
    const sb4 pieceSize = 65535;
    // The buffer only grows, so a caller that keeps it across columns and rows pays for the
    // allocation once.
    if (piece.size() < static_cast<size_t>(pieceSize))
        piece.resize(pieceSize);
    for (;;) {
        ub4 length = 0;
        JXDBOracleCallWrapper wrapper;
        if (oflng(cursor, position, piece.data(), pieceSize, oracleType, &length, static_cast<sb4>(offset)) != 0)
            return false;
        // Only an empty piece ends the value; a short one does not. From offset 0, a value of
        // 100000 bytes arrives as 65535 bytes, then 34465, and the third call, at offset 100000,
        // gives length 0.
        if (length == 0)
            return true;
        // append must use the bytes before it returns, because the next pass overwrites them.
        append(piece.data(), length);
        offset += length;
    }
}

void JXDBOracleCallInterface::bind(JXDBOracleSystemHandle* handle, int number, unsigned char* data, int length,
                                   int externalType, JXDBStatus* status)
{
    JXDBOracleCallWrapper wrapper;
    // No indicator is passed, so a caller cannot flag the value as NULL through this bind.
    if (obndrn(handle->cda(), number, data, length, externalType, -1, nullptr, nullptr, -1, -1) != 0)
        cdaError(handle->lda(), handle->cda(), handle->serverName(), status);
}
