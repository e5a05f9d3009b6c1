#ifndef JXDBTABLE_H
#define JXDBTABLE_H

#include "JXCString.h"
#include "JXDBColumn.h"
#include "JXDBCursor.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBCompoundSelector;
class JXDBConnection;
class JXDBCriterion;
class JXDBDatabase;
class JXDBDeleter;
class JXDBInserter;
class JXDBReader;
class JXDBSchema;
class JXDBSelector;
class JXDBTableImp;
class JXDBUpdater;

// Handle of something with rows and columns: a table of the database, a result table, or a
// selector (JXDBSelectorBase derives from it). Copies share the implementation. Unbound handles
// have InvalidUsage (or the status given, as for a result without further tables).
class JXDBTable : public JXDBHandle {
public:
    JXDBTable();
    explicit JXDBTable(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBTable(JXDBTableImp* imp);

    JXDBTableImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXCString name() const;
    JXDBDatabase database() const;

    // The column `name`: the table's known column of that name (as far as the table already
    // knows its schema), else a column of that name and no type; either way it carries the table's
    // name for use in expressions. Reaches no server.
    JXDBColumn operator[](const JXCString& name) const;
    // Column i of the known schema.
    JXDBColumn column(unsigned i) const;
    // Position of column `name` in the known schema, or -1.
    int index(const JXCString& name) const;
    unsigned numberOfColumns() const;
    // The known schema.
    JXDBSchema schema() const;

    // A reader of the rows on `connection` (on a new connection of the database without one).
    // An unbound table gives an invalid reader with the table's status.
    JXDBReader reader(const JXDBConnection& connection) const;
    JXDBReader reader() const;
    // A cursor over the table's rows (all columns, or those of `columns`).
    JXDBCursor cursor(const JXDBConnection& connection, JXDBCursor::CursorType type = JXDBCursor::Sequential,
                      JXDBCursor::CursorAccess access = JXDBCursor::Read) const;
    JXDBCursor cursor(const JXDBSchema& columns, const JXDBConnection& connection,
                      JXDBCursor::CursorType type = JXDBCursor::Sequential,
                      JXDBCursor::CursorAccess access = JXDBCursor::Read) const;

    // Whether the table exists (force 1 asks the server again), and whether it is a view.
    int exists(const JXDBConnection& connection, int force = 0) const;
    int isView(const JXDBConnection& connection) const;

    // Row changers (the library's factories).
    JXDBInserter inserter() const;
    JXDBInserter inserter(const JXDBSelector& selector) const;
    JXDBInserter inserter(const JXDBCompoundSelector& selector) const;
    JXDBInserter inserter(const JXDBSchema& columns) const;
    JXDBInserter inserter(const JXDBSelector& selector, const JXDBSchema& columns) const;
    JXDBInserter inserter(const JXDBCompoundSelector& selector, const JXDBSchema& columns) const;
    JXDBUpdater updater() const;
    JXDBUpdater updater(const JXDBCriterion& criterion) const;
    JXDBDeleter deleter() const;
    JXDBDeleter deleter(const JXDBCriterion& criterion) const;

    // DDL on the table, passed to the library.
    JXDBStatus addColumn(const JXDBColumn& column, const JXDBConnection& connection) const;
    JXDBStatus dropColumn(const JXDBColumn& column, const JXDBConnection& connection) const;
    // `statementPattern` is the book's Grant or Revoke pattern (%0 privilege, %1 object, %2 grantee).
    JXDBStatus privilege(const JXCString& statementPattern, const JXCString& privilege, const JXDBSchema& columns,
                         const JXCString& grantee, const JXDBConnection& connection) const;
    JXDBStatus createIndex(const JXCString& name, const JXDBSchema& columns, const JXDBConnection& connection,
                           int unique = 0, int clustered = 0) const;
    JXDBStatus drop(const JXDBConnection& connection) const;
    JXDBStatus dropIndex(const JXCString& name, const JXDBConnection& connection) const;

private:
    JXDBTableImp* imp_;
};

#endif
