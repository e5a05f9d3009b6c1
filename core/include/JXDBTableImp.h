#ifndef JXDBTABLEIMP_H
#define JXDBTABLEIMP_H

#include "JXCString.h"
#include "JXDBColumn.h"
#include "JXDBConnection.h"
#include "JXDBCursor.h"
#include "JXDBDatabase.h"
#include "JXDBRefCounted.h"
#include "JXDBSchema.h"
#include "JXDBStatus.h"

class JXDBCompoundSelector;
class JXDBCriterion;
class JXDBDeleter;
class JXDBInserter;
class JXDBReader;
class JXDBReaderImp;
class JXDBSelector;
class JXDBTable;
class JXDBUpdater;

// The first operations of every table-like implementation: database tables, result tables and
// selectors. The object keeps its database alive and knows its name and schema (schema_, which
// subclasses fill). None of the defaults below reaches a server except where it says so.
//
// Virtual operations in slot order (after the status's): column (3), index (3), numberOfColumns,
// database, name, tag, schema, name (set), existsAllocateConnection, exists,
// isViewAllocateConnection, isView, addColumn, dropColumn, privilege, createIndex, drop, dropIndex,
// deleter (2), updater (2), inserter (6), readerNoConnection, reader, readerImp, cursor (2).
class JXDBTableImp : public JXDBStatus, public JXDBRefCounted {
public:
    JXDBTableImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status = JXDBStatus());
    ~JXDBTableImp() override;

    // Column i of the known schema (a free column out of range), carrying this table's name.
    virtual JXDBColumn column(unsigned i) const;
    // The known column `name`, else a column of that name and no type; either carries this
    // table's name. Never reaches a server.
    virtual JXDBColumn column(const JXCString& name) const;
    virtual JXDBColumn column(const JXCString& name, JXCString::caseCompare cmp) const;
    // Position in the known schema, or -1.
    virtual int index(const JXCString& name) const;
    virtual int index(const JXCString& name, JXCString::caseCompare cmp) const;
    virtual int index(const JXDBColumn& column) const;
    virtual unsigned numberOfColumns() const;
    virtual JXDBDatabase database() const;
    virtual JXCString name() const;
    // A free text the application may attach (empty by default).
    virtual JXCString tag() const;
    // The known schema.
    virtual JXDBSchema schema();
    virtual void name(const JXCString& name);
    // exists / isView on a new connection of the database.
    virtual int existsAllocateConnection(int force);
    // Default: 1 when the known schema has columns.
    virtual int exists(const JXDBConnection& connection, int force);
    virtual int isViewAllocateConnection();
    // Default: 0.
    virtual int isView(const JXDBConnection& connection);
    // DDL defaults: NotSupported (operation, server type); nothing is sent.
    virtual JXDBStatus addColumn(const JXDBColumn& column, const JXDBConnection& connection);
    virtual JXDBStatus dropColumn(const JXDBColumn& column, const JXDBConnection& connection);
    virtual JXDBStatus privilege(const JXCString& statementPattern, const JXCString& privilege,
                                 const JXDBSchema& columns, const JXCString& grantee, const JXDBConnection& connection);
    virtual JXDBStatus createIndex(const JXCString& name, const JXDBSchema& columns, const JXDBConnection& connection,
                                   int unique, int clustered);
    virtual JXDBStatus drop(const JXDBConnection& connection);
    virtual JXDBStatus dropIndex(const JXCString& name, const JXDBConnection& connection);
    // Row-changer defaults: the core's own JXDBDeleterImp, JXDBUpdaterImp and JXDBInserterImp,
    // which run their SQL through the database's executeSql.
    virtual JXDBDeleter deleter(const JXDBTable& table) const;
    virtual JXDBDeleter deleter(const JXDBTable& table, const JXDBCriterion& criterion) const;
    virtual JXDBUpdater updater(const JXDBTable& table) const;
    virtual JXDBUpdater updater(const JXDBTable& table, const JXDBCriterion& criterion) const;
    virtual JXDBInserter inserter(const JXDBTable& table) const;
    virtual JXDBInserter inserter(const JXDBTable& table, const JXDBSelector& selector) const;
    virtual JXDBInserter inserter(const JXDBTable& table, const JXDBCompoundSelector& selector) const;
    virtual JXDBInserter inserter(const JXDBTable& table, const JXDBSchema& columns) const;
    virtual JXDBInserter inserter(const JXDBTable& table, const JXDBSelector& selector,
                                  const JXDBSchema& columns) const;
    virtual JXDBInserter inserter(const JXDBTable& table, const JXDBCompoundSelector& selector,
                                  const JXDBSchema& columns) const;
    // reader on a new connection of the database.
    virtual JXDBReader readerNoConnection(const JXDBTable& table);
    // Default: an invalid reader with the connection's status when the connection is not valid;
    // else the reader of readerImp(table) (NotSupported when there is none).
    virtual JXDBReader reader(const JXDBTable& table, const JXDBConnection& connection);
    // Default: null (no reader of its own).
    virtual JXDBReaderImp* readerImp(const JXDBTable& table) const;
    // A cursor (the database's cursorImp) over every column of the table, or over `columns`. A
    // table or column name that is not an SQL name gives a cursor carrying InvalidUsage naming
    // it; no cursor is asked of the library.
    virtual JXDBCursor cursor(const JXDBConnection& connection, JXDBCursor::CursorType type,
                              JXDBCursor::CursorAccess access);
    virtual JXDBCursor cursor(const JXDBSchema& columns, const JXDBConnection& connection,
                              JXDBCursor::CursorType type, JXDBCursor::CursorAccess access);

    // Replace the known schema.
    void setSchema(const JXDBSchema& schema) { schema_ = schema; }
    void setTag(const JXCString& tag) { tag_ = tag; }

protected:
    // NotSupported with `operation` and the database's server type.
    JXDBStatus notSupported(const char* operation) const;
    // The book's SelectAllFrom of this table's name; empty, with InvalidUsage recorded in `status`,
    // when the name is not an SQL name.
    JXCString selectAllSql(JXDBStatus& status) const;

    JXDBSchema schema_;

private:
    JXDBDatabase database_;
    JXCString name_;
    JXCString tag_;
};

#endif
