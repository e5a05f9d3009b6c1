/*
 * A connection handle that passes its calls on to an implementation. Without one, it answers from
 * the status it was built with, or with null, 0 or an unknown isolation. Calls that may allocate
 * run inside jxdbAllocating, so running out of memory comes back as a result and not as an
 * exception.
 */
#include "JXDBConnection.h"

#include "JXDBAllocation.h"
#include "JXDBConnectionImp.h"
#include "JXDBDatabase.h"
#include "JXDBDatabaseImp.h"
#include "JXDBStatusRecord.h"
#include "JXDBUnbound.h"

JXDBConnection::JXDBConnection() : JXDBConnection(jxdbNotConnectedStatus()) {}

JXDBConnection::JXDBConnection(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

// jxdbNotConnectedStatus is passed uncalled, leaving it to JXDBHandle to build that status.
JXDBConnection::JXDBConnection(JXDBConnectionImp* imp) : JXDBHandle(imp, jxdbNotConnectedStatus), imp_(imp) {}

JXDBSystemHandle* JXDBConnection::systemHandle() const
{
    return imp_ ? imp_->systemHandle() : nullptr;
}

JXDBDatabase JXDBConnection::database() const
{
    // Two kinds of absence differ here: without an implementation the database handle carries this
    // connection's status, while an implementation without a database gives a default handle.
    return jxdbAllocating("database", imp_, [&] {
        if (!imp_)
            return JXDBDatabase(unboundStatus());
        JXDBDatabaseImp* database = imp_->database();
        return database ? JXDBDatabase(database) : JXDBDatabase();
    });
}

bool JXDBConnection::isValid() const
{
    return imp_ && imp_->isValid();
}

JXDBStatus JXDBConnection::status() const
{
    // The implementation is itself a status, so this copies just that part of it. No recorder is
    // needed, as a status result carries NoMem itself.
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); });
}

// A failed open, for want of memory too, stays in the connection's status.
JXDBStatus JXDBConnection::open() const
{
    return jxdbAllocating("open", imp_, [&] {
        if (!imp_)
            return unboundStatus();
        JXDBStatus result;
        // For results that are statuses, jxdbAllocating returns NoMem without recording it.
        // Catching the failure here lets it reach the implementation's status below, like any
        // other failed open.
        try {
            result = imp_->open();
        } catch (const std::bad_alloc&) {
            result = jxdbNoMemoryStatus("open");
        }
        if (!result.isValid())
            jxdbRecordError(*imp_, result);
        return result;
    });
}

JXDBStatus JXDBConnection::close() const
{
    return jxdbAllocating("close", imp_, [&] { return imp_ ? imp_->close() : unboundStatus(); });
}

JXDBStatus JXDBConnection::beginTransaction() const
{
    // The handle itself goes along, since the implementation takes the connection as an argument.
    return jxdbAllocating("beginTransaction", imp_,
                          [&] { return imp_ ? imp_->beginTransaction(*this) : unboundStatus(); });
}

JXDBStatus JXDBConnection::commitTransaction() const
{
    return jxdbAllocating("commitTransaction", imp_,
                          [&] { return imp_ ? imp_->commitTransaction(*this) : unboundStatus(); });
}

JXDBStatus JXDBConnection::rollbackTransaction() const
{
    return jxdbAllocating("rollbackTransaction", imp_,
                          [&] { return imp_ ? imp_->rollbackTransaction(*this) : unboundStatus(); });
}

int JXDBConnection::inTransaction() const
{
    // 0 also stands for no implementation and for a failed allocation; the latter is recorded on
    // the implementation's status.
    return jxdbAllocating("inTransaction", imp_, [&] { return imp_ ? imp_->inTransaction() : 0; });
}

int JXDBConnection::setAutoCommit(int on) const
{
    return jxdbAllocating("setAutoCommit", imp_, [&] { return imp_ ? imp_->setAutoCommit(on, *this) : 0; });
}

int JXDBConnection::autoCommit() const { return imp_ ? imp_->autoCommit() : 0; }

JXDBStatus JXDBConnection::setIsolation(IsolationType level) const
{
    return jxdbAllocating("setIsolation", imp_,
                          [&] { return imp_ ? imp_->setIsolation(*this, level) : unboundStatus(); });
}

JXDBConnection::IsolationType JXDBConnection::isolation() const
{
    // A failed allocation gives the enumeration's zero value, with NoMem recorded on the
    // implementation.
    return jxdbAllocating("isolation", imp_, [&] { return imp_ ? imp_->isolation(*this) : UnknownIsolation; });
}
