/*
 * Creates the connection, table, selector, cursor and stored-procedure objects for one Oracle
 * database and hands SQL text to the OCI call layer. Each factory makes a single allocation and
 * keeps no pointer to the result. Tables and cursors receive this object as their starting status,
 * whereas a stored procedure receives the status its caller passes in. The DDL methods also reach
 * the server through executeSql, so a change there affects them as well.
 */
#include "JXDBOracleDatabaseImp.h"

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleConnectionImp.h"
#include "JXDBOracleCursorImp.h"
#include "JXDBOracleDatabaseTableImp.h"
#include "JXDBOraclePhraseBook.h"
#include "JXDBOracleSelectorImp.h"
#include "JXDBOracleStoredProcImp.h"

const char* const JXDBOracleDatabaseImp::version_ = "Tabrion:1.1.0:Production:Oracle7 OCI Access Library";

JXDBOracleDatabaseImp::JXDBOracleDatabaseImp(const JXCString& serverName, const JXCString& userName,
                                             const JXCString& passWord, const JXCString& dbName)
    : JXDBDatabaseImp("ORACLE", serverName, userName, passWord, dbName, JXDBStatus(JXDBStatus::Ok), 1)
{
    caseCompare(JXCString::IgnoreCase);
}

JXDBOracleDatabaseImp::~JXDBOracleDatabaseImp() = default;

const JXDBPhraseBook& JXDBOracleDatabaseImp::phraseBook() const
{
    return JXDBOraclePhraseBook;
}

JXCString JXDBOracleDatabaseImp::version() const
{
    return version_;
}

// The factories allocate with plain new: a failed allocation is std::bad_alloc, which the core
// turns into NoMem. Null means an object this library does not build yet (NotSupported).
JXDBConnectionImp* JXDBOracleDatabaseImp::connectionImp(JXDBDatabaseImp* database)
{
    // The core passes this object; a connection is never built on no database.
    return new JXDBOracleConnectionImp(database ? database : this);
}

JXDBTableImp* JXDBOracleDatabaseImp::tableImp(const JXDBDatabase& database, const JXCString& name)
{
    return new JXDBOracleDatabaseTableImp(database, name, *this);
}

JXDBSelectorImp* JXDBOracleDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    return new JXDBOracleSelectorImp(database, criterion);
}

// Supplies an empty column list, so both overloads build the same cursor class through one
// constructor.
JXDBCursorImp* JXDBOracleDatabaseImp::cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                                const JXCString& sql, const JXDBConnection& connection)
{
    return new JXDBOracleCursorImp(type, access, sql, JXDBSchema(), connection, *this);
}

JXDBCursorImp* JXDBOracleDatabaseImp::cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                                const JXCString& sql, const JXDBSchema& columns,
                                                const JXDBConnection& connection)
{
    return new JXDBOracleCursorImp(type, access, sql, columns, connection, *this);
}

// Passes on the given status and not this object's own, so the caller decides what state the
// procedure starts in.
JXDBStoredProcImp* JXDBOracleDatabaseImp::storedProcImp(const JXDBDatabase& database, const JXCString& name,
                                                        const JXDBStatus& status, const JXDBConnection& connection)
{
    return new JXDBOracleStoredProcImp(database, name, status, connection);
}

JXDBResultImp* JXDBOracleDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    // Copies just the status part of this object. The call layer gets a pointer to the copy, so
    // whatever it writes there ends with this call.
    JXDBStatus status = *this;
    return JXDBOracleCallInterface::executeSql(sql, connection, &status);
}
