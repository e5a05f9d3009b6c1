// One logon: a SQLite connection on the user's schema file (other users' schema files attached
// under their names), the server database, the autocommit switch and the session's cursors.
#ifndef OCI7_SESSION_H
#define OCI7_SESSION_H

#include <ocidfn.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog.h"
#include "errors.h"
#include "statement_cache.h"
#include "translator.h"

namespace oci7 {

class Cursor;
struct DescribedArgument;
struct GrantedObject;

// Sessions logged on now, process-wide.
unsigned liveSessionCount();

class Session {
public:
    // Checks the password and opens the session. Fails with 1017, 1005, 12154, or an error about
    // a file (1116, 1578, 1115, 1114) naming it.
    static Failure logon(const std::string& serverDir, const std::string& user, const std::string& password,
                         std::unique_ptr<Session>& out);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    unsigned id() const { return id_; }
    const std::string& user() const { return user_; }
    const std::string& serverDirectory() const { return serverDir_; }
    sqlite3* db() const { return db_; }
    bool autocommit() const { return autocommit_; }
    void setAutocommit(bool on) { autocommit_ = on; }
    // Whether the session's statements wait for locks held by other sessions (for the wait set at
    // logon) or fail at once (NOWAIT).
    void waitForLocks(bool wait);

    // The logon data area the session was opened on.
    const Lda_Def* logonArea() const { return logonArea_; }
    void setLogonArea(const Lda_Def* lda) { logonArea_ = lda; }
    // The file that a failure about a file of the session concerns: of the session's files, the
    // first that cannot be read through on its own; else the session's own schema file.
    std::string failedFile() const;

    TranslationContext context() const;
    // The schema ("main" or a user) a FROM name without owner resolves to, for describing.
    const std::vector<SchemaName>& schemas() const { return schemas_; }

    // Opens a transaction for a statement that writes, unless one is open.
    Failure beginWork();
    // After a successful statement: commits when autocommit is on.
    Failure endStatement();
    Failure commit();
    Failure rollback();

    // Runs translated DDL with an implicit commit before and after.
    Failure runDdl(const Translation& t);
    // Ends the open queries of the session's cursors; true when there was one.
    bool endQueries();
    // Changes whenever a transaction of the session begins or ends.
    unsigned long transactionNumber() const { return transactions_; }
    // Counts the DELETE statements the session ran.
    unsigned long deletes() const { return deletes_; }
    void countDelete() { ++deletes_; }

    // The schema ("main" or a user) holding a table or view, resolved as the SQL of the session
    // resolves names; "" when there is none.
    std::string tableSchema(const FromTable& table) const;
    // The object number of a table; 0 for none (no table, or one the server did not make).
    long long tableObjectId(const FromTable& table) const;
    // The owner of a schema of the session ("main" is the user's own), and the schema of an owner
    // ("" when the session has none for it).
    std::string ownerOf(const std::string& schema) const;
    std::string schemaOf(const std::string& owner) const;
    // The table or view a synonym stands for (following synonyms of synonyms): the user's own, or
    // the named owner's, then a public one. False when the name is no synonym, or it stands for
    // nothing there is; a loop also sets `failure` (1775).
    bool resolveSynonym(const FromTable& written, FromTable& out, Failure& failure) const;
    // What odessp reports of a procedure or function named "name" or "owner.name": 6564 nothing
    // of that name, 20003 an object that cannot be described.
    Failure describeProcedure(const std::string& objectName, std::vector<DescribedArgument>& out) const;
    // Takes the write locks of the files holding the tables, in the session's transaction: at
    // once or not at all with `nowait`, else waiting as any statement does.
    Failure lockTables(const std::vector<FromTable>& tables, bool nowait);
    // Refreshes the catalog tables a statement reads.
    Failure refreshCatalog(const Translation& t);

    // Counts the DDL run by any session of the process, each counted once it has ended: a
    // statement translated with the recorded types of a table before the count it reads now must
    // be translated again.
    static unsigned long ddlRuns();
    // The recorded columns of the table an INSERT names (none when unknown), with where they were read.
    void columnsOf(const FromTable& table, std::vector<ColumnDefinition>& out, ColumnTypesSource& source) const;

    std::set<Cursor*>& cursors() { return cursors_; }
    StatementCache& statementCache() { return statementCache_; }
    // Opens a cursor of the session on a data area (closing what the area held before).
    Cursor* openCursor(Cda_Def* area);

private:
    Session() = default;
    // Whether a schema ("main", a user or "temp") holds a table or view of that name.
    bool holdsTable(const std::string& schema, const std::string& name) const;
    bool isView(const std::string& schema, const std::string& name) const;
    bool serverHasUser(const std::string& name) const;
    // The table, view, procedure or function a GRANT or REVOKE names (synonyms followed).
    Failure findGrantedObject(const FromTable& written, GrantedObject& out) const;
    // CREATE PROCEDURE / FUNCTION: stored valid when its body is of the subset and compiles.
    Failure createProcedure(const ProcedureDefinition& d);
    // Compiles each statement of a body; gives the columns of the cursor variables it opens.
    bool bodyCompiles(const ProcedureDefinition& d, std::vector<std::vector<DescribedArgument>>& cursorColumns);
    // The columns of a view just made, in their order, with their types.
    Failure viewColumns(const Translation& t, std::vector<ColumnDefinition>& out) const;
    // Drops the indexes that hold a column about to be dropped, as the server drops them with it.
    Failure dropIndexesOf(const std::string& schema, const std::string& table, const std::string& column);

    unsigned id_ = 0;
    std::string user_;
    std::string serverDir_;
    sqlite3* db_ = nullptr;
    sqlite3* serverDb_ = nullptr;
    std::vector<SchemaName> schemas_;
    bool autocommit_ = false;
    unsigned long transactions_ = 0;
    unsigned long deletes_ = 0;
    int lockWait_ = 0;
    const Lda_Def* logonArea_ = nullptr;
    std::set<Cursor*> cursors_;
    StatementCache statementCache_;
};

}  // namespace oci7

#endif
