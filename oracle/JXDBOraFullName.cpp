/*
 * Splits a dotted Oracle name into owner and object, or takes the two parts as given; an empty
 * name leaves both parts empty.
 */
#include "JXDBOraFullName.h"

#include "JXCTokenizer.h"

JXDBOraFullName::JXDBOraFullName(const JXCString& fullName)
{
    JXCTokenizer next(fullName);
    JXCString first = next(".");
    if (first.isEmpty())
        return;
    JXCString second = next(".");
    // A lone token is the object, not the owner: "EMP" gives object EMP and an empty owner.
    if (second.isEmpty()) {
        objectName_ = first;
        return;
    }
    ownerName_ = first;
    objectName_ = second;
}

JXDBOraFullName::JXDBOraFullName(const JXCString& objectName, const JXCString& ownerName)
    : ownerName_(ownerName), objectName_(objectName)
{
}

JXDBOraFullName::JXDBOraFullName(const JXDBOraFullName& other) = default;

JXDBOraFullName JXDBOraFullName::operator=(const JXDBOraFullName& other)
{
    ownerName_ = other.ownerName_;
    objectName_ = other.objectName_;
    return *this;
}

JXDBOraFullName::~JXDBOraFullName() = default;
