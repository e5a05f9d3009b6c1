// GRANT and REVOKE of object privileges, kept in the OCI7$GRANTS table of the object's schema:
// checked for form and against the object (its kind takes only its privileges), the columns, the
// grantee and the grantor, with the server's errors. The privileges are recorded, not enforced.
#ifndef OCI7_PRIVILEGES_H
#define OCI7_PRIVILEGES_H

#include <sqlite3.h>

#include <functional>
#include <string>

#include "errors.h"
#include "translator.h"

namespace oci7 {

// The object a privilege statement names, found by the session.
struct GrantedObject {
    std::string schema;  // its SQLite schema name
    std::string owner;
    std::string name;
    std::string type;  // TABLE, VIEW, PROCEDURE, FUNCTION
};

// Grants or revokes, as `grantor`. `isUser` tells the server's users. Errors: 990 no such
// privilege, 2224 / 2225 / 2204 one the object does not take, 969 columns for a privilege that
// takes none, 904 no such column, 1917 no such grantee, 1749 to or from oneself, 1031 the grantor
// may not grant it, 1927 revoking what the grantor did not grant, 1750 revoking by column.
Failure grantPrivileges(sqlite3* db, const GrantedObject& object, const std::string& grantor,
                        const PrivilegeStatement& statement, const std::function<bool(const std::string&)>& isUser);
Failure revokePrivileges(sqlite3* db, const GrantedObject& object, const std::string& grantor,
                         const PrivilegeStatement& statement, const std::function<bool(const std::string&)>& isUser);

}  // namespace oci7

#endif
