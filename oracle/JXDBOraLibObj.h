// The Oracle library's library object and entry point.
#ifndef JXDB_ORA_LIB_OBJ_H
#define JXDB_ORA_LIB_OBJ_H

#include "JXCString.h"
#include "JXDBManager.h"

class JXDBDatabaseImp;

// Lives while the library is loaded, as the exported object TheOraLibObj.
class JXDBOraLibObj : public JXDBManager {
public:
    JXDBOraLibObj() = default;
    ~JXDBOraLibObj() override;
    // Exported; does nothing.
    static void JXDBOraLibObjInit();
};

extern JXDBOraLibObj TheOraLibObj;

extern "C" {
// The entry the core calls by name: a new JXDBOracleDatabaseImp of the four names, owned by the
// caller; null only when memory cannot be had.
JXDBDatabaseImp* newDatabaseImp(const JXCString& serverName, const JXCString& userName, const JXCString& passWord,
                                const JXCString& dbName);
}

#endif
