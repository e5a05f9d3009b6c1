// One named table, view or synonym of an Oracle database: its catalog look-up, its DDL and the
// factory of the library's row changers.
#ifndef JXDB_ORACLE_DATABASE_TABLE_IMP_H
#define JXDB_ORACLE_DATABASE_TABLE_IMP_H

#include "JXDBDatabaseTableImp.h"

class JXSet;

// The name is an object name or OWNER.OBJECT, in any case (looked up upper-cased, the connected
// user being the owner when none is named). exists() reads the columns from ALL_TAB_COLUMNS, with
// ALL_VIEWS telling a view, and follows synonyms (the connected user's, then PUBLIC ones) through
// ALL_SYNONYMS; the schema is then the target's. A name the catalog does not know gives exists()
// 0 and a schema that says NotFound; a failed catalog query also leaves its error in the table's
// status. DDL runs on a copy of the table's status; every name written into it must be an SQL
// name, and the statement pattern of privilege() the phrase book's Grant or Revoke.
class JXDBOracleDatabaseTableImp : public JXDBDatabaseTableImp {
public:
    JXDBOracleDatabaseTableImp(const JXDBDatabase& database, const JXCString& name);
    JXDBOracleDatabaseTableImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status);
    ~JXDBOracleDatabaseTableImp() override;

    JXDBStatus status() const { return *this; }

    // 1 when the catalog knows the table (answered from the last look-up unless `force`).
    int exists(const JXDBConnection& connection, int force) override;
    // ALTER TABLE name ADD <column definition>
    JXDBStatus addColumn(const JXDBColumn& column, const JXDBConnection& connection) override;
    // Always NotSupported; nothing is sent.
    JXDBStatus dropColumn(const JXDBColumn& column, const JXDBConnection& connection) override;
    // GRANT privilege [(columns)] ON name TO grantee, or REVOKE ... FROM, by the pattern given.
    JXDBStatus privilege(const JXCString& statementPattern, const JXCString& privilege, const JXDBSchema& columns,
                         const JXCString& grantee, const JXDBConnection& connection) override;
    // CREATE [UNIQUE] INDEX index ON name(columns); `clustered` is not read.
    JXDBStatus createIndex(const JXCString& indexName, const JXDBSchema& columns, const JXDBConnection& connection,
                           int unique, int clustered) override;
    // DROP VIEW or DROP TABLE, as the catalog tells.
    JXDBStatus drop(const JXDBConnection& connection) override;
    // DROP INDEX index
    JXDBStatus dropIndex(const JXCString& indexName, const JXDBConnection& connection) override;

    // The library's changers, around the table handle given.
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

    // Reads the columns of OWNER.OBJECT into the schema, following a synonym when the catalog has
    // no such table or view; `visited` (keys OWNER.OBJECT, owned by the set) stops synonym loops.
    // 1 when columns were found.
    int getSchema(const JXCString& user, const JXCString& owner, const JXCString& object,
                  const JXDBConnection& connection, JXSet& visited);
    // The target of the synonym `synonym` of `owner`: 1 and the target's owner and object, or 0.
    int translateSynonym(const JXCString& owner, const JXCString& synonym, JXCString& targetOwner,
                         JXCString& targetObject, const JXDBConnection& connection);

private:
    // Runs a DDL text through the call layer on a copy of the table's status; gives that status.
    JXDBStatus run(const JXCString& sql, const JXDBConnection& connection) const;
    // A failed catalog query: kept in the table's status and in the schema.
    void catalogFailed(const JXDBStatus& failure);
};

#endif
