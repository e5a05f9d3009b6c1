#ifndef JXDBDATABASE_H
#define JXDBDATABASE_H

#include "JXCString.h"
#include "JXDBCursor.h"
#include "JXDBHandle.h"
#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBCriterion;
class JXDBDatabaseImp;
class JXDBResult;
class JXDBSchema;
class JXDBSelector;
class JXDBSelectorBase;
class JXDBStoredProc;
class JXDBTable;
class JXDBTracer;

// The application's (and the access libraries') handle of one database: the door to an access
// library's database implementation. Handles share the implementation (see JXDBHandle). An unbound
// handle (default, or a loader failure) is not valid, answers with its status and builds only
// unbound objects.
class JXDBDatabase : public JXDBHandle {
public:
    // Unbound, with InvalidUsage.
    JXDBDatabase();
    // Unbound, answering with `status`.
    explicit JXDBDatabase(const JXDBStatus& status);
    // Owns `imp` together with its copies (null gives an unbound handle).
    explicit JXDBDatabase(JXDBDatabaseImp* imp);

    // The implementation, or null.
    JXDBDatabaseImp* imp() const noexcept { return imp_; }
    // True when bound and the implementation's status is valid.
    bool isValid() const;
    // The implementation's status (virtual status()), or the unbound status.
    JXDBStatus status() const;
    // The library's phrase book; an unbound handle answers with a book of empty texts.
    const JXDBPhraseBook& phraseBook() const;
    // The tracer of the database's status.
    JXDBTracer& tracer() const;

    // A table named `name` (the library's tableImp). Reaches no server.
    JXDBTable table(const JXCString& name) const;
    // A new selector, without or with a criterion (the library's selectorImp). Reaches no server.
    JXDBSelector selector() const;
    JXDBSelector selector(const JXDBCriterion& criterion) const;
    // A new connection, made by the library and opened, every time it is called. When opening
    // fails the connection's status holds the failure (and isValid() is false).
    JXDBConnection connection() const;
    // Runs `sql` as given on `connection` (the library's executeSql). Running it is the job: the
    // text is not checked.
    JXDBResult executeSql(const JXCString& sql, const JXDBConnection& connection) const;
    // A cursor over `sql` on `connection` (the library's cursorImp).
    JXDBCursor cursor(const JXCString& sql, const JXDBConnection& connection,
                      JXDBCursor::CursorType type = JXDBCursor::Sequential,
                      JXDBCursor::CursorAccess access = JXDBCursor::Read) const;
    JXDBCursor cursor(const JXCString& sql, const JXDBSchema& columns, const JXDBConnection& connection,
                      JXDBCursor::CursorType type = JXDBCursor::Sequential,
                      JXDBCursor::CursorAccess access = JXDBCursor::Read) const;
    // A stored procedure named `name`; the library may look it up on `connection`.
    JXDBStoredProc storedProc(const JXCString& name, const JXDBConnection& connection) const;

    // DDL and the table list, passed to the library; an unbound handle returns its status (or an
    // unbound table).
    JXDBStatus createTable(const JXCString& name, const JXDBSchema& schema, const JXDBConnection& connection) const;
    JXDBStatus createView(const JXCString& name, const JXDBSelectorBase& selector, const JXDBConnection& connection) const;
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXDBSelectorBase& selector,
                          const JXDBConnection& connection) const;
    JXDBStatus createView(const JXCString& name, const JXCString& sql, const JXDBConnection& connection) const;
    JXDBStatus createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                          const JXDBConnection& connection) const;
    JXDBStatus createProcedure(const JXCString& name, const JXCString& body, const JXDBSchema& parameters,
                               const JXDBConnection& connection) const;
    JXDBStatus createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection) const;
    JXDBStatus dropView(const JXCString& name, const JXDBConnection& connection) const;
    // Tables, views and synonyms matching the patterns; typeMask 1 user tables, 2 system tables,
    // 4 views, 8 synonyms.
    JXDBTable dbTables(const JXDBConnection& connection, const JXCString& namePattern,
                       const JXCString& ownerPattern, int typeMask) const;

    // The implementation's names and settings (empty / 0 when unbound). The password is not
    // offered here.
    JXCString serverType() const;
    JXCString serverName() const;
    JXCString userName() const;
    JXCString dbName() const;
    JXCString version() const;
    int autoCommit() const;
    void setAutoCommit(int on) const;

private:
    JXDBDatabaseImp* imp_;
};

#endif
