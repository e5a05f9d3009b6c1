// The library's one exported plain function, through which the core obtains its database object.
#include <new>

#include "JXMessage.h"
#include "JXDBSybCtLibDatabaseImp.h"

// A connect string is not supported: the object returned only carries that status. Null only when
// the database object cannot be allocated; the core reads that as NoMem.
extern "C" __attribute__((visibility("default"))) JXDBDatabaseImp* newDatabaseImp(
    const JXCString& serverName, const JXCString& userName, const JXCString& passWord, const JXCString& dbName,
    void* /* never read */, const JXCString& connectString)
{
    try {
        if (connectString.length() == 0)
            return new JXDBSybCtLibDatabaseImp(serverName, userName, passWord, dbName);
        JXDBStatus status(JXMessage(JXDB_NOTSUPPORTED, "Connect via connect string", "Sybase"),
                          JXDBStatus::NotSupported);
        return new JXDBSybCtLibDatabaseImp(status);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
