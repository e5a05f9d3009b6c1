/*
 * A cursor handle that passes its calls on to an implementation, or answers with its unbound
 * status or an empty result when it has none. The work runs inside jxdbAllocating, so a failed
 * allocation becomes NoMem. Row changes that name a table check the name before the implementation
 * sees it.
 */
#include "JXDBCursor.h"

#include "JXDBAllocation.h"
#include "JXDBCursorImp.h"
#include "JXDBSchema.h"
#include "JXDBSqlName.h"
#include "JXDBUnbound.h"

JXDBCursor::JXDBCursor() : JXDBCursor(jxdbUnboundStatus("JXDBCursor")) {}

JXDBCursor::JXDBCursor(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

// The lambda supplies the class name, as JXDBHandle takes something it can call without arguments.
JXDBCursor::JXDBCursor(JXDBCursorImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBCursor"); }), imp_(imp)
{
}

bool JXDBCursor::isValid() const { return imp_ && imp_->isValid(); }

JXDBStatus JXDBCursor::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); });
}

// Does nothing on an unbound cursor. As there is no result, a failed allocation shows only in
// status().
void JXDBCursor::bind(JXDBValue::ValueType type, void* address) const
{
    if (imp_)
        jxdbAllocating("bind", imp_, [&] { imp_->appendValue(type, address); });
}

JXDBStatus JXDBCursor::fetchRow(CursorPosition position, int offset) const
{
    return jxdbAllocating("fetchRow", imp_,
                          [&] { return imp_ ? imp_->fetchRow(position, offset) : unboundStatus(); });
}

// The library writes `tableName` into its positioned statement: it is checked first.
JXDBStatus JXDBCursor::updateRow(const JXCString& tableName) const
{
    return jxdbAllocating("updateRow", imp_, [&] {
        // The binding is tested before the name, so an unbound cursor reports that and not a bad
        // name.
        if (!imp_)
            return unboundStatus();
        JXDBStatus name = jxdbCheckSqlName(tableName);
        // A refused name is returned as the result, and the implementation is not called at all.
        return name.isValid() ? imp_->updateRow(tableName) : name;
    });
}

JXDBStatus JXDBCursor::deleteRow(const JXCString& tableName) const
{
    return jxdbAllocating("deleteRow", imp_, [&] {
        if (!imp_)
            return unboundStatus();
        JXDBStatus name = jxdbCheckSqlName(tableName);
        return name.isValid() ? imp_->deleteRow(tableName) : name;
    });
}

JXDBStatus JXDBCursor::insertRow(const JXCString& tableName) const
{
    return jxdbAllocating("insertRow", imp_, [&] {
        if (!imp_)
            return unboundStatus();
        JXDBStatus name = jxdbCheckSqlName(tableName);
        return name.isValid() ? imp_->insertRow(tableName) : name;
    });
}

JXDBStatus JXDBCursor::setPosition(int position) const
{
    return jxdbAllocating("setPosition", imp_, [&] { return imp_ ? imp_->setPosition(position) : unboundStatus(); });
}

JXDBStatus JXDBCursor::setPosition(const JXCString& name) const
{
    return jxdbAllocating("setPosition", imp_, [&] { return imp_ ? imp_->setPosition(name) : unboundStatus(); });
}

// Like bind, silent on an unbound cursor, with NoMem left in the implementation's status.
void JXDBCursor::unbind() const
{
    if (imp_)
        jxdbAllocating("unbind", imp_, [&] { imp_->unbind(); });
}

// 0 is also the answer of an unbound cursor or after a failed allocation, so it does not prove
// that a value is there.
int JXDBCursor::isNull(unsigned position) const
{
    return jxdbAllocating("isNull", imp_, [&] { return imp_ ? imp_->isNull(position) : 0; });
}

JXDBSchema JXDBCursor::schema() const
{
    // A schema can be built from a status, so an unbound cursor or a failed allocation yields one
    // that carries the error.
    return jxdbAllocating("schema", imp_, [&] { return imp_ ? imp_->schema() : JXDBSchema(unboundStatus()); });
}

JXCString JXDBCursor::name() const
{
    // An empty name may mean an unbound cursor or a failed allocation; status() tells which.
    return jxdbAllocating("name", imp_, [&] { return imp_ ? imp_->name() : JXCString(); });
}
