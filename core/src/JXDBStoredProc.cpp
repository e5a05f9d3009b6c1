/*
 * Passes calls on a stored procedure handle to the implementation in imp_. Without an
 * implementation the methods still answer, with an empty string, -1, 0 or an object carrying
 * unboundStatus(), so callers check a status and not a pointer. Work that can build objects runs
 * as a lambda inside jxdbAllocating, labelled with the method's name. The methods are const
 * because they change the implementation and not the handle itself.
 */
#include "JXDBStoredProc.h"

#include "JXDBAllocation.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSchema.h"
#include "JXDBStoredProcImp.h"
#include "JXDBUnbound.h"
#include "JXDBValue.h"

// Delegates to the status constructor, so a default handle has a null imp_ and InvalidUsage as its
// status.
JXDBStoredProc::JXDBStoredProc() : JXDBStoredProc(jxdbUnboundStatus("JXDBStoredProc")) {}

JXDBStoredProc::JXDBStoredProc(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

// The lambda puts off building the unbound status until JXDBHandle calls it.
JXDBStoredProc::JXDBStoredProc(JXDBStoredProcImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBStoredProc"); }), imp_(imp)
{
}

bool JXDBStoredProc::isValid() const
{
    return jxdbAllocating("isValid", nullptr, [&] { return imp_ && imp_->status().isValid(); });
}

JXDBStatus JXDBStoredProc::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? imp_->status() : unboundStatus(); });
}

JXCString JXDBStoredProc::name() const
{
    return jxdbAllocating("name", imp_, [&] { return imp_ ? imp_->name() : JXCString(); });
}

JXDBDatabase JXDBStoredProc::database() const
{
    return jxdbAllocating("database", imp_,
                          [&] { return imp_ ? imp_->database() : JXDBDatabase(unboundStatus()); });
}

JXCString JXDBStoredProc::text(const JXDBConnection& connection, int force) const
{
    return jxdbAllocating("text", imp_, [&] { return imp_ ? imp_->text(connection, force) : JXCString(); });
}

JXCString JXDBStoredProc::text(int force) const
{
    // Uses the connection of the procedure's own database; imp_ is tested first because database()
    // is called on it.
    return jxdbAllocating("text", imp_,
                          [&] { return imp_ ? imp_->text(imp_->database().connection(), force) : JXCString(); });
}

JXDBSchema JXDBStoredProc::params(const JXDBConnection& connection, int force) const
{
    return jxdbAllocating("params", imp_,
                          [&] { return imp_ ? imp_->params(connection, force) : JXDBSchema(unboundStatus()); });
}

int JXDBStoredProc::exists(const JXDBConnection& connection, int force) const
{
    return jxdbAllocating("exists", imp_, [&] { return imp_ ? imp_->exists(connection, force) : 0; });
}

JXDBStatus JXDBStoredProc::addParamValue(const JXDBValue& value, void* address) const
{
    return jxdbAllocating("addParamValue", imp_,
                          [&] { return imp_ ? imp_->addParamValue(value, address) : unboundStatus(); });
}

JXDBStatus JXDBStoredProc::addParamValue(const JXDBValue& value, void* address, JXDBColumn::ParamType direction) const
{
    return jxdbAllocating("addParamValue", imp_,
                          [&] { return imp_ ? imp_->addParamValue(value, address, direction) : unboundStatus(); });
}

void JXDBStoredProc::setPosition(int position) const
{
    // Without an implementation the call is dropped silently, as there is no return value to carry
    // a status.
    if (imp_)
        imp_->setPosition(position);
}

int JXDBStoredProc::paramIndex(const JXCString& name) const
{
    // -1 is no valid position, and JXDBStoredProcImp::setPosition ignores it if a caller passes
    // the result straight on.
    return jxdbAllocating("paramIndex", imp_, [&] { return imp_ ? imp_->paramIndex(name) : -1; });
}

JXDBResult JXDBStoredProc::execute(const JXDBConnection& connection) const
{
    return jxdbAllocating("execute", imp_, [&] {
        if (!imp_)
            return JXDBResult(unboundStatus());
        JXDBResultImp* result = imp_->execute(connection);
        // A null result means there is no result object to wrap, so the reason is taken from the
        // procedure's own status, read after execute so that it reflects that call.
        return result ? JXDBResult(result) : JXDBResult(imp_->status());
    });
}

JXDBStatus JXDBStoredProc::fetchReturnParams() const
{
    return jxdbAllocating("fetchReturnParams", imp_,
                          [&] { return imp_ ? imp_->fetchReturnParams() : unboundStatus(); });
}

JXDBValue JXDBStoredProc::returnValue() const
{
    return jxdbAllocating("returnValue", imp_, [&] { return imp_ ? imp_->returnValue() : JXDBValue(); });
}

int JXDBStoredProc::isNull(int position) const
{
    // An unbound handle answers 0, the same as for a value that is not null; isValid() tells the
    // two apart.
    return jxdbAllocating("isNull", imp_, [&] { return imp_ ? imp_->isNull(position) : 0; });
}

JXDBStatus JXDBStoredProc::drop(const JXDBConnection& connection) const
{
    return jxdbAllocating("drop", imp_, [&] { return imp_ ? imp_->drop(connection) : unboundStatus(); });
}
