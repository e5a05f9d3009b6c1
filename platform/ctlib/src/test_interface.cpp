// The test interface of ctlib_test.h.
#include "ctlib_test.h"

#include <ftw.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "api.h"
#include "capabilities.h"
#include "server/cursor.h"
#include "server/journal.h"
#include "server/native_procedures.h"
#include "server/procedure.h"
#include "server/numeric_columns.h"
#include "server/server.h"
#include "server/session.h"
#include "server/sqlite_util.h"

namespace ctlibtest {

using ctlib::Registry;
using ctlib::HandleKind;

namespace {

// Passes `ok` through. The reason is written only on failure, so on success the caller's string
// keeps its old content; `error` may be null.
bool report(bool ok, const std::string& reason, std::string* error) {
  if (!ok && error != nullptr) *error = reason;
  return ok;
}

std::shared_ptr<ctlib::Server> findServer(const std::string& server, std::string& reason) {
  return ctlib::Server::find(server, reason);
}

// The handle is looked up in the registry before it is dereferenced, so a closed or foreign
// pointer gives null. A live connection that has no session gives null as well, so callers must
// test the result.
ctlib::Session* sessionOf(CS_CONNECTION* connection) {
  if (!Registry::instance().isLive(connection, HandleKind::Connection)) return nullptr;
  return connection->session.get();
}

// remove() deletes files and empty directories alike. Its nonzero result on failure makes nftw
// stop the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

void setServerRoot(const std::string& directory) { ctlib::setServerRoot(directory); }
std::string serverRoot() { return ctlib::serverRoot(); }

std::string makeTemporaryServerRoot() {
  // An empty TMPDIR counts as unset; otherwise the pattern would begin at the file system's root.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ctlib-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
  // the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return std::string();
  std::string directory(buffer.data());
  // The new directory becomes the server root at once. When mkdtemp fails, the function returns an
  // empty string and the former root stays in force.
  ctlib::setServerRoot(directory);
  return directory;
}

// FTW_DEPTH visits a directory's contents before the directory itself, which is therefore empty
// when remove() reaches it. FTW_PHYS keeps the walk from following symbolic links, so a link is
// deleted but not what it points to. The configured server root is not changed, and a failed
// removal is not reported.
void removeServerRoot(const std::string& directory) {
  if (directory.empty() || directory == "/") return;
  ::nftw(directory.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool createServer(const std::string& server, const std::string& saPassword, std::string* error) {
  std::string reason;
  // report takes the reason by reference and reads it only after create has run, so the order in
  // which the arguments are evaluated does not matter.
  return report(ctlib::Server::create(server, saPassword, reason), reason, error);
}

bool createLogin(const std::string& server, const std::string& login, const std::string& password,
                 const std::string& defaultDatabase, std::string* error) {
  std::string reason;
  auto s = findServer(server, reason);
  // When the server is not found, the && skips the call, and the reason left by findServer is the
  // one reported. createDatabase and addUser work in the same way.
  return report(s && s->createLogin(login, password, defaultDatabase, reason), reason, error);
}

bool createDatabase(const std::string& server, const std::string& database, const std::string& ownerLogin,
                    std::string* error) {
  std::string reason;
  auto s = findServer(server, reason);
  return report(s && s->createDatabase(database, ownerLogin, reason), reason, error);
}

bool addUser(const std::string& server, const std::string& database, const std::string& login,
             const std::string& user, std::string* error) {
  std::string reason;
  auto s = findServer(server, reason);
  return report(s && s->addUser(database, login, user, reason), reason, error);
}

void setTdsVersion(const std::string& server, CS_INT version) {
  std::string reason;
  // An unknown server is passed over without notice, as in the other setters here that take a
  // server name.
  if (auto s = findServer(server, reason)) s->setTdsVersion(version);
}

void setLockTimeout(const std::string& server, int milliseconds) {
  std::string reason;
  if (auto s = findServer(server, reason)) s->setLockTimeoutMs(milliseconds);
}

void setCapability(CS_INT type, CS_INT capability, CS_BOOL value) { ctlib::setCapabilityValue(type, capability, value); }

void setCharPadding(const std::string& server, bool pad) {
  std::string reason;
  if (auto s = findServer(server, reason)) s->setPadChars(pad);
}

void setStatusBeforeParameters(const std::string& server, bool statusFirst) {
  std::string reason;
  if (auto s = findServer(server, reason)) s->setStatusFirst(statusFirst);
}

// Declares a procedure whose body is C++ code: builds a CREATE PROCEDURE text, parses it, records
// it in the database and only then registers the body. A failure at an earlier step therefore
// leaves no body registered.
bool registerNativeProcedure(const std::string& server, const std::string& database, const std::string& name,
                             const std::vector<NativeParameter>& parameters, NativeProcedure body, std::string* error) {
  std::string reason;
  auto s = findServer(server, reason);
  if (!s) return report(false, reason, error);
  // The procedure as its CREATE would read: the server keeps it so, and finds it so.
  std::string text = "create procedure " + name;
  // Parameters "@a" of type int with default 1 and "@b" of type int for output give " @a int = 1,
  // @b int output". Names, types and defaults go in as written, so a default that is a string must
  // bring its own quotes.
  for (size_t k = 0; k < parameters.size(); ++k) {
    const NativeParameter& p = parameters[k];
    text += (k == 0 ? " " : ", ") + p.name + " " + p.type;
    if (p.defaultValue) text += " = " + *p.defaultValue;
    if (p.output) text += " output";
  }
  text += " as /* native procedure */";
  ctlib::Procedure procedure;
  ctlib::CompileError compile;
  if (!ctlib::parseProcedure(text, procedure, compile)) return report(false, compile.text, error);
  const std::string path = s->databasePath(database);
  // The existence test comes first, so a missing database is never opened. In that case no reason
  // has been set, and the message below names the database instead.
  sqlite3* db = s->databaseExists(database) ? ctlib::openDatabase(path, false, s->lockTimeoutMs(), reason) : nullptr;
  if (db == nullptr) return report(false, reason.empty() ? "no database " + database : reason, error);
  CS_INT number = 0;
  const bool recorded = ctlib::recordProcedure(db, "main", procedure, 1, text, number, reason);
  // Closed before the result is examined, so that both outcomes release the connection.
  sqlite3_close(db);
  if (!recorded) return report(false, reason, error);
  // The key is the database's path and the name as parsed, the same name that was recorded, rather
  // than the `name` argument.
  ctlib::registerNative(path, procedure.name, std::move(body));
  return true;
}

// Runs SQL directly on the database file, past the translator and any session, so `sql` must be
// SQLite's dialect. Only the first statement of the text is run, because the rest that prepare
// leaves over is not asked for. If a step fails midway, the rows read so far stay in the result
// beside the error.
QueryResult query(const std::string& server, const std::string& database, const std::string& sql) {
  QueryResult result;
  auto s = findServer(server, result.error);
  if (!s) return result;
  sqlite3* db = ctlib::openDatabase(s->databasePath(database), false, s->lockTimeoutMs(), result.error);
  if (db == nullptr) return result;
  // Exact numerics' columns need their collation and the function their triggers call.
  ctlib::registerNumericFunctions(db);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close. A failed prepare
    // leaves no statement to finalize.
    result.error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return result;
  }
  const int columns = sqlite3_column_count(st);
  for (int c = 0; c < columns; ++c) result.columns.push_back(sqlite3_column_name(st, c));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::optional<std::string>> row;
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(st, c)) {
        // Null is kept apart from an empty value: it becomes an empty optional, while an empty
        // blob or text becomes an empty string.
        case SQLITE_NULL: row.emplace_back(std::nullopt); break;
        case SQLITE_BLOB: {
          static const char hex[] = "0123456789abcdef";
          const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
          // Blobs are shown as two hex digits a byte without a 0x prefix, unlike valueText: the
          // bytes 1 and 255 give 01ff.
          std::string text;
          for (int k = 0; k < sqlite3_column_bytes(st, c); ++k) {
            text += hex[p[k] >> 4];
            text += hex[p[k] & 15];
          }
          row.emplace_back(text);
          break;
        }
        default:
          // Numbers arrive as the text SQLite converts them to. The explicit byte count keeps text
          // with embedded null characters whole.
          row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                       static_cast<size_t>(sqlite3_column_bytes(st, c))));
      }
    }
    result.rows.push_back(std::move(row));
  }
  // The loop ends on any code but SQLITE_ROW, and only SQLITE_DONE means that all rows were read.
  result.ok = rc == SQLITE_DONE;
  if (!result.ok) result.error = sqlite3_errmsg(db);
  // The statement must go first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

long connectionId(CS_CONNECTION* connection) {
  return Registry::instance().isLive(connection, HandleKind::Connection) ? connection->id : 0;
}

int trancount(CS_CONNECTION* connection) {
  ctlib::Session* s = sessionOf(connection);
  // -1 means no session, which keeps it apart from a session whose count is 0.
  return s != nullptr ? s->trancount() : -1;
}

int isolation(CS_CONNECTION* connection) {
  ctlib::Session* s = sessionOf(connection);
  return s != nullptr ? s->isolation() : -1;
}

std::string currentDatabase(CS_CONNECTION* connection) {
  ctlib::Session* s = sessionOf(connection);
  return s != nullptr ? s->currentDatabase() : std::string();
}

void overrideGlobal(CS_CONNECTION* connection, const std::string& name, long long value) {
  if (ctlib::Session* s = sessionOf(connection)) s->overrideGlobal(name, value);
}

void markDead(CS_CONNECTION* connection) {
  // Only the flag is set; the session object stays in place.
  if (Registry::instance().isLive(connection, HandleKind::Connection)) connection->dead = true;
}

// Copies the records into the test's own types, so the result stays as it is when the journal is
// cleared later.
std::vector<JournalEntry> journal() {
  std::vector<JournalEntry> out;
  for (const ctlib::JournalRecord& r : ctlib::journalRecords()) {
    JournalEntry e;
    e.connection = r.connection;
    e.server = r.server;
    e.database = r.database;
    e.text = r.text;
    e.send = r.send;
    e.kind = r.kind;
    e.name = r.name;
    e.option = r.option;
    // The braces fill the entry's parameter by position, so its members must stay in the order
    // name, datatype, status, value.
    for (const ctlib::JournalRecord::Parameter& p : r.parameters) e.parameters.push_back({p.name, p.datatype, p.status, p.value});
    out.push_back(std::move(e));
  }
  return out;
}

void clearJournal() { ctlib::journalClear(); }

namespace {

// Shared by the public injectors. The server flag tells a server message from a client one, and
// the caller passes null for whichever of context and connection does not apply. Client messages
// take the default state of 1.
void inject(bool server, CS_CONTEXT* context, CS_CONNECTION* connection, CS_INT number, CS_INT severity,
            const std::string& text, CS_INT state = 1) {
  ctlib::InjectedMessage m;
  m.server = server;
  m.state = state;
  m.context = context;
  m.connection = connection;
  m.number = number;
  m.severity = severity;
  m.text = text;
  ctlib::injectMessage(m);
}

}  // namespace

void injectServerMessage(CS_CONNECTION* connection, CS_INT number, CS_INT severity, const std::string& text,
                         CS_INT state) {
  inject(true, nullptr, connection, number, severity, text, state);
}

void injectClientMessage(CS_CONNECTION* connection, CS_INT number, CS_INT severity, const std::string& text) {
  inject(false, nullptr, connection, number, severity, text);
}

// The overloads differ only in the pointer type, so a bare nullptr as first argument is ambiguous
// and needs a cast.
void injectClientMessage(CS_CONTEXT* context, CS_INT number, CS_INT severity, const std::string& text) {
  inject(false, context, nullptr, number, severity, text);
}

void injectFailure(const std::string& call, CS_CONNECTION* connection, bool withMessage) {
  ctlib::injectFailure(call, connection, withMessage);
}

void clearInjections() { ctlib::clearInjections(); }

HandleCounts liveHandles() {
  Registry& r = Registry::instance();
  // Filled by position, so the members of HandleCounts must keep the order contexts, connections,
  // commands, cursors.
  return {r.live(HandleKind::Context), r.live(HandleKind::Connection), r.live(HandleKind::Command),
          ctlib::declaredCursors()};
}

long misuseCount() { return Registry::instance().misuse(); }
long nullHandleCount() { return Registry::instance().nullCalls(); }
long droppedMessageCount() { return ctlib::droppedMessageCount(); }
long callCount(const std::string& key) { return ctlib::callCount(key); }
void setCallLog(bool on) { ctlib::setCallLog(on); }
std::vector<std::string> callLog() { return ctlib::callLog(); }

// The counts are kept in separate places, misuse and null handles in the registry, dropped
// messages and calls outside it, so each place needs its own reset.
void resetCounters() {
  Registry::instance().resetCounters();
  ctlib::resetDroppedMessages();
  ctlib::resetCallCounters();
}

}  // namespace ctlibtest
