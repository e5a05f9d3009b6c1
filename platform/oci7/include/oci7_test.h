// oci7_test.h - the stand-in client library's test interface (C++).
//
// Makes embedded servers and users, sets server parameters, looks at what a server holds
// without going through the calls, and records and steers the calls: a journal of every call and
// statement (never a password), error injection into the next call, call counters.
// Everything here is process-wide and safe to call from any thread.
#ifndef OCI7_OCI7_TEST_H
#define OCI7_OCI7_TEST_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace oci7test {

// ---- Servers ------------------------------------------------------------------------------
// A server is a directory: server.db (users, parameters) and one schema file <USER>.db per user.

// The directory of servers logons use now: the override, else $OCI7_SERVER_ROOT, else
// $HOME/.oci7, else ./.oci7.
std::string serverRoot();
// Overrides the directory of servers for this process; "" goes back to the environment.
void setServerRoot(const std::string& root);
// The directory of the server a logon with this alias reaches under root ("" is "default").
std::string serverPath(const std::string& root, const std::string& alias);

// Creates the server directory (and its parents) with its server database, if not there yet,
// with the default parameters row_locking = ALWAYS, serializable = FALSE. 0 on success, else an
// error number (1114 when the directory cannot be made; for its file, as for any file of the
// server: 1116 it cannot be opened, 1578 it is damaged, 1115 / 1114 reading / writing fails).
int createServer(const std::string& serverDir);
// Adds a user (name folded to upper case) with a salted password hash and an empty schema
// file; a user that exists gets the new password. 0; an error about a file (as createServer);
// 1005 empty password; 988 a password holding a NUL byte.
int createUser(const std::string& serverDir, const std::string& user, const std::string& password);

// Sets or adds a V$PARAMETER row of the server; removeParameter deletes it. 0, or an error about
// a file (as createServer).
int setParameter(const std::string& serverDir, const std::string& name, const std::string& value);
int removeParameter(const std::string& serverDir, const std::string& name);

// The schema file of a user of the server.
std::string schemaFile(const std::string& serverDir, const std::string& user);

// The result of a direct query: rc 0 on success, else the SQLite code with its message.
struct QueryResult {
    int rc = 0;
    std::string error;
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;  // NULL as nullopt; blobs as bytes
};
// Runs SQLite SQL straight on the user's schema file, outside every session: it sees committed
// data only, and may also change it (fixtures). For asserting on what the server holds.
QueryResult query(const std::string& serverDir, const std::string& user, const std::string& sql);
// The Oracle type recorded for a column of a user's table ("VARCHAR2(10)", "NUMBER(10,2)",
// "LONG", ...), or "" when none is recorded.
std::string declaredType(const std::string& serverDir, const std::string& user,
                         const std::string& table, const std::string& column);

// ---- Privileges ------------------------------------------------------------------------------
// A privilege granted on an object of a user's schema (column "" for the whole object).
struct Grant {
    std::string object;
    std::string grantee;
    std::string privilege;
    std::string column;
    std::string grantor;
    bool grantable = false;
};
// The privileges granted on the objects of `owner`'s schema, ordered by object, grantee,
// privilege and column (committed ones only).
std::vector<Grant> grants(const std::string& serverDir, const std::string& owner);

// ---- Native procedures ---------------------------------------------------------------------
// Procedures and functions written in C++, for what the body subset the server runs cannot
// express (ociapr.h). odessp describes them and call blocks run them like stored ones; they are
// neither in the catalog views nor droppable. Types and modes are the numbers odessp reports:
// types 1 VARCHAR2, 2 NUMBER, 8 LONG, 12 DATE, 23 RAW, 24 LONG RAW, 96 CHAR, 102 cursor
// variable; modes 0 IN, 1 OUT, 2 IN OUT.
struct NativeColumn {
    std::string name;
    int type = 1;
    int length = 0;
    int precision = 0;
    int scale = 0;
};
struct NativeParameter {
    std::string name;  // upper case
    int mode = 0;
    int type = 1;
    int length = 0;
    int precision = 0;
    int scale = 0;
    std::vector<NativeColumn> cursorColumns;  // a cursor variable: the columns of its rows
};
// One call. `values` holds one value per parameter, as the server keeps values in text (numbers
// as decimal text, dates as "YYYY-MM-DD HH:MM:SS", RAW values as their bytes; nullopt for NULL):
// on entry the IN and IN OUT values; the body sets the OUT and IN OUT ones, `returnValue` for a
// function, for a cursor variable the query (the server's SQL) it is opened for in
// `cursorQueries`, or an error (`errorCode` 20000 to 20999 with `errorMessage`, as
// RAISE_APPLICATION_ERROR raises one).
struct NativeCall {
    std::vector<std::optional<std::string>> values;
    std::vector<std::string> cursorQueries;
    std::optional<std::string> returnValue;
    int errorCode = 0;
    std::string errorMessage;
};
struct NativeProcedure {
    std::string owner;  // upper case; the schema it belongs to
    std::string name;   // upper case
    std::vector<NativeParameter> parameters;
    bool isFunction = false;
    NativeParameter returns;  // a function's return type (name and mode unused)
    std::function<void(NativeCall&)> body;
};
// Registers a procedure for the server at serverDir (replacing one of the same owner and name).
void registerNativeProcedure(const std::string& serverDir, const NativeProcedure& procedure);
void clearNativeProcedures();

// ---- Journal -------------------------------------------------------------------------------
// One entry per call: the session it belongs to (0 when none), the call's name, its key argument
// (the uid without password for olog, the SQL for oparse, the placeholder for binds, the row
// count asked for fetches), its return code and rpc afterwards.
struct JournalEntry {
    unsigned long sequence = 0;
    unsigned session = 0;
    std::string user;
    std::string call;
    std::string text;
    int rc = 0;
    unsigned long rpc = 0;
};
std::vector<JournalEntry> journal();
// The journal as text, one line per entry: "<session> <call> rc=<rc> rpc=<rpc> <text>".
std::string journalText();
void clearJournal();
// At most this many entries are kept (the oldest go first); default 100000.
void setJournalLimit(unsigned long entries);

// ---- Injection -------------------------------------------------------------------------------
// A later call named `call` ("" for any call except oerhms and opinit) fails with `code`
// without doing anything else: the next one, or the one after `skip` further such calls (skip 1:
// the second). Injections queue up in order; each fires once.
void injectError(const std::string& call, int code, unsigned skip = 0);
void clearInjections();

// ---- Counters and switches -----------------------------------------------------------------
unsigned long opinitCount();
// Calls made under this name since the last reset.
unsigned long callCount(const std::string& call);
void resetCounters();
// How long statements of every later logon wait for a lock another session holds, in
// milliseconds, before they fail with 54 (default 10000; 0: not at all). NOWAIT statements never
// wait.
void setLockTimeout(int milliseconds);
int lockTimeout();
// Marks a session dead: every later call on it or its cursors fails with 3114.
void markSessionDead(unsigned session);
// Sessions logged on now.
unsigned sessionCount();

}  // namespace oci7test

#endif  // OCI7_OCI7_TEST_H
