/*
 * Forwards calls on a database handle to the JXDBDatabaseImp behind it and turns what comes back
 * into handles the caller can test. Most calls run inside jxdbAllocating, which is given the
 * operation's name and the implementation. An unbound handle answers with its unbound status, or
 * with an empty or zero value where the return type has no room for a status. Where an
 * implementation returns a null object pointer, the caller gets a handle carrying NotSupported
 * instead, so failures are read from the returned object's status.
 */
#include "JXDBDatabase.h"

#include "JXDBAllocation.h"
#include "JXDBConnection.h"
#include "JXDBConnectionImp.h"
#include "JXDBCursorImp.h"
#include "JXDBDatabaseImp.h"
#include "JXDBExpr.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBSelectorImp.h"
#include "JXDBStoredProc.h"
#include "JXDBStoredProcImp.h"
#include "JXDBTable.h"
#include "JXDBTableImp.h"
#include "JXDBUnbound.h"

JXDBDatabase::JXDBDatabase() : JXDBDatabase(jxdbUnboundStatus("JXDBDatabase")) {}

// Builds a handle with no implementation, so imp_ stays null and later calls take their unbound
// branch.
JXDBDatabase::JXDBDatabase(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

// The unbound status is passed as a function, so the base can build it only when it is needed,
// such as for a null imp.
JXDBDatabase::JXDBDatabase(JXDBDatabaseImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBDatabase"); }), imp_(imp)
{
}

bool JXDBDatabase::isValid() const
{
    // Tests a copy of the implementation's status, so the answer is the state at this moment. A
    // null imp_ counts as invalid.
    return jxdbAllocating("isValid", nullptr, [&] { return imp_ && imp_->status().isValid(); });
}

JXDBStatus JXDBDatabase::status() const
{
    // Passes nullptr where the other operations pass imp_, as isValid does: reading the status
    // names no object for a failure to be recorded on.
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? imp_->status() : unboundStatus(); });
}

const JXDBPhraseBook& JXDBDatabase::phraseBook() const
{
    // The fallback is static because a reference to it is returned and must outlive the call.
    static const JXDBPhraseBook empty = {};
    return imp_ ? imp_->phraseBook() : empty;
}

JXDBTracer& JXDBDatabase::tracer() const
{
    return imp_ ? imp_->tracer() : unboundStatus().tracer();
}

JXDBTable JXDBDatabase::table(const JXCString& name) const
{
    return jxdbAllocating("table", imp_, [&] {
        if (!imp_)
            return JXDBTable(unboundStatus());
        // The database handle itself goes along, so the table can find its way back to this
        // database. A null result means that the implementation has no tables to offer, and the
        // status then names the operation.
        JXDBTableImp* table = imp_->tableImp(*this, name);
        return table ? JXDBTable(table) : JXDBTable(imp_->notSupported("table"));
    });
}

JXDBSelector JXDBDatabase::selector() const
{
    // An empty criterion stands for no restriction, and both overloads then share one path.
    return selector(JXDBCriterion());
}

JXDBSelector JXDBDatabase::selector(const JXDBCriterion& criterion) const
{
    return jxdbAllocating("selector", imp_, [&] {
        if (!imp_)
            return JXDBSelector(unboundStatus());
        // The criterion is passed on unexamined; checking it is left to the implementation and to
        // the later rendering of the SQL.
        JXDBSelectorImp* selector = imp_->selectorImp(*this, criterion);
        return selector ? JXDBSelector(selector) : JXDBSelector(imp_->notSupported("selector"));
    });
}

JXDBConnection JXDBDatabase::connection() const
{
    // Three outcomes leave here: an unbound status, a NotSupported status, or a connection on
    // which an open has been attempted. Callers must test the returned connection before they use
    // it.
    return jxdbAllocating("connection", imp_, [&] {
        if (!imp_)
            return JXDBConnection(unboundStatus());
        // The implementation is passed to its own factory method, so the new connection can be
        // tied to it.
        JXDBConnectionImp* imp = imp_->connectionImp(imp_);
        if (!imp)
            return JXDBConnection(imp_->notSupported("connection"));
        JXDBConnection connection(imp);
        // A connection that was already invalid when created is returned unopened, with its first
        // error still there to read.
        if (imp->isValid())
            connection.open();
        return connection;
    });
}

JXDBResult JXDBDatabase::executeSql(const JXCString& sql, const JXDBConnection& connection) const
{
    return jxdbAllocating("executeSql", imp_, [&] {
        if (!imp_)
            return JXDBResult(unboundStatus());
        // Neither the text nor the connection is checked here. A failed statement comes back as a
        // non-null result with its own status; null is kept for an implementation that cannot run
        // SQL at all.
        JXDBResultImp* result = imp_->executeSql(sql, connection);
        return result ? JXDBResult(result) : JXDBResult(imp_->notSupported("executeSql"));
    });
}

JXDBCursor JXDBDatabase::cursor(const JXCString& sql, const JXDBConnection& connection, JXDBCursor::CursorType type,
                                JXDBCursor::CursorAccess access) const
{
    return jxdbAllocating("cursor", imp_, [&] {
        if (!imp_)
            return JXDBCursor(unboundStatus());
        // Type and access come first in the implementation's argument order but last in this
        // method's, so keep the two orders apart when changing either signature.
        JXDBCursorImp* cursor = imp_->cursorImp(type, access, sql, connection);
        return cursor ? JXDBCursor(cursor) : JXDBCursor(imp_->notSupported("cursor"));
    });
}

JXDBCursor JXDBDatabase::cursor(const JXCString& sql, const JXDBSchema& columns, const JXDBConnection& connection,
                                JXDBCursor::CursorType type, JXDBCursor::CursorAccess access) const
{
    return jxdbAllocating("cursor", imp_, [&] {
        if (!imp_)
            return JXDBCursor(unboundStatus());
        // Same path as the overload above, with the expected columns passed along; both report the
        // operation as "cursor".
        JXDBCursorImp* cursor = imp_->cursorImp(type, access, sql, columns, connection);
        return cursor ? JXDBCursor(cursor) : JXDBCursor(imp_->notSupported("cursor"));
    });
}

JXDBStoredProc JXDBDatabase::storedProc(const JXCString& name, const JXDBConnection& connection) const
{
    return jxdbAllocating("storedProc", imp_, [&] {
        if (!imp_)
            return JXDBStoredProc(unboundStatus());
        // The database's current status is handed over as the starting status of the procedure, so
        // an existing database error can travel with it.
        JXDBStoredProcImp* procedure = imp_->storedProcImp(*this, name, imp_->status(), connection);
        return procedure ? JXDBStoredProc(procedure) : JXDBStoredProc(imp_->notSupported("storedProc"));
    });
}

JXDBStatus JXDBDatabase::createTable(const JXCString& name, const JXDBSchema& schema,
                                     const JXDBConnection& connection) const
{
    return jxdbAllocating("createTable", imp_, [&] {
        // No null test is needed for operations that return a status by value: the implementation
        // reports NotSupported in the status itself.
        return imp_ ? imp_->createTable(name, schema, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createView(const JXCString& name, const JXDBSelectorBase& selector,
                                    const JXDBConnection& connection) const
{
    return jxdbAllocating("createView", imp_, [&] {
        // The four createView overloads differ in whether the body is a selector or SQL text and
        // in whether column names are given. Each reaches the implementation overload with the
        // same arguments.
        return imp_ ? imp_->createView(name, selector, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createView(const JXCString& name, const JXDBSchema& columns, const JXDBSelectorBase& selector,
                                    const JXDBConnection& connection) const
{
    return jxdbAllocating("createView", imp_, [&] {
        return imp_ ? imp_->createView(name, columns, selector, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createView(const JXCString& name, const JXCString& sql, const JXDBConnection& connection) const
{
    return jxdbAllocating("createView", imp_, [&] {
        return imp_ ? imp_->createView(name, sql, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                                    const JXDBConnection& connection) const
{
    return jxdbAllocating("createView", imp_, [&] {
        return imp_ ? imp_->createView(name, columns, sql, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createProcedure(const JXCString& name, const JXCString& body, const JXDBSchema& parameters,
                                         const JXDBConnection& connection) const
{
    return jxdbAllocating("createProcedure", imp_, [&] {
        // Creates the procedure from its separate parts; the overload below takes them from an
        // existing JXDBStoredProc.
        return imp_ ? imp_->createProcedure(name, body, parameters, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection) const
{
    return jxdbAllocating("createProcedure", imp_, [&] {
        return imp_ ? imp_->createProcedure(procedure, connection) : unboundStatus();
    });
}

JXDBStatus JXDBDatabase::dropView(const JXCString& name, const JXDBConnection& connection) const
{
    return jxdbAllocating("dropView", imp_, [&] { return imp_ ? imp_->dropView(name, connection) : unboundStatus(); });
}

JXDBTable JXDBDatabase::dbTables(const JXDBConnection& connection, const JXCString& namePattern,
                                 const JXCString& ownerPattern, int typeMask) const
{
    return jxdbAllocating("dbTables", imp_, [&] {
        // The implementation returns a complete table handle here, not a raw pointer, so only the
        // unbound case needs wrapping.
        return imp_ ? imp_->dbTables(connection, namePattern, ownerPattern, typeMask) : JXDBTable(unboundStatus());
    });
}

// The names are copies of the implementation's; a failed copy leaves NoMem on the database.
JXCString JXDBDatabase::serverType() const
{
    // An unbound database gives an empty string, which by itself cannot be told from an empty
    // name; use isValid to tell them apart. The four accessors below work alike.
    return jxdbAllocating("serverType", imp_, [&] { return imp_ ? imp_->serverType() : JXCString(); });
}

JXCString JXDBDatabase::serverName() const
{
    return jxdbAllocating("serverName", imp_, [&] { return imp_ ? imp_->serverName() : JXCString(); });
}

JXCString JXDBDatabase::userName() const
{
    return jxdbAllocating("userName", imp_, [&] { return imp_ ? imp_->userName() : JXCString(); });
}

JXCString JXDBDatabase::dbName() const
{
    return jxdbAllocating("dbName", imp_, [&] { return imp_ ? imp_->dbName() : JXCString(); });
}

JXCString JXDBDatabase::version() const
{
    return jxdbAllocating("version", imp_, [&] { return imp_ ? imp_->version() : JXCString(); });
}

// An unbound database reports 0, the same value as a bound one with auto-commit turned off.
int JXDBDatabase::autoCommit() const { return imp_ ? imp_->autoCommit() : 0; }

// Const because it changes the implementation and not the handle, so other handles on the same
// implementation see the new setting. On an unbound handle the call does nothing.
void JXDBDatabase::setAutoCommit(int on) const
{
    if (imp_)
        imp_->setAutoCommit(on);
}
