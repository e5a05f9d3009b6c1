/*
 * Lets callers compose an UPDATE by chained set() and where() calls and then run it, passing each
 * step to the implementation in imp_. Without one, set, where and clearAssignments do nothing, and
 * execute returns a result carrying the unbound status.
 */
#include "JXDBUpdater.h"

#include "JXDBAllocation.h"
#include "JXDBAssignment.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"
#include "JXDBUpdaterImp.h"

JXDBUpdater::JXDBUpdater() : JXDBUpdater(jxdbUnboundStatus("JXDBUpdater")) {}

JXDBUpdater::JXDBUpdater(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBUpdater::JXDBUpdater(JXDBUpdaterImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBUpdater"); }), imp_(imp)
{
}

bool JXDBUpdater::isValid() const { return imp_ && imp_->isValid(); }

JXDBStatus JXDBUpdater::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); });
}

JXDBTable JXDBUpdater::table() const
{
    return jxdbAllocating("table", imp_, [&] { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); });
}

const JXDBUpdater& JXDBUpdater::set(const JXDBAssignment& assignment) const
{
    // The assignment is copied to the heap because appendAssignment takes ownership of its
    // argument.
    if (imp_)
        jxdbAllocating("set", imp_, [&] { imp_->appendAssignment(new JXDBAssignment(assignment)); });
    return *this;
}

void JXDBUpdater::clearAssignments() const
{
    if (imp_)
        imp_->clearAssignments();
}

const JXDBUpdater& JXDBUpdater::where(const JXDBCriterion& criterion) const
{
    // A later call replaces the earlier criterion; the two are not joined.
    if (imp_)
        jxdbAllocating("where", imp_, [&] { imp_->where(criterion); });
    return *this;
}

JXCString JXDBUpdater::asString() const
{
    return jxdbAllocating("asString", imp_, [&] { return imp_ ? imp_->asString() : JXCString(); });
}

JXDBResult JXDBUpdater::execute(const JXDBConnection& connection) const
{
    return jxdbAllocating("execute", imp_,
                          [&] { return imp_ ? imp_->execute(connection) : JXDBResult(unboundStatus()); });
}
