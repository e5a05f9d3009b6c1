/*
 * Gives callers a table handle whose calls go to the implementation in imp_. An unbound handle
 * returns an object carrying unboundStatus() where the return type can hold one, and otherwise an
 * empty string, -1 or 0. Readers, inserters, updaters and deleters are made by the implementation
 * but receive this handle, so that they can refer back to the table. The errors of such objects
 * are found in their own status.
 */
#include "JXDBTable.h"

#include "JXDBAllocation.h"
#include "JXDBCompoundSelector.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTableImp.h"
#include "JXDBUnbound.h"
#include "JXDBUpdater.h"

// Goes through the status constructor, which leaves imp_ null; every method below tests for that.
JXDBTable::JXDBTable() : JXDBTable(jxdbUnboundStatus("JXDBTable")) {}

JXDBTable::JXDBTable(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

// The unbound status is passed as a function, so its message is built only if JXDBHandle asks for
// it.
JXDBTable::JXDBTable(JXDBTableImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBTable"); }), imp_(imp)
{
}

// Needs no jxdbAllocating, since it only reads a flag and creates no object.
bool JXDBTable::isValid() const { return imp_ && imp_->isValid(); }

JXDBStatus JXDBTable::status() const
{
    // Copies just the JXDBStatus part of the implementation, so the result does not change with
    // later errors of the table.
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? JXDBStatus(*imp_) : unboundStatus(); });
}

JXCString JXDBTable::name() const
{
    return jxdbAllocating("name", imp_, [&] { return imp_ ? imp_->name() : JXCString(); });
}

JXDBDatabase JXDBTable::database() const
{
    return jxdbAllocating("database", imp_, [&] { return imp_ ? imp_->database() : JXDBDatabase(unboundStatus()); });
}

JXDBColumn JXDBTable::operator[](const JXCString& name) const
{
    // Without an implementation the column still carries the requested name, while access by
    // number has no name to give and returns an empty column.
    return jxdbAllocating("column", imp_, [&] { return imp_ ? imp_->column(name) : JXDBColumn(name); });
}

JXDBColumn JXDBTable::column(unsigned i) const
{
    return jxdbAllocating("column", imp_, [&] { return imp_ ? imp_->column(i) : JXDBColumn(); });
}

// -1 stands for no such column, so test the result before converting it to the unsigned number
// that column() takes.
int JXDBTable::index(const JXCString& name) const { return imp_ ? imp_->index(name) : -1; }
unsigned JXDBTable::numberOfColumns() const { return imp_ ? imp_->numberOfColumns() : 0; }

JXDBSchema JXDBTable::schema() const
{
    return jxdbAllocating("schema", imp_, [&] { return imp_ ? imp_->schema() : JXDBSchema(unboundStatus()); });
}

JXDBReader JXDBTable::reader(const JXDBConnection& connection) const
{
    // Passes *this because the implementation has no handle to itself, and the reader is made for
    // a handle.
    return jxdbAllocating("reader", imp_,
                          [&] { return imp_ ? imp_->reader(*this, connection) : JXDBReader(unboundStatus()); });
}

JXDBReader JXDBTable::reader() const
{
    // The implementation takes the connection from the table's database here.
    return jxdbAllocating("reader", imp_,
                          [&] { return imp_ ? imp_->readerNoConnection(*this) : JXDBReader(unboundStatus()); });
}

JXDBCursor JXDBTable::cursor(const JXDBConnection& connection, JXDBCursor::CursorType type,
                             JXDBCursor::CursorAccess access) const
{
    return jxdbAllocating("cursor", imp_, [&] {
        return imp_ ? imp_->cursor(connection, type, access) : JXDBCursor(unboundStatus());
    });
}

JXDBCursor JXDBTable::cursor(const JXDBSchema& columns, const JXDBConnection& connection,
                             JXDBCursor::CursorType type, JXDBCursor::CursorAccess access) const
{
    // Here the given columns replace the full column list of the overload above.
    return jxdbAllocating("cursor", imp_, [&] {
        return imp_ ? imp_->cursor(columns, connection, type, access) : JXDBCursor(unboundStatus());
    });
}

int JXDBTable::exists(const JXDBConnection& connection, int force) const
{
    // 0 also comes from an unbound handle, so it proves that the table is missing only if
    // isValid() is true.
    return jxdbAllocating("exists", imp_, [&] { return imp_ ? imp_->exists(connection, force) : 0; });
}

int JXDBTable::isView(const JXDBConnection& connection) const
{
    return jxdbAllocating("isView", imp_, [&] { return imp_ ? imp_->isView(connection) : 0; });
}

JXDBInserter JXDBTable::inserter() const
{
    // Nothing is sent to the database yet; this only creates the object that will describe the
    // insert.
    return jxdbAllocating("inserter", imp_,
                          [&] { return imp_ ? imp_->inserter(*this) : JXDBInserter(unboundStatus()); });
}

JXDBInserter JXDBTable::inserter(const JXDBSelector& selector) const
{
    return jxdbAllocating("inserter", imp_,
                          [&] { return imp_ ? imp_->inserter(*this, selector) : JXDBInserter(unboundStatus()); });
}

JXDBInserter JXDBTable::inserter(const JXDBCompoundSelector& selector) const
{
    return jxdbAllocating("inserter", imp_,
                          [&] { return imp_ ? imp_->inserter(*this, selector) : JXDBInserter(unboundStatus()); });
}

JXDBInserter JXDBTable::inserter(const JXDBSchema& columns) const
{
    return jxdbAllocating("inserter", imp_,
                          [&] { return imp_ ? imp_->inserter(*this, columns) : JXDBInserter(unboundStatus()); });
}

JXDBInserter JXDBTable::inserter(const JXDBSelector& selector, const JXDBSchema& columns) const
{
    // The selector supplies the rows and the schema names the columns they go into, so both must
    // list their columns in the same order.
    return jxdbAllocating("inserter", imp_, [&] {
        return imp_ ? imp_->inserter(*this, selector, columns) : JXDBInserter(unboundStatus());
    });
}

JXDBInserter JXDBTable::inserter(const JXDBCompoundSelector& selector, const JXDBSchema& columns) const
{
    return jxdbAllocating("inserter", imp_, [&] {
        return imp_ ? imp_->inserter(*this, selector, columns) : JXDBInserter(unboundStatus());
    });
}

JXDBUpdater JXDBTable::updater() const
{
    // No criterion is set here, and JXDBUpdaterImp then writes no WHERE clause; unless where() is
    // called on the updater, the statement covers the whole table.
    return jxdbAllocating("updater", imp_, [&] { return imp_ ? imp_->updater(*this) : JXDBUpdater(unboundStatus()); });
}

JXDBUpdater JXDBTable::updater(const JXDBCriterion& criterion) const
{
    // Starts with the criterion in place; a later where() on the updater replaces it.
    return jxdbAllocating("updater", imp_,
                          [&] { return imp_ ? imp_->updater(*this, criterion) : JXDBUpdater(unboundStatus()); });
}

JXDBDeleter JXDBTable::deleter() const
{
    return jxdbAllocating("deleter", imp_, [&] { return imp_ ? imp_->deleter(*this) : JXDBDeleter(unboundStatus()); });
}

JXDBDeleter JXDBTable::deleter(const JXDBCriterion& criterion) const
{
    return jxdbAllocating("deleter", imp_,
                          [&] { return imp_ ? imp_->deleter(*this, criterion) : JXDBDeleter(unboundStatus()); });
}

JXDBStatus JXDBTable::addColumn(const JXDBColumn& column, const JXDBConnection& connection) const
{
    // This and the other calls that change the table's definition return a status directly.
    // JXDBTableImp itself answers them with NotSupported.
    return jxdbAllocating("addColumn", imp_,
                          [&] { return imp_ ? imp_->addColumn(column, connection) : unboundStatus(); });
}

JXDBStatus JXDBTable::dropColumn(const JXDBColumn& column, const JXDBConnection& connection) const
{
    return jxdbAllocating("dropColumn", imp_,
                          [&] { return imp_ ? imp_->dropColumn(column, connection) : unboundStatus(); });
}

JXDBStatus JXDBTable::privilege(const JXCString& statementPattern, const JXCString& privilege,
                                const JXDBSchema& columns, const JXCString& grantee,
                                const JXDBConnection& connection) const
{
    return jxdbAllocating("privilege", imp_, [&] {
        return imp_ ? imp_->privilege(statementPattern, privilege, columns, grantee, connection) : unboundStatus();
    });
}

JXDBStatus JXDBTable::createIndex(const JXCString& name, const JXDBSchema& columns, const JXDBConnection& connection,
                                  int unique, int clustered) const
{
    return jxdbAllocating("createIndex", imp_, [&] {
        return imp_ ? imp_->createIndex(name, columns, connection, unique, clustered) : unboundStatus();
    });
}

JXDBStatus JXDBTable::drop(const JXDBConnection& connection) const
{
    return jxdbAllocating("drop", imp_, [&] { return imp_ ? imp_->drop(connection) : unboundStatus(); });
}

JXDBStatus JXDBTable::dropIndex(const JXCString& name, const JXDBConnection& connection) const
{
    return jxdbAllocating("dropIndex", imp_,
                          [&] { return imp_ ? imp_->dropIndex(name, connection) : unboundStatus(); });
}
