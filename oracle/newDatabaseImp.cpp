#include <new>

#include "JXDBOraLibObj.h"
#include "JXDBOracleDatabaseImp.h"

// Null only when the database object cannot be allocated; the core reads that as NoMem.
extern "C" JXDBDatabaseImp* newDatabaseImp(const JXCString& serverName, const JXCString& userName,
                                           const JXCString& passWord, const JXCString& dbName)
{
    try {
        return new JXDBOracleDatabaseImp(serverName, userName, passWord, dbName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
