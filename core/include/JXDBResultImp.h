#ifndef JXDBRESULTIMP_H
#define JXDBRESULTIMP_H

#include "JXDBConnection.h"
#include "JXDBRefCounted.h"
#include "JXDBStatus.h"

class JXDBTableImp;

// Base of an access library's result: the outcome of one statement, which keeps its connection
// alive. The base is complete on its own: a result that only carries a status (no tables, row
// count -1).
//
// Virtual operations in slot order (after the status's): connection, tableImp, status, rowCount.
class JXDBResultImp : public JXDBStatus, public JXDBRefCounted {
public:
    JXDBResultImp(const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBResultImp() override;

    virtual JXDBConnection connection() const;
    // The next result table (owned by the caller); default null: none.
    virtual JXDBTableImp* tableImp();
    // A copy of the result's status.
    virtual JXDBStatus status() const;
    // Default -1: unknown.
    virtual long rowCount();

private:
    JXDBConnection connection_;
};

#endif
