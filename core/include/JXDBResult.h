#ifndef JXDBRESULT_H
#define JXDBRESULT_H

#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBResultImp;
class JXDBTable;

// Handle of the outcome of one statement: its status, its row count and its result tables, which
// the library hands out one after another. Unbound handles answer with the status given.
class JXDBResult : public JXDBHandle {
public:
    JXDBResult();
    explicit JXDBResult(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBResult(JXDBResultImp* imp);

    JXDBResultImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXDBConnection connection() const;
    // The next result table (the library's tableImp); when the library has none, an unbound table
    // carrying the result's status.
    JXDBTable table() const;
    // Rows the statement processed, -1 when unknown or failed.
    long rowCount() const;

private:
    JXDBResultImp* imp_;
};

#endif
