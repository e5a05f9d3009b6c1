#ifndef JXDBDELETER_H
#define JXDBDELETER_H

#include "JXCString.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBCriterion;
class JXDBDeleterImp;
class JXDBResult;
class JXDBTable;

// Handle of a DELETE under construction. Made by JXDBTable::deleter.
class JXDBDeleter : public JXDBHandle {
public:
    JXDBDeleter();
    explicit JXDBDeleter(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBDeleter(JXDBDeleterImp* imp);

    JXDBDeleterImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXDBTable table() const;

    // Set the criterion (replacing the one before); without one every row goes.
    const JXDBDeleter& where(const JXDBCriterion& criterion) const;
    JXCString asString() const;
    JXDBResult execute(const JXDBConnection& connection) const;

private:
    JXDBDeleterImp* imp_;
};

#endif
