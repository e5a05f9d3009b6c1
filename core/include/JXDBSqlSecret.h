#ifndef JXDBSQLSECRET_H
#define JXDBSQLSECRET_H

#include "JXCString.h"

// The text of a SQL statement as a trace or a log may show it: every password the statement
// carries is replaced by "***", everything else stays as it was written. The statement is read as
// SQL tokens (blanks, comments, string literals and quoted names as both servers read them; an
// unterminated literal or comment runs to the end), so a secret is found whatever its case,
// spacing or quoting, and nothing inside a literal or a quoted name is taken for a keyword. A
// literal that holds a statement itself (EXECUTE IMMEDIATE, exec of a string) is masked the same
// way.
//
// A secret is the value token and whatever is written against it without a blank (a comma or a
// semicolon ends it), found in these places:
//   IDENTIFIED BY secret [, secret ...]   (Oracle: CREATE / ALTER USER, GRANT ... TO, roles,
//   IDENTIFIED BY VALUES secret            database links; the REPLACE secret that may follow)
//   sp_password caller_pwd, new_pwd ...    (Sybase, by position or as @caller_pwd = / @new_pwd =)
//   sp_addlogin loginame, passwd ...       (Sybase, by position or as @passwd =)
JXCString jxdbMaskSqlSecrets(const JXCString& sql);

#endif
