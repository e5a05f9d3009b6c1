/*
 * Represents a table stored in a database and reads it by running a select of all its rows. The
 * existence and view flags start at 0, and this class only reports them.
 */
#include "JXDBDatabaseTableImp.h"

#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBTable.h"

JXDBDatabaseTableImp::JXDBDatabaseTableImp(const JXDBDatabase& database, const JXCString& name,
                                           const JXDBStatus& status)
    : JXDBTableImp(database, name, status), exists_(0), isView_(0)
{
}

JXDBDatabaseTableImp::~JXDBDatabaseTableImp() = default;

int JXDBDatabaseTableImp::exists(const JXDBConnection&, int)
{
    return exists_;
}

int JXDBDatabaseTableImp::isView(const JXDBConnection& connection)
{
    // Runs before isView_ is read, so an exists that looks the table up can set the flag first.
    exists(connection, 0);
    return isView_;
}

// Passes through four stages: connection, SQL text, execution and result table. The first one that
// fails supplies the status of the returned reader, so the caller sees the original cause.
JXDBReader JXDBDatabaseTableImp::reader(const JXDBTable&, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBReader(connection.status());
    JXDBStatus written;
    JXCString sql = selectAllSql(written);
    if (!written.isValid())
        return JXDBReader(written);
    JXDBResult result = database().executeSql(sql, connection);
    if (!result.isValid())
        return JXDBReader(result.status());
    JXDBTable rows = result.table();
    return rows.isBound() ? rows.reader(connection) : JXDBReader(rows.status());
}
