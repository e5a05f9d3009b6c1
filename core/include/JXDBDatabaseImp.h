#ifndef JXDBDATABASEIMP_H
#define JXDBDATABASEIMP_H

#include <mutex>
#include <set>

#include "JXCString.h"
#include "JXDBCursor.h"
#include "JXDBRefCounted.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBConnectionImp;
class JXDBCriterion;
class JXDBCursorImp;
class JXDBDatabase;
class JXDBResultImp;
class JXDBSchema;
class JXDBSelectorBase;
class JXDBSelectorImp;
class JXDBStoredProc;
class JXDBStoredProcImp;
class JXDBTable;
class JXDBTableImp;
struct JXDBPhraseBook;

// Base of an access library's database object: the four names it was made with, the autocommit
// setting new connections start with, the name comparison, and the factories of every other
// implementation object. The object is also the status of the database (JXDBStatus), and it is
// reference-counted: the JXDBDatabase handles, and every connection made from it, keep it alive.
//
// Virtual operations in slot order (after the status's destructor, do_setError, do_changeError):
// cleanup, phraseBook, addConnectionImp, removeConnectionImp, reservedConnectionImp,
// reservedAndInUse, autoCommit, isMTSafe, setAutoCommit, status, version, caseCompare (2),
// serverType, serverName, userName, passWord, dbName, connectionImp, tableImp, selectorImp,
// cursorImp (2), storedProcImp, executeSql, createTable, createView (4), createProcedure (2),
// dropView, dbTables.
class JXDBDatabaseImp : public JXDBStatus, public JXDBRefCounted {
public:
    // `usable` is 1 for a normal object and 0 for an object that only carries an error status
    // (the status passed in). Autocommit starts on; names compare exactly.
    JXDBDatabaseImp(const JXCString& serverType, const JXCString& serverName, const JXCString& userName,
                    const JXCString& passWord, const JXCString& dbName, const JXDBStatus& status, int usable);
    ~JXDBDatabaseImp() override;

    // Nothing to release by default.
    virtual void cleanup();
    virtual const JXDBPhraseBook& phraseBook() const = 0;
    // Bookkeeping of the live connections made from this database (connections register
    // themselves); nothing is reserved by default.
    virtual void addConnectionImp(JXDBConnectionImp* connection);
    virtual void removeConnectionImp(JXDBConnectionImp* connection);
    virtual JXDBConnectionImp* reservedConnectionImp() const;
    virtual int reservedAndInUse(JXDBConnectionImp* connection) const;
    // The setting new connections start with (1 on).
    virtual int autoCommit() const;
    // 1: calls on different connections may run at once.
    virtual int isMTSafe() const;
    virtual void setAutoCommit(int on);
    // A copy of the database's status.
    virtual JXDBStatus status() const;
    virtual JXCString version() const = 0;
    virtual JXCString::caseCompare caseCompare() const;
    virtual void caseCompare(JXCString::caseCompare cmp);
    virtual JXCString serverType() const;
    virtual JXCString serverName() const;
    virtual JXCString userName() const;
    virtual JXCString passWord() const;
    virtual JXCString dbName() const;

    // Factories: each returns a new object that the caller (the core) owns. They must not reach
    // the server (naming a table or making a selector is free); the core opens connections itself.
    // A factory that gives null does not build that object (yet): the core answers NotSupported
    // with the operation and the server type. A failed allocation is std::bad_alloc (plain new),
    // which the core's handles turn into NoMem; null never means NoMem.
    virtual JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) = 0;
    virtual JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) = 0;
    virtual JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) = 0;
    virtual JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                     const JXCString& sql, const JXDBConnection& connection) = 0;
    virtual JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                     const JXCString& sql, const JXDBSchema& columns,
                                     const JXDBConnection& connection) = 0;
    virtual JXDBStoredProcImp* storedProcImp(const JXDBDatabase& database, const JXCString& name,
                                             const JXDBStatus& status, const JXDBConnection& connection) = 0;
    // Runs `sql` on `connection`; the result (owned by the caller) carries the outcome.
    virtual JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) = 0;

    // DDL and the table list. Defaults: NotSupported (operation, server type); dbTables an unbound
    // table with that status.
    virtual JXDBStatus createTable(const JXCString& name, const JXDBSchema& schema, const JXDBConnection& connection);
    virtual JXDBStatus createView(const JXCString& name, const JXDBSelectorBase& selector,
                                  const JXDBConnection& connection);
    virtual JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXDBSelectorBase& selector,
                                  const JXDBConnection& connection);
    virtual JXDBStatus createView(const JXCString& name, const JXCString& sql, const JXDBConnection& connection);
    virtual JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                                  const JXDBConnection& connection);
    virtual JXDBStatus createProcedure(const JXCString& name, const JXCString& body, const JXDBSchema& parameters,
                                       const JXDBConnection& connection);
    virtual JXDBStatus createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection);
    virtual JXDBStatus dropView(const JXCString& name, const JXDBConnection& connection);
    virtual JXDBTable dbTables(const JXDBConnection& connection, const JXCString& namePattern,
                               const JXCString& ownerPattern, int typeMask);

    // 1 for a normal object, 0 for an error-only one.
    int usable() const noexcept { return usable_; }

    // NotSupported with `operation` and the server type, for operations a library leaves out and
    // objects its factories do not build.
    JXDBStatus notSupported(const char* operation) const;

private:
    JXCString serverType_;
    JXCString serverName_;
    JXCString userName_;
    JXCString passWord_;
    JXCString dbName_;
    int usable_;
    int autoCommit_;
    JXCString::caseCompare caseCompare_;
    mutable std::mutex connectionsMutex_;
    std::set<JXDBConnectionImp*> connections_;
};

#endif
