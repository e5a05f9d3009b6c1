// A table or view of a Sybase server: its schema from the catalog, its DDL and its row changers.
#ifndef JXDB_SYBCTLIB_DATABASE_TABLE_IMP_H
#define JXDB_SYBCTLIB_DATABASE_TABLE_IMP_H

#include "JXDBDatabaseTableImp.h"

// The schema comes from the catalog of the database the name gives (syscolumns, systypes,
// sysobjects and sysusers of [db.]dbo, master.dbo.syslogins), in column order; a look-up that finds
// it fills the schema and remembers that it exists (and whether it is a view) until a forced one.
// A name without an owner is looked for as the current user's, then as dbo's. DDL statements are
// built from the phrase book and run through the database's executeSql; every name written into
// them passes the core's SQL name check first (InvalidUsage naming it, nothing sent).
class JXDBSybCtLibDatabaseTableImp : public JXDBDatabaseTableImp {
public:
    JXDBSybCtLibDatabaseTableImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status);
    ~JXDBSybCtLibDatabaseTableImp() override;

    JXDBStatus status() const { return *this; }

    // do_exists(connection, force, 0).
    int exists(const JXDBConnection& connection, int force) override;
    // The catalog look-up: 1 when the object exists (schema, exists_ and isView_ filled), else 0
    // with a schema whose status is NotFound. With `dbo` the owner is dbo whatever the name says.
    // Answers 0 at once while this object's status is not valid; a failed catalog query is
    // recorded there.
    int do_exists(const JXDBConnection& connection, int force, int dbo);

    // ALTER TABLE name ADD <definition>, the definition as createTable writes it (with NULL or
    // NOT NULL).
    JXDBStatus addColumn(const JXDBColumn& column, const JXDBConnection& connection) override;
    // Always NotSupported: Sybase cannot drop a column.
    JXDBStatus dropColumn(const JXDBColumn& column, const JXDBConnection& connection) override;
    // `statementPattern` must be the book's Grant or Revoke (%0 the privilege, %1 the table with
    // an optional column list, %2 the grantee); the privilege must be the server's keywords (ALL,
    // SELECT, INSERT, UPDATE, DELETE, REFERENCES, EXECUTE, comma-separated) and the grantee a name
    // or PUBLIC. Anything else gives InvalidUsage, and nothing is sent.
    JXDBStatus privilege(const JXCString& statementPattern, const JXCString& privilege, const JXDBSchema& columns,
                         const JXCString& grantee, const JXDBConnection& connection) override;
    // CREATE [UNIQUE ][CLUSTERED ]INDEX name ON table(c1,c2).
    JXDBStatus createIndex(const JXCString& name, const JXDBSchema& columns, const JXDBConnection& connection,
                           int unique, int clustered) override;
    // DROP VIEW or DROP TABLE, as the catalog says; once done the object no longer counts as
    // existing.
    JXDBStatus drop(const JXDBConnection& connection) override;
    // DROP INDEX table.name.
    JXDBStatus dropIndex(const JXCString& name, const JXDBConnection& connection) override;

    // The library's own row changers for `table`.
    JXDBDeleter deleter(const JXDBTable& table) const override;
    JXDBDeleter deleter(const JXDBTable& table, const JXDBCriterion& criterion) const override;
    JXDBUpdater updater(const JXDBTable& table) const override;
    JXDBUpdater updater(const JXDBTable& table, const JXDBCriterion& criterion) const override;
    JXDBInserter inserter(const JXDBTable& table) const override;
    JXDBInserter inserter(const JXDBTable& table, const JXDBSelector& selector) const override;
    JXDBInserter inserter(const JXDBTable& table, const JXDBCompoundSelector& selector) const override;
    JXDBInserter inserter(const JXDBTable& table, const JXDBSchema& columns) const override;
    JXDBInserter inserter(const JXDBTable& table, const JXDBSelector& selector,
                          const JXDBSchema& columns) const override;
    JXDBInserter inserter(const JXDBTable& table, const JXDBCompoundSelector& selector,
                          const JXDBSchema& columns) const override;

private:
    // Runs a statement through the database's executeSql and returns its result's status.
    JXDBStatus run(const JXCString& sql, const JXDBConnection& connection) const;
    // The common checks of the DDL on a connection: its status, then its database's.
    static JXDBStatus checkConnection(const JXDBConnection& connection);
};

#endif
