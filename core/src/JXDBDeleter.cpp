/*
 * Gives callers a handle on a delete statement: set a criterion, then read the text or execute it.
 * Each call goes to the shared JXDBDeleterImp, and an unbound handle answers with its unbound
 * status or an empty string.
 */
#include "JXDBDeleter.h"

#include "JXDBAllocation.h"
#include "JXDBDeleterImp.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"

JXDBDeleter::JXDBDeleter() : JXDBDeleter(jxdbUnboundStatus("JXDBDeleter")) {}

JXDBDeleter::JXDBDeleter(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBDeleter::JXDBDeleter(JXDBDeleterImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBDeleter"); }), imp_(imp)
{
}

bool JXDBDeleter::isValid() const { return imp_ && imp_->isValid(); }

JXDBStatus JXDBDeleter::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); });
}

JXDBTable JXDBDeleter::table() const
{
    return jxdbAllocating("table", imp_, [&] { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); });
}

const JXDBDeleter& JXDBDeleter::where(const JXDBCriterion& criterion) const
{
    // On an unbound handle the criterion is dropped without a report here; execute later returns
    // the unbound status.
    if (imp_)
        jxdbAllocating("where", imp_, [&] { imp_->where(criterion); });
    // Returns the same handle so that where and execute can be chained.
    return *this;
}

JXCString JXDBDeleter::asString() const
{
    return jxdbAllocating("asString", imp_, [&] { return imp_ ? imp_->asString() : JXCString(); });
}

JXDBResult JXDBDeleter::execute(const JXDBConnection& connection) const
{
    return jxdbAllocating("execute", imp_,
                          [&] { return imp_ ? imp_->execute(connection) : JXDBResult(unboundStatus()); });
}
