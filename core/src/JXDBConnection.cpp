#include "JXDBConnection.h"

#include "JXDBConnectionImp.h"
#include "JXDBDatabase.h"
#include "JXDBDatabaseImp.h"
#include "JXDBStatusRecord.h"
#include "JXDBUnbound.h"

JXDBConnection::JXDBConnection() : JXDBConnection(jxdbNotConnectedStatus()) {}

JXDBConnection::JXDBConnection(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBConnection::JXDBConnection(JXDBConnectionImp* imp) : JXDBHandle(imp, jxdbNotConnectedStatus()), imp_(imp) {}

JXDBSystemHandle* JXDBConnection::systemHandle() const
{
    return imp_ ? imp_->systemHandle() : nullptr;
}

JXDBDatabase JXDBConnection::database() const
{
    if (!imp_)
        return JXDBDatabase(unboundStatus());
    JXDBDatabaseImp* database = imp_->database();
    return database ? JXDBDatabase(database) : JXDBDatabase();
}

bool JXDBConnection::isValid() const
{
    return imp_ && imp_->isValid();
}

JXDBStatus JXDBConnection::status() const
{
    return imp_ ? JXDBStatus(*imp_) : unboundStatus();
}

JXDBStatus JXDBConnection::open() const
{
    if (!imp_)
        return unboundStatus();
    JXDBStatus result = imp_->open();
    if (!result.isValid())
        jxdbRecordError(*imp_, result);
    return result;
}

JXDBStatus JXDBConnection::close() const { return imp_ ? imp_->close() : unboundStatus(); }
JXDBStatus JXDBConnection::beginTransaction() const { return imp_ ? imp_->beginTransaction(*this) : unboundStatus(); }
JXDBStatus JXDBConnection::commitTransaction() const { return imp_ ? imp_->commitTransaction(*this) : unboundStatus(); }
JXDBStatus JXDBConnection::rollbackTransaction() const { return imp_ ? imp_->rollbackTransaction(*this) : unboundStatus(); }
int JXDBConnection::inTransaction() const { return imp_ ? imp_->inTransaction() : 0; }
int JXDBConnection::setAutoCommit(int on) const { return imp_ ? imp_->setAutoCommit(on, *this) : 0; }
int JXDBConnection::autoCommit() const { return imp_ ? imp_->autoCommit() : 0; }

JXDBStatus JXDBConnection::setIsolation(IsolationType level) const
{
    return imp_ ? imp_->setIsolation(*this, level) : unboundStatus();
}

JXDBConnection::IsolationType JXDBConnection::isolation() const
{
    return imp_ ? imp_->isolation(*this) : UnknownIsolation;
}
