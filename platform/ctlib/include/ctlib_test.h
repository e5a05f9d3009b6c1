// ctlib_test.h - the test interface of the stand-in Client-Library: making servers, logins and
// databases; looking at what a server holds and what each connection sent; injecting messages,
// failures and dead connections; counting handles, misuse and calls.
//
// Not part of Client-Library: only tests and tools include it. All functions are thread-safe.
#ifndef CTLIB_TEST_H
#define CTLIB_TEST_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ctpublic.h"

namespace ctlibtest {

// ---- Servers ---------------------------------------------------------------------------------

// Sets the server root for this process (overrides CTLIB_SERVER_ROOT); serverRoot() reads it.
void setServerRoot(const std::string& directory);
std::string serverRoot();
// Makes a fresh temporary directory (mkdtemp under $TMPDIR or /tmp), sets it as the server root
// and returns it; empty on failure.
std::string makeTemporaryServerRoot();
// Removes a directory made by makeTemporaryServerRoot and everything in it.
void removeServerRoot(const std::string& directory);

// Each returns true on success; on failure false, with the reason in *error when given.
// A new server below the root: databases master and sybsystemprocs, login "sa" with saPassword.
bool createServer(const std::string& server, const std::string& saPassword, std::string* error = nullptr);
// A login with a salted password hash and a default database (which need not exist yet).
bool createLogin(const std::string& server, const std::string& login, const std::string& password,
                 const std::string& defaultDatabase = "master", std::string* error = nullptr);
// A user database owned by ownerLogin (dbo in it).
bool createDatabase(const std::string& server, const std::string& database, const std::string& ownerLogin = "sa",
                    std::string* error = nullptr);
// Makes login a user of the database under the name user (in sysusers).
bool addUser(const std::string& server, const std::string& database, const std::string& login,
             const std::string& user, std::string* error = nullptr);

// Settings of a server for this process: the TDS version connections report (CS_TDS_50 by
// default) and the wait for a lock before the lock error 12205 (2000 ms by default).
void setTdsVersion(const std::string& server, CS_INT version);
void setLockTimeout(const std::string& server, int milliseconds);
// Whether char(n) values are sent padded with blanks to n, as a real server sends them (off by
// default: as stored). The catalog's char columns too: sysobjects.type then reads 'U ', 'V '.
void setCharPadding(const std::string& server, bool pad);
// What ct_capability reports.
void setCapability(CS_INT type, CS_INT capability, CS_BOOL value);

// Runs SQLite SQL directly on a database file of a server, bypassing the client and the
// translator: for asserting on what the server holds. Values come back as text (NULL as nullopt;
// blobs as lower-case hex).
struct QueryResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};
QueryResult query(const std::string& server, const std::string& database, const std::string& sql);

// ---- Procedures ------------------------------------------------------------------------------

// The order of an RPC's last results: its output parameters (CS_PARAM_RESULT) before its return
// status (CS_STATUS_RESULT), the default, or after it.
void setStatusBeforeParameters(const std::string& server, bool statusFirst);

// A procedure written in C++, for what the procedures' SQL subset (server/procedure.h) cannot
// express. It is a procedure of the database like any other: in sysobjects, its parameters in
// syscolumns, a text in syscomments; an RPC or a look-up finds it as it finds the others.
struct NativeParameter {
  std::string name;  // with its '@'
  std::string type;  // as SQL writes it: "int", "varchar(20)", "numeric(10,2)", "datetime", ...
  bool output = false;
  std::optional<std::string> defaultValue;  // an SQL literal ("5", "'x'", "NULL"); none: required
};
// What one call sees and does. Values are texts: numbers as digits ("12.30" for numeric(10,2)),
// date-times "YYYY-MM-DD HH:MM:SS.mmm", char and binary values as their bytes; nullopt is NULL.
struct NativeCall {
  std::map<std::string, std::optional<std::string>> arguments;  // every parameter, by its name
  // Output parameters set by the procedure (the others keep their values).
  std::map<std::string, std::optional<std::string>> outputs;
  struct Result {
    std::vector<std::pair<std::string, std::string>> columns;  // name and type, as for parameters
    std::vector<std::vector<std::optional<std::string>>> rows;
  };
  std::vector<Result> results;  // result sets, in order
  struct Message {
    CS_INT number = 0;
    CS_INT severity = 16;
    std::string text;
  };
  std::vector<Message> messages;  // delivered before the result sets
  CS_INT status = 0;              // the return status
};
using NativeProcedure = std::function<void(NativeCall&)>;
// Makes the procedure `name` (owned by dbo) in a database of a server; false (with the reason)
// when the name is taken or a type is unknown.
bool registerNativeProcedure(const std::string& server, const std::string& database, const std::string& name,
                             const std::vector<NativeParameter>& parameters, NativeProcedure body,
                             std::string* error = nullptr);

// ---- Connections -----------------------------------------------------------------------------

// The id of a connection in the journal; 0 for an unknown handle.
long connectionId(CS_CONNECTION* connection);
// Server state of an open connection (-1 / empty when not connected).
int trancount(CS_CONNECTION* connection);
int isolation(CS_CONNECTION* connection);
std::string currentDatabase(CS_CONNECTION* connection);
// Makes @@name (without "@@", e.g. "isolation") answer value on this connection.
void overrideGlobal(CS_CONNECTION* connection, const std::string& name, long long value);
// Marks the connection dead: CS_CON_STATUS reads CS_CONSTAT_DEAD and calls that need the server
// fail with a client message.
void markDead(CS_CONNECTION* connection);

// Every command sent, in order: the connection, its server and database at the time, and what
// was sent. Logins are not recorded; passwords never appear.
//   kind "language":       text is the batch exactly as sent
//   kind "cursor declare": name is the cursor, text its SELECT, option CS_FOR_UPDATE,
//                          CS_READ_ONLY or CS_UNUSED
//   kind "cursor rows":    option is the count
//   kind "cursor open"
//   kind "cursor update":  name is the table, text the UPDATE
//   kind "cursor delete":  name is the table
//   kind "cursor close":   option is CS_DEALLOC or CS_UNUSED
//   kind "send data":      name is the descriptor's "table.column", option the value's length
//   kind "rpc":            name is the procedure as named, parameters what ct_param gave
// The requests of one ct_send share its number `send` (numbers rise with every ct_send).
struct JournalEntry {
  long connection = 0;
  std::string server;
  std::string database;
  std::string text;
  long send = 0;
  std::string kind = "language";
  std::string name;
  CS_INT option = CS_UNUSED;
  // An RPC's parameters, in order: name (may be empty), datatype, status (CS_RETURN, ...), and
  // the value as text (numbers plainly, date-times "YYYY/MM/DD HH:MM:SS:mmm", binary in hex),
  // nullopt for NULL.
  struct Parameter {
    std::string name;
    CS_INT datatype = 0;
    CS_INT status = 0;
    std::optional<std::string> value;
  };
  std::vector<Parameter> parameters;
};
std::vector<JournalEntry> journal();
void clearJournal();

// ---- Injection -------------------------------------------------------------------------------

// A server message delivered by the next call on the connection that talks to the server
// (ct_connect, ct_command, ct_send, ct_results, ct_fetch, ct_describe, ct_bind, ct_res_info,
// ct_close, ct_cmd_alloc, ct_cmd_drop, ct_con_drop).
void injectServerMessage(CS_CONNECTION* connection, CS_INT number, CS_INT severity, const std::string& text,
                         CS_INT state = 1);
// A client message delivered the same way; with a context instead, by the next context-level
// call on it (ct_init, ct_exit, ct_con_alloc, cs_convert, cs_dt_crack, ...).
void injectClientMessage(CS_CONNECTION* connection, CS_INT number, CS_INT severity, const std::string& text);
void injectClientMessage(CS_CONTEXT* context, CS_INT number, CS_INT severity, const std::string& text);
// The next call of that name (on that connection, or on any when it is null) returns CS_FAIL
// without doing anything; withMessage adds a client message "call(): injected failure".
void injectFailure(const std::string& call, CS_CONNECTION* connection = nullptr, bool withMessage = false);
void clearInjections();

// ---- Counters --------------------------------------------------------------------------------

struct HandleCounts {
  long contexts = 0;
  long connections = 0;
  long commands = 0;
  long cursors = 0;  // declared on a server and not deallocated (nor gone with their connection)
};
// Handles allocated and not dropped, and cursors.
HandleCounts liveHandles();
// Calls made with a dropped or foreign handle (of the wrong kind, or never allocated here).
long misuseCount();
// Calls made with a NULL handle.
long nullHandleCount();
// Messages dropped because no callback was installed.
long droppedMessageCount();
// Calls by name ("ct_connect"), and by name with a key argument: "ct_exit(300)",
// "ct_cancel(6001)", "ct_close(301)", "ct_con_props(get)(9143)".
long callCount(const std::string& key);
// A log of calls, result types, rows fetched, sent texts and messages, while on.
void setCallLog(bool on);
std::vector<std::string> callLog();
// Zeroes the counters above and clears the call log.
void resetCounters();

}  // namespace ctlibtest

#endif
