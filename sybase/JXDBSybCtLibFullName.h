// A qualified Sybase object name taken apart: [db.][owner.]object[;revision].
#ifndef JXDB_SYBCTLIB_FULL_NAME_H
#define JXDB_SYBCTLIB_FULL_NAME_H

#include "JXCString.h"

// The name is split into tokens at '.' and ';' (runs of them give no empty token, so "d..t" is
// "d" and "t"); at most four tokens are taken. When the name holds a ';', the last token taken is
// the revision. Of the rest: one token is the object; two are owner and object, or database and
// object when the name holds ".."; three or four are database, owner and object (a fourth is
// dropped). Fields the name does not give are empty: "t;" gives the revision "t" and no object.
class JXDBSybCtLibFullName {
public:
    explicit JXDBSybCtLibFullName(const JXCString& name);

    JXCString dbName() const { return dbName_; }
    JXCString ownerName() const { return ownerName_; }
    JXCString objectName() const { return objectName_; }
    JXCString revision() const { return revision_; }

private:
    JXCString dbName_;
    JXCString ownerName_;
    JXCString objectName_;
    JXCString revision_;
};

#endif
