/*
 * Forwards each call to an implementation whose lifetime the base handle keeps by counting
 * references, so handles on one implementation share its values and its position. Values go in
 * first, by << or addValue; asString or execute then turns them into a statement. With no
 * implementation, changes do nothing and questions are answered with the unbound status, an empty
 * string or -1.
 */
#include "JXDBInserter.h"

#include "JXDBAllocation.h"
#include "JXDBInserterImp.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"

JXDBInserter::JXDBInserter() : JXDBInserter(jxdbUnboundStatus("JXDBInserter")) {}

JXDBInserter::JXDBInserter(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBInserter::JXDBInserter(JXDBInserterImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBInserter"); }), imp_(imp)
{
}

bool JXDBInserter::isValid() const
{
    // Here and in status() the wrapper gets null where the other wrapped calls pass imp_.
    return jxdbAllocating("isValid", nullptr, [&] { return imp_ && imp_->status().isValid(); });
}

JXDBStatus JXDBInserter::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? imp_->status() : unboundStatus(); });
}

JXDBTable JXDBInserter::table() const
{
    return jxdbAllocating("table", imp_, [&] { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); });
}

const JXDBInserter& JXDBInserter::operator<<(const JXDBValue& value) const
{
    addValue(value);
    return *this;
}

void JXDBInserter::addValue(const JXDBValue& value) const
{
    if (imp_)
        jxdbAllocating("addValue", imp_, [&] { imp_->addValue(value); });
}

// A name that is found also becomes the place where the next addValue writes. The answer -1 leaves
// that place as it was.
int JXDBInserter::position(const JXCString& name) const
{
    return jxdbAllocating("position", imp_, [&] { return imp_ ? imp_->position(name) : -1; });
}

void JXDBInserter::clearValues() const
{
    if (imp_)
        imp_->clearValues();
}

JXCString JXDBInserter::asString() const
{
    return jxdbAllocating("asString", imp_, [&] { return imp_ ? imp_->asString() : JXCString(); });
}

JXDBResult JXDBInserter::execute(const JXDBConnection& connection) const
{
    return jxdbAllocating("execute", imp_,
                          [&] { return imp_ ? imp_->execute(connection) : JXDBResult(unboundStatus()); });
}
