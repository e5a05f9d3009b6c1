#include "JXDBOracleDeleterImp.h"

#include "JXDBOracleCallInterface.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"

JXDBOracleDeleterImp::JXDBOracleDeleterImp(const JXDBTable& table) : JXDBDeleterImp(table) {}

JXDBOracleDeleterImp::JXDBOracleDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : JXDBDeleterImp(table, criterion)
{
}

JXDBOracleDeleterImp::~JXDBOracleDeleterImp() = default;

JXDBResult JXDBOracleDeleterImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXCString sql = asString();
    // Taken after writing the text: a name or value that cannot be written is recorded there, and
    // then nothing is sent.
    JXDBStatus status = *this;
    return JXDBResult(JXDBOracleCallInterface::executeDML(sql, connection, &status));
}
