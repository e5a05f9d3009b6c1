// An Oracle object name split into its owner and object parts.
#ifndef JXDB_ORA_FULL_NAME_H
#define JXDB_ORA_FULL_NAME_H

#include "JXCString.h"

// "OWNER.OBJECT" as two parts; a name without a dot is an object of no owner. Parts after the
// second are ignored ("a.b.c" is owner a, object b). The parts keep their letter case.
class JXDBOraFullName {
public:
    explicit JXDBOraFullName(const JXCString& fullName);
    JXDBOraFullName(const JXCString& objectName, const JXCString& ownerName);
    JXDBOraFullName(const JXDBOraFullName& other);
    // Copies both parts; gives a copy of the result.
    JXDBOraFullName operator=(const JXDBOraFullName& other);
    ~JXDBOraFullName();

    JXCString ownerName() const { return ownerName_; }
    JXCString objectName() const { return objectName_; }

private:
    JXCString ownerName_;
    JXCString objectName_;
};

#endif
