#include "JXDBOracleDatabaseImp.h"

#include "JXDBDatabaseTableImp.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleConnectionImp.h"
#include "JXDBOraclePhraseBook.h"
#include "JXDBOracleSelectorImp.h"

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
    // The core's plain database table: names a table for selectors; no catalog look-up yet.
    return new JXDBDatabaseTableImp(database, name, *this);
}

JXDBSelectorImp* JXDBOracleDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    return new JXDBOracleSelectorImp(database, criterion);
}

// Cursors and stored procedures are not built yet.
JXDBCursorImp* JXDBOracleDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                                const JXDBConnection&)
{
    return nullptr;
}

JXDBCursorImp* JXDBOracleDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                                const JXDBSchema&, const JXDBConnection&)
{
    return nullptr;
}

JXDBStoredProcImp* JXDBOracleDatabaseImp::storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                                        const JXDBConnection&)
{
    return nullptr;
}

JXDBResultImp* JXDBOracleDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    JXDBStatus status = *this;
    return JXDBOracleCallInterface::executeSql(sql, connection, &status);
}
