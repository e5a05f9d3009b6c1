#include <new>

#include "JXDBOraLibObj.h"
#include "JXDBOracleDatabaseImp.h"

extern "C" JXDBDatabaseImp* newDatabaseImp(const JXCString& serverName, const JXCString& userName,
                                           const JXCString& passWord, const JXCString& dbName)
{
    return new (std::nothrow) JXDBOracleDatabaseImp(serverName, userName, passWord, dbName);
}
