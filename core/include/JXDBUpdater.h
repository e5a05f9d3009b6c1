#ifndef JXDBUPDATER_H
#define JXDBUPDATER_H

#include "JXCString.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBAssignment;
class JXDBConnection;
class JXDBCriterion;
class JXDBResult;
class JXDBTable;
class JXDBUpdaterImp;

// Handle of an UPDATE under construction: assignments (column.assign(value or expression)) and a
// criterion. Made by JXDBTable::updater.
class JXDBUpdater : public JXDBHandle {
public:
    JXDBUpdater();
    explicit JXDBUpdater(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBUpdater(JXDBUpdaterImp* imp);

    JXDBUpdaterImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXDBTable table() const;

    // Add a copy of `assignment`.
    const JXDBUpdater& set(const JXDBAssignment& assignment) const;
    const JXDBUpdater& operator<<(const JXDBAssignment& assignment) const { return set(assignment); }
    void clearAssignments() const;
    // Set the criterion (replacing the one before).
    const JXDBUpdater& where(const JXDBCriterion& criterion) const;
    JXCString asString() const;
    JXDBResult execute(const JXDBConnection& connection) const;

private:
    JXDBUpdaterImp* imp_;
};

#endif
