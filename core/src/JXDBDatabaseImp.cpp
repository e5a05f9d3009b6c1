/*
 * Supplies the common state and default behaviour of a database implementation: the login names,
 * the auto-commit and case-comparison settings, and a locked set of its connections. The
 * schema-changing operations and the table listing here all refuse through notSupported, which
 * builds a fresh status and leaves the database's own status untouched. A refused operation
 * therefore does not make the database invalid.
 */
#include "JXDBDatabaseImp.h"

#include "JXDBTable.h"
#include "JXMessage.h"

// Starts with auto-commit on and exact, case-sensitive comparison. The given status becomes the
// object's own, so a failed login can be carried from the start.
JXDBDatabaseImp::JXDBDatabaseImp(const JXCString& serverType, const JXCString& serverName, const JXCString& userName,
                                 const JXCString& passWord, const JXCString& dbName, const JXDBStatus& status,
                                 int usable)
    : JXDBStatus(status), serverType_(serverType), serverName_(serverName), userName_(userName), passWord_(passWord),
      dbName_(dbName), usable_(usable), autoCommit_(1), caseCompare_(JXCString::exact)
{
}

JXDBDatabaseImp::~JXDBDatabaseImp() = default;

void JXDBDatabaseImp::cleanup() {}

void JXDBDatabaseImp::addConnectionImp(JXDBConnectionImp* connection)
{
    // Connections may come and go on different threads, so each change to the set happens under
    // this lock. The set holds plain pointers, so a connection must be removed before it is
    // destroyed.
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    connections_.insert(connection);
}

void JXDBDatabaseImp::removeConnectionImp(JXDBConnectionImp* connection)
{
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    // Erasing a pointer that is not in the set does nothing, so a second removal is harmless.
    connections_.erase(connection);
}

// By default no connection is held in reserve; callers must expect null.
JXDBConnectionImp* JXDBDatabaseImp::reservedConnectionImp() const
{
    return nullptr;
}

// With no reserved connection there is none in use, so the answer is 0 for whichever connection is
// asked about.
int JXDBDatabaseImp::reservedAndInUse(JXDBConnectionImp* connection) const
{
    (void)connection;
    return 0;
}

int JXDBDatabaseImp::autoCommit() const { return autoCommit_; }
int JXDBDatabaseImp::isMTSafe() const { return 1; }
// Stores exactly 0 or 1, so setting 5 reads back as 1.
void JXDBDatabaseImp::setAutoCommit(int on) { autoCommit_ = on ? 1 : 0; }
// Returns the status part of this object as a copy; later errors do not show in it.
JXDBStatus JXDBDatabaseImp::status() const { return *this; }
JXCString::caseCompare JXDBDatabaseImp::caseCompare() const { return caseCompare_; }
void JXDBDatabaseImp::caseCompare(JXCString::caseCompare cmp) { caseCompare_ = cmp; }
JXCString JXDBDatabaseImp::serverType() const { return serverType_; }
JXCString JXDBDatabaseImp::serverName() const { return serverName_; }
JXCString JXDBDatabaseImp::userName() const { return userName_; }
JXCString JXDBDatabaseImp::passWord() const { return passWord_; }
JXCString JXDBDatabaseImp::dbName() const { return dbName_; }

// The message names the refused operation and the server type, while the NotSupported code lets
// callers test for this case without reading the text.
JXDBStatus JXDBDatabaseImp::notSupported(const char* operation) const
{
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, operation, serverType()), NotSupported);
}

JXDBStatus JXDBDatabaseImp::createTable(const JXCString&, const JXDBSchema&, const JXDBConnection&)
{
    return notSupported("createTable");
}

JXDBStatus JXDBDatabaseImp::createView(const JXCString&, const JXDBSelectorBase&, const JXDBConnection&)
{
    return notSupported("createView");
}

JXDBStatus JXDBDatabaseImp::createView(const JXCString&, const JXDBSchema&, const JXDBSelectorBase&,
                                       const JXDBConnection&)
{
    return notSupported("createView");
}

JXDBStatus JXDBDatabaseImp::createView(const JXCString&, const JXCString&, const JXDBConnection&)
{
    return notSupported("createView");
}

JXDBStatus JXDBDatabaseImp::createView(const JXCString&, const JXDBSchema&, const JXCString&, const JXDBConnection&)
{
    return notSupported("createView");
}

JXDBStatus JXDBDatabaseImp::createProcedure(const JXCString&, const JXCString&, const JXDBSchema&,
                                            const JXDBConnection&)
{
    return notSupported("createProcedure");
}

JXDBStatus JXDBDatabaseImp::createProcedure(const JXDBStoredProc&, const JXDBConnection&)
{
    return notSupported("createProcedure");
}

JXDBStatus JXDBDatabaseImp::dropView(const JXCString&, const JXDBConnection&)
{
    return notSupported("dropView");
}

// A table must be returned, so the refusal travels as the status of an unbound table handle.
JXDBTable JXDBDatabaseImp::dbTables(const JXDBConnection&, const JXCString&, const JXCString&, int)
{
    return JXDBTable(notSupported("dbTables"));
}
