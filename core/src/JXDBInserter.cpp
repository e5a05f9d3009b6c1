#include "JXDBInserter.h"

#include "JXDBInserterImp.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"

JXDBInserter::JXDBInserter() : JXDBInserter(jxdbUnboundStatus("JXDBInserter")) {}

JXDBInserter::JXDBInserter(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBInserter::JXDBInserter(JXDBInserterImp* imp) : JXDBHandle(imp, jxdbUnboundStatus("JXDBInserter")), imp_(imp) {}

bool JXDBInserter::isValid() const { return imp_ && imp_->status().isValid(); }
JXDBStatus JXDBInserter::status() const { return imp_ ? imp_->status() : unboundStatus(); }
JXDBTable JXDBInserter::table() const { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); }

const JXDBInserter& JXDBInserter::operator<<(const JXDBValue& value) const
{
    addValue(value);
    return *this;
}

void JXDBInserter::addValue(const JXDBValue& value) const
{
    if (imp_)
        imp_->addValue(value);
}

int JXDBInserter::position(const JXCString& name) const { return imp_ ? imp_->position(name) : -1; }

void JXDBInserter::clearValues() const
{
    if (imp_)
        imp_->clearValues();
}

JXCString JXDBInserter::asString() const { return imp_ ? imp_->asString() : JXCString(); }

JXDBResult JXDBInserter::execute(const JXDBConnection& connection) const
{
    return imp_ ? imp_->execute(connection) : JXDBResult(unboundStatus());
}
