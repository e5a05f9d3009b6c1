#include "JXDBLoader.h"

#include <dlfcn.h>

#include "JXDBAllocation.h"
#include "JXDBDatabaseImp.h"
#include "JXMessage.h"

JXDBDatabase JXDBLoader::openDatabase(const JXCString& libraryPath, EntryForm form, const JXCString& serverName,
                                      const JXCString& userName, const JXCString& passWord, const JXCString& dbName,
                                      const JXCString& connectString)
{
    // The library is never closed: objects it made may outlive every handle given out here.
    void* library = dlopen(libraryPath.data(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        JXDBStatus status;
        status.changeError(JXDBStatus::NotFound, 0, JXMessage(JXDB_NOTFOUND, libraryPath), reason ? reason : "",
                           JXCString(), 0, 0);
        return JXDBDatabase(status);
    }
    dlerror();
    void* entry = dlsym(library, "newDatabaseImp");
    if (!entry)
        return JXDBDatabase(JXDBStatus(JXMessage(JXDB_MISSING, "newDatabaseImp", libraryPath), JXDBStatus::Missing));

    // An entry gives null only when it could not allocate its database object; one that lets
    // std::bad_alloc out is answered the same way.
    return jxdbAllocating("newDatabaseImp", nullptr, [&] {
        JXDBDatabaseImp* database = nullptr;
        if (form == NamesEntry)
            database = reinterpret_cast<JXDBNewDatabaseImpNames*>(entry)(serverName, userName, passWord, dbName);
        else
            database = reinterpret_cast<JXDBNewDatabaseImpConnect*>(entry)(serverName, userName, passWord, dbName,
                                                                            nullptr, connectString);
        if (!database)
            return JXDBDatabase(
                JXDBStatus(JXMessage(JXDB_NOMEM, "newDatabaseImp", libraryPath), JXDBStatus::NoMem, 1));
        return JXDBDatabase(database);
    });
}
