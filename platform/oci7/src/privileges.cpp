/*
 * Carries out GRANT and REVOKE by checking the statement and then adding or deleting rows in the
 * grants table of the object's schema. Both entry points resolve the privileges first and the
 * grantees second, so a bad name stops them before a row changes. Granting also needs the right to
 * pass the privilege on, unless the grantor owns the object. No transaction is opened here, so
 * undoing the rows written before a later failure is up to the caller.
 */
#include "privileges.h"

#include <ocidfn.h>

#include <algorithm>
#include <set>

#include "server_storage.h"

namespace oci7 {

namespace {

// Each list is also what ALL expands to for its kind of object. The table and procedure lists
// together serve as the list of known names, so a privilege added to the view list alone would be
// refused as unknown.
const std::vector<std::string> kTablePrivileges = {"ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE"};
const std::vector<std::string> kViewPrivileges = {"DELETE", "INSERT", "SELECT", "UPDATE"};
const std::vector<std::string> kProcedurePrivileges = {"EXECUTE"};
const std::set<std::string> kColumnPrivileges = {"INSERT", "REFERENCES", "UPDATE"};

bool isProcedure(const GrantedObject& o) { return o.type == "PROCEDURE" || o.type == "FUNCTION"; }

// Whatever is not a procedure, function or view is treated as a table.
const std::vector<std::string>& privilegesOf(const GrantedObject& o) {
    if (isProcedure(o)) return kProcedurePrivileges;
    return o.type == "VIEW" ? kViewPrivileges : kTablePrivileges;
}

bool contains(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The privileges a statement names, expanded for ALL, each checked against the object.
Failure privilegesNamed(sqlite3* db, const GrantedObject& o, const PrivilegeStatement& st,
                        std::vector<PrivilegeStatement::Privilege>& out) {
    // ALL yields whole-object privileges with no column lists, and needs no checks because they
    // come from the object's own list.
    if (st.all) {
        for (const std::string& p : privilegesOf(o)) out.push_back({p, {}});
        return {};
    }
    for (const PrivilegeStatement::Privilege& p : st.privileges) {
        bool known = contains(kTablePrivileges, p.name) || contains(kProcedurePrivileges, p.name);
        if (!known) return {990, "no privilege " + p.name};
        // The order of the tests picks the error. EXECUTE on a table or view gives 2224, and a
        // table privilege on a procedure gives 2225. What is left can only be a view, such as
        // ALTER on one, since tables take the whole table list.
        if (!contains(privilegesOf(o), p.name)) {
            if (p.name == "EXECUTE") return {2224, "EXECUTE is for procedures"};
            if (isProcedure(o)) return {2225, "procedures take EXECUTE only"};
            return {2204, p.name + " is not for views"};
        }
        if (!p.columns.empty() && !kColumnPrivileges.count(p.name)) return {969, p.name + " takes no columns"};
        // Used only to learn whether the column exists; the null arguments are details that are
        // not wanted.
        for (const std::string& column : p.columns)
            if (sqlite3_table_column_metadata(db, o.schema.c_str(), o.name.c_str(), column.c_str(), nullptr, nullptr,
                                              nullptr, nullptr, nullptr) != SQLITE_OK)
                return {OCI7_INVALID_COLUMN, "no column " + column};
        out.push_back(p);
    }
    return {};
}

Failure checkGrantees(const PrivilegeStatement& st, const std::string& grantor,
                      const std::function<bool(const std::string&)>& isUser) {
    for (const std::string& g : st.grantees) {
        // Applies to both statements: a grantor can neither grant to nor revoke from itself.
        // PUBLIC is no user, so it is let through without asking isUser.
        if (g == grantor) return {1749, "no grants to or from oneself"};
        if (g != "PUBLIC" && !isUser(g)) return {1917, "user or role '" + g + "' does not exist"};
    }
    return {};
}

std::string grantsTable(const GrantedObject& o) { return "\"" + o.schema + "\".\"OCI7$GRANTS\""; }

// Whether `grantor` (or PUBLIC) holds the privilege with the right to grant it on.
bool mayGrant(sqlite3* db, const GrantedObject& o, const std::string& grantor, const std::string& privilege) {
    std::string sql = "SELECT 1 FROM " + grantsTable(o) +
                      " WHERE OBJECT_NAME = ?1 AND GRANTEE IN (?2, 'PUBLIC') AND PRIVILEGE = ?3 AND GRANTABLE = 'YES'";
    sqlite3_stmt* stmt = nullptr;
    bool ok = false;
    // If the query cannot be prepared, ok stays false and the answer is no. Finalizing the null
    // statement afterwards does nothing.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, o.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, grantor.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, privilege.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(stmt) == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
    return ok;
}

// Runs a statement over (object, grantee, privilege, column, grantor, grantable); returns the
// rows it changed.
Failure write(sqlite3* db, const std::string& sql, const std::vector<std::string>& args, int& changed) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return lastFailure(db);
    // SQLite numbers parameters from 1, so args[0] is ?1, and the caller's list must follow the
    // numbering in its SQL.
    for (size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i) + 1, args[i].data(), static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    // The error is read before the statement is finalized, while the connection still reports it.
    // changed means something only on success.
    Failure f = sqlite3_step(stmt) == SQLITE_DONE ? Failure{} : lastFailure(db);
    changed = sqlite3_changes(db);
    sqlite3_finalize(stmt);
    return f;
}

}  // namespace

Failure grantPrivileges(sqlite3* db, const GrantedObject& object, const std::string& grantor,
                        const PrivilegeStatement& statement, const std::function<bool(const std::string&)>& isUser) {
    std::vector<PrivilegeStatement::Privilege> privileges;
    if (Failure f = privilegesNamed(db, object, statement, privileges)) return f;
    if (Failure f = checkGrantees(statement, grantor, isUser)) return f;
    // The owner needs no grant of its own. Anyone else must hold each privilege with the grant
    // option, so ALL on a view takes all four, and this is settled before the first row is
    // written.
    if (object.owner != grantor)
        for (const PrivilegeStatement::Privilege& p : privileges)
            if (!mayGrant(db, object, grantor, p.name)) return {OCI7_INSUFFICIENT_PRIVILEGES, "no right to grant " + p.name};
    // Granting again updates the existing row, and the option can only be gained: NO followed by
    // YES gives YES, and YES followed by NO stays YES. The six values must match the column order
    // of the table.
    const std::string sql = "INSERT INTO " + grantsTable(object) +
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO UPDATE SET GRANTABLE = CASE WHEN "
                            "excluded.GRANTABLE = 'YES' THEN 'YES' ELSE GRANTABLE END";
    const std::string grantable = statement.grantOption ? "YES" : "NO";
    for (const std::string& grantee : statement.grantees) {
        for (const PrivilegeStatement::Privilege& p : privileges) {
            // A privilege without columns still needs one row, so it gets a single empty column
            // name. UPDATE on two columns for two grantees writes four rows.
            std::vector<std::string> columns = p.columns.empty() ? std::vector<std::string>{""} : p.columns;
            for (const std::string& column : columns) {
                int changed = 0;
                if (Failure f = write(db, sql, {object.name, grantee, p.name, column, grantor, grantable}, changed)) return f;
            }
        }
    }
    return {};
}

Failure revokePrivileges(sqlite3* db, const GrantedObject& object, const std::string& grantor,
                         const PrivilegeStatement& statement, const std::function<bool(const std::string&)>& isUser) {
    // The DELETE below does not look at columns, so a column list cannot be honoured and is
    // refused before anything else.
    for (const PrivilegeStatement::Privilege& p : statement.privileges)
        if (!p.columns.empty()) return {1750, p.name + " is revoked from the whole table only"};
    std::vector<PrivilegeStatement::Privilege> privileges;
    if (Failure f = privilegesNamed(db, object, statement, privileges)) return f;
    if (Failure f = checkGrantees(statement, grantor, isUser)) return f;
    const std::string table = grantsTable(object);
    for (const std::string& grantee : statement.grantees) {
        int revoked = 0;
        for (const PrivilegeStatement::Privilege& p : privileges) {
            int changed = 0;
            // Only rows from this grantor go; the same privilege granted by someone else remains.
            // There is no separate test of rights, because a grantor who granted nothing finds no
            // rows and gets 1927.
            if (Failure f = write(db, "DELETE FROM " + table + " WHERE OBJECT_NAME = ?1 AND GRANTEE = ?2 AND PRIVILEGE = ?3 AND GRANTOR = ?4",
                                  {object.name, grantee, p.name, grantor}, changed))
                return f;
            // A privilege named in the statement must have been granted, whereas ALL may pass over
            // missing ones. If only SELECT was granted, revoking ALL deletes that row and
            // succeeds.
            if (!changed && !statement.all) return {1927, "cannot revoke " + p.name + ": not granted"};
            revoked += changed;
        }
        // With ALL, each grantee must lose at least one row; the count starts again for the next
        // one.
        if (!revoked) return {1927, "nothing granted to revoke"};
    }
    return {};
}

}  // namespace oci7
