#ifndef JXDBUPDATERIMP_H
#define JXDBUPDATERIMP_H

#include "JXCString.h"
#include "JXDBAssignment.h"
#include "JXDBExpr.h"
#include "JXDBRefCounted.h"
#include "JXDBStatus.h"
#include "JXDBTable.h"
#include "JXOrdered.h"

class JXDBResult;

// Base of an access library's updater: assignments (JXDBAssignment, owned) and a criterion.
//
//   Update Space table Space Set Space col Space Assign Space value {Comma col ...} [Space Where Space crit]
//
// A value assignment is written as the value's literal, an expression assignment as its text; the
// criterion's columns are qualified.
//
// Virtual operations in slot order (after the status's): asString, table, where, execute,
// appendAssignment, clearAssignments.
class JXDBUpdaterImp : public JXDBStatus, public JXDBRefCounted {
public:
    explicit JXDBUpdaterImp(const JXDBTable& table);
    JXDBUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBUpdaterImp() override;

    // The statement of every assignment; empty when a value has no literal (status TypeConversion).
    virtual JXCString asString() const;
    virtual JXDBTable table() const;
    // Replaces the criterion.
    virtual void where(const JXDBCriterion& criterion);
    // Default: asString run through the database's executeSql (nothing is sent when it could not be
    // written); the assignments stay for a further execution.
    virtual JXDBResult execute(const JXDBConnection& connection);
    // Takes ownership of `assignment`.
    virtual void appendAssignment(JXDBAssignment* assignment);
    virtual void clearAssignments();

    // The statement of the assignments in `assignments` (JXDBAssignment elements, not taken over)
    // with this updater's table and criterion.
    JXCString asString(const JXOrdered& assignments) const;
    const JXOrdered& assignments() const noexcept { return assignments_; }
    const JXDBCriterion& criterion() const noexcept { return criterion_; }
    JXDBStatus status() const { return *this; }

private:
    JXDBTable table_;
    JXDBCriterion criterion_;
    JXOrdered assignments_;
};

#endif
