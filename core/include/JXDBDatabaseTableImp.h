#ifndef JXDBDATABASETABLEIMP_H
#define JXDBDATABASETABLEIMP_H

#include "JXDBTableImp.h"

// Base of an access library's database table: a named table or view of the server. Subclasses
// look it up in the catalog in exists(), filling schema_ and setting exists_ (1 once found) and
// isView_ (1 for a view). Building one never reaches the server.
class JXDBDatabaseTableImp : public JXDBTableImp {
public:
    JXDBDatabaseTableImp(const JXDBDatabase& database, const JXCString& name,
                         const JXDBStatus& status = JXDBStatus());
    ~JXDBDatabaseTableImp() override;

    // Default: exists_ (the core cannot look anything up itself).
    int exists(const JXDBConnection& connection, int force) override;
    // exists(connection, 0), then isView_.
    int isView(const JXDBConnection& connection) override;
    // Every row: the book's SelectAllFrom of the table name run through the database's
    // executeSql, then the reader of the first result table. A table name that is not an SQL name
    // gives a reader carrying InvalidUsage naming it; nothing is sent.
    JXDBReader reader(const JXDBTable& table, const JXDBConnection& connection) override;

protected:
    int exists_;
    int isView_;
};

#endif
