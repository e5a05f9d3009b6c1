// The Oracle library's one path from SQL to OCI and from OCI return codes to statuses.
#ifndef JXDB_ORACLE_CALL_INTERFACE_H
#define JXDB_ORACLE_CALL_INTERFACE_H

#include <functional>
#include <vector>

#include "JXCString.h"
#include "JXDBBlob.h"
#include "JXDBStatus.h"
#include "ocidfn.h"

class JXDBConnection;
class JXDBOracleSystemHandle;
class JXDBResultImp;

// Brackets one OCI call of the call layer; it has no effect of its own.
class JXDBOracleCallWrapper {
public:
    JXDBOracleCallWrapper() {}
    ~JXDBOracleCallWrapper() {}
    JXDBOracleCallWrapper(const JXDBOracleCallWrapper&) = delete;
    JXDBOracleCallWrapper& operator=(const JXDBOracleCallWrapper&) = delete;
};

// Stateless: every operation is class-wide. Statements run on the connection cursor of the
// connection's system handle; errors are looked up on its logon area and reported with its server
// name. Errors are written into the status passed in.
class JXDBOracleCallInterface {
public:
    // Each returns a new JXDBOracleResultImp (owned by the caller) carrying a copy of `status` as
    // it stands after the work. Nothing is traced or parsed when `status` is already invalid, or
    // when the connection has no session (an unbound handle): the result then carries that status,
    // or NotConnected.
    //
    // executeSql parses at once (so DDL runs at the parse) and executes every statement that is
    // neither a query nor DDL, PL/SQL blocks included; a query is executed by whoever reads it.
    static JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection, JXDBStatus* status);
    // Deferred parse, then execute.
    static JXDBResultImp* executeDML(const JXCString& sql, const JXDBConnection& connection, JXDBStatus* status);
    // Immediate parse only; the result's reader executes and fetches.
    static JXDBResultImp* executeQuery(const JXCString& sql, const JXDBConnection& connection, JXDBStatus* status);

    // Executes the statement last parsed on the connection cursor (binds read now); a failure goes
    // to cdaError. Nothing but NotConnected when the connection has no session.
    static void execute(const JXDBConnection& connection, JXDBStatus* status);

    // Traces, cancels the connection cursor and parses `sql` on it (deferred or not); a failure goes
    // to cdaError. Does nothing but record NotConnected when the connection has no session.
    static void parse(int deferred, const JXCString& sql, const JXDBConnection& connection, JXDBStatus* status);
    // With SQL tracing on in the tracer of the connection's database, writes the local date and
    // time ("m/d/Y H:M:S"), " SQL> ", the statement with its passwords masked, and two line
    // feeds. Nothing for empty SQL.
    static void trace(const JXCString& sql, const JXDBConnection& connection);

    // The error of the last call on the logon area, or on the cursor (message looked up on the
    // logon area), as convertError records it.
    static void ldaError(cda_def* lda, const JXCString& serverName, JXDBStatus* status);
    static void cdaError(cda_def* lda, cda_def* cda, const JXCString& serverName, JXDBStatus* status);
    // 1403 becomes EndOfFetch (changeError); any other code ServerError (setError) with the
    // Oracle message, or "-no error message available-". vendorMessage1 is the server name,
    // vendorMessage2 empty, vendorError1 the return code and vendorError2 the OS error.
    static void convertError(cda_def* lda, const JXCString& serverName, unsigned short returnCode, int osError,
                             JXDBStatus* status);

    // Binds a string as LONG, or a blob as LONG RAW, to placeholder ":number" of the statement
    // parsed on the connection cursor; the bytes are read at execution, so they must stay put.
    static void bindString(const JXCString* value, int number, JXDBOracleSystemHandle* handle, JXDBStatus* status);
    static void bindBlob(const JXDBBlob* value, int number, JXDBOracleSystemHandle* handle, JXDBStatus* status);
    static void bind(JXDBOracleSystemHandle* handle, int number, unsigned char* data, int length, int externalType,
                     JXDBStatus* status);

    // Reads the LONG or LONG RAW value of select-list item `position` (from 1, of Oracle type
    // `oracleType`) of the row last fetched on `cursor` from byte `offset` on, piece by piece
    // through `piece` (sized here), handing each piece to `append`, until the value ends. False
    // when a piece could not be read (the cursor's rc says why).
    static bool readLongPieces(cda_def* cursor, int position, int oracleType, size_t offset,
                               std::vector<unsigned char>& piece,
                               const std::function<void(const unsigned char*, size_t)>& append);

    // The session of a connection, or null when the handle is unbound or has no Oracle session.
    static JXDBOracleSystemHandle* session(const JXDBConnection& connection);
};

#endif
