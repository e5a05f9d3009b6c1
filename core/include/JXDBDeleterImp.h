#ifndef JXDBDELETERIMP_H
#define JXDBDELETERIMP_H

#include "JXCString.h"
#include "JXDBExpr.h"
#include "JXDBRefCounted.h"
#include "JXDBStatus.h"
#include "JXDBTable.h"

class JXDBResult;

// Base of an access library's deleter:
//
//   Delete Space From Space table [Space Where Space crit]
//
// Virtual operations in slot order (after the status's): asString, table, where, execute.
class JXDBDeleterImp : public JXDBStatus, public JXDBRefCounted {
public:
    explicit JXDBDeleterImp(const JXDBTable& table);
    JXDBDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBDeleterImp() override;

    // Empty when a value has no literal (status TypeConversion).
    virtual JXCString asString() const;
    virtual JXDBTable table() const;
    virtual void where(const JXDBCriterion& criterion);
    // Default: asString run through the database's executeSql (nothing is sent when it could not be
    // written).
    virtual JXDBResult execute(const JXDBConnection& connection);

    const JXDBCriterion& criterion() const noexcept { return criterion_; }
    JXDBStatus status() const { return *this; }

private:
    JXDBTable table_;
    JXDBCriterion criterion_;
};

#endif
