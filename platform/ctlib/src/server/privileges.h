// GRANT and REVOKE: checked against the object (it exists, the privileges apply to what it is,
// the columns are its own) and against the grantees (users of the database, or public), and
// recorded in sysprotects, one row a grantee, privilege and column list (columns: the names as
// given, comma-separated; NULL for the whole object). protecttype 1 grants, 2 revokes columns
// of an object granted whole. Actions: 151 references, 193 select, 195 insert, 196 delete,
// 197 update, 224 execute.
#ifndef CTLIB_SERVER_PRIVILEGES_H
#define CTLIB_SERVER_PRIVILEGES_H

#include "server/session.h"
#include "server/translator.h"

namespace ctlib {

Outcome runPrivilege(Session& session, const Statement& statement);

}  // namespace ctlib

#endif
