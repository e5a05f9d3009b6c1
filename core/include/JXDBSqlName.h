#ifndef JXDBSQLNAME_H
#define JXDBSQLNAME_H

#include "JXCString.h"
#include "JXDBStatus.h"

class JXDBSchema;

// The one check of SQL names that the core and the access libraries run on every name a caller
// hands in before they write it into SQL text (tables, views, columns, aliases, indexes,
// procedures, parameters, grantees, database names, privileges). A name that fails gives
// InvalidUsage with a message naming it, and nothing is sent. The core's own SQL writing (column
// references, column lists and aliases of expressions, FROM and INTO tables of selectors, the
// targets and columns of inserters, updaters and deleters, a table's reader and cursors) goes
// through jxdbAppendSqlName.
//
// A part is a plain identifier (a letter, '_' or '#' first, then letters, digits, '_', '$' and '#';
// bytes of 0x80 and above count as letters; at most 128 bytes) or a double-quoted identifier (1 to
// 128 bytes between the quotes, none of them a double quote, NUL, CR or LF).
enum JXDBSqlNameKind {
    // One to four parts joined by '.'; inner parts may be empty ("db..table"), the first and the
    // last may not.
    JXDBQualifiedName,
    // One part (columns, indexes, parameters of servers without '@', grantees such as PUBLIC).
    JXDBSimpleName,
    // A qualified name, optionally followed by ';' and a group number of digits (Sybase procedures).
    JXDBProcedureName,
    // '@' followed by one plain identifier (Sybase parameters).
    JXDBParameterName
};

// Ok when `name` is a name of `kind`; else InvalidUsage with JXMessage(JXDB_INVALIDUSAGE,
// "SQL name", name) (bytes below 0x20 shown as '?').
JXDBStatus jxdbCheckSqlName(const JXCString& name, JXDBSqlNameKind kind = JXDBQualifiedName);
// True when `name` is a name of `kind`.
bool jxdbIsSqlName(const JXCString& name, JXDBSqlNameKind kind = JXDBQualifiedName);
// Appends `name` to `sql` when it is a name of `kind`. Otherwise `sql` is left as it was, the
// refusal of jxdbCheckSqlName is recorded in `status` (setError, so an earlier error stays) and
// the result is false.
bool jxdbAppendSqlName(JXCString& sql, const JXCString& name, JXDBSqlNameKind kind, JXDBStatus& status);
// The same check for the name of every column of `columns`, in order (column lists of tables,
// views and indexes; procedure parameters): Ok when all pass, else the refusal of the first that
// fails. An empty name fails too, so a library that reports empty names as Missing checks for them
// first.
JXDBStatus jxdbCheckSqlNames(const JXDBSchema& columns, JXDBSqlNameKind kind = JXDBSimpleName);

// Ok when `privileges` is one keyword of the server's list `keywords` (a null-terminated array,
// compared ignoring ASCII case, with single blanks inside multi-word keywords such as "ALL
// PRIVILEGES"), or several of them separated by commas (blanks around them allowed); else
// InvalidUsage with JXMessage(JXDB_INVALIDUSAGE, "SQL privilege", privileges).
JXDBStatus jxdbCheckSqlPrivilege(const JXCString& privileges, const char* const* keywords);

#endif
