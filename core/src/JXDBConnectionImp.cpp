/*
 * Holds what connection implementations have in common: the tie to their database, the autocommit
 * flag and a default refusal of isolation levels.
 */
#include "JXDBConnectionImp.h"

#include "JXDBDatabaseImp.h"
#include "JXMessage.h"

JXDBConnectionImp::JXDBConnectionImp(JXDBDatabaseImp* database, const JXDBStatus& status, int autoCommit)
    : JXDBStatus(status), autoCommit_(autoCommit ? 1 : 0), database_(database)
{
    // The connection keeps its database alive. Registered first: should that fail, no reference
    // is left behind.
    if (database_) {
        database_->addConnectionImp(this);
        database_->addReference();
    }
}

JXDBConnectionImp::~JXDBConnectionImp()
{
    // Unregisters before giving up the reference, because dropping the last reference deletes the
    // database.
    if (database_) {
        database_->removeConnectionImp(this);
        if (database_->removeReference())
            delete database_;
    }
}

void JXDBConnectionImp::cleanup() {}
void JXDBConnectionImp::setDormant() {}
JXDBDatabaseImp* JXDBConnectionImp::database() const { return database_; }

// Gives back the previous setting, so a caller can restore it later. Any nonzero value is stored
// as 1.
int JXDBConnectionImp::setAutoCommit(int on, const JXDBConnection&)
{
    int previous = autoCommit_;
    autoCommit_ = on ? 1 : 0;
    return previous;
}

int JXDBConnectionImp::autoCommit() const { return autoCommit_; }

JXDBStatus JXDBConnectionImp::setIsolation(const JXDBConnection&, JXDBConnection::IsolationType)
{
    // The server type goes into the message to say who refuses; it is empty without a database.
    JXCString server = database_ ? database_->serverType() : JXCString();
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, "setIsolation", server), NotSupported);
}
