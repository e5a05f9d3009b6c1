#include "JXDBDeleter.h"

#include "JXDBDeleterImp.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"

JXDBDeleter::JXDBDeleter() : JXDBDeleter(jxdbUnboundStatus("JXDBDeleter")) {}

JXDBDeleter::JXDBDeleter(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBDeleter::JXDBDeleter(JXDBDeleterImp* imp) : JXDBHandle(imp, jxdbUnboundStatus("JXDBDeleter")), imp_(imp) {}

bool JXDBDeleter::isValid() const { return imp_ && imp_->isValid(); }
JXDBStatus JXDBDeleter::status() const { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); }
JXDBTable JXDBDeleter::table() const { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); }

const JXDBDeleter& JXDBDeleter::where(const JXDBCriterion& criterion) const
{
    if (imp_)
        imp_->where(criterion);
    return *this;
}

JXCString JXDBDeleter::asString() const { return imp_ ? imp_->asString() : JXCString(); }

JXDBResult JXDBDeleter::execute(const JXDBConnection& connection) const
{
    return imp_ ? imp_->execute(connection) : JXDBResult(unboundStatus());
}
