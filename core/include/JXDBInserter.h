#ifndef JXDBINSERTER_H
#define JXDBINSERTER_H

#include "JXCString.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBInserterImp;
class JXDBResult;
class JXDBTable;
class JXDBValue;

// Handle of an INSERT under construction: values given in column order (or placed with position),
// or a selector whose rows are inserted. Made by JXDBTable::inserter.
class JXDBInserter : public JXDBHandle {
public:
    JXDBInserter();
    explicit JXDBInserter(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBInserter(JXDBInserterImp* imp);

    JXDBInserterImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXDBTable table() const;

    // Give the value of the current column; the position then moves to the next column.
    const JXDBInserter& operator<<(const JXDBValue& value) const;
    void addValue(const JXDBValue& value) const;
    // Make the column `name` the current one; its index, or -1 (position unchanged) when the
    // inserter knows no such column.
    int position(const JXCString& name) const;
    void clearValues() const;
    // The statement (empty when a value has no literal; the status then says why).
    JXCString asString() const;
    // Runs it on `connection` (the library's execute).
    JXDBResult execute(const JXDBConnection& connection) const;

private:
    JXDBInserterImp* imp_;
};

#endif
