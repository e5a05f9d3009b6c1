/*
 * Creates and opens embedded servers and manages their logins, databases and users. Server::create
 * lays out the directory with master and sybsystemprocs; Server::find then hands out one shared
 * Server for each directory, so connections to it see the same settings. The account methods open
 * a SQLite handle for the length of a call and keep no rows in memory, which leaves master's
 * tables as the one source for logins and databases. One mutex guards the registry and root
 * override, another the settings of each Server.
 */
#include "server/server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "datetime.h"
#include "server/catalog.h"
#include "server/password_hash.h"
#include "server/procedure.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"

namespace ctlib {

namespace {

// The registry holds a shared_ptr to each Server it has handed out, so settings and process
// numbers survive after the last connection lets go.
struct Roots {
  std::mutex mutex;
  std::string override;
  std::map<std::string, std::shared_ptr<Server>> servers;
};

Roots& roots() {
  // Allocated once and never destroyed, so it stays usable while other static objects are torn
  // down at exit.
  static Roots* r = new Roots;
  return *r;
}

// Any failure of stat counts as absent, including a directory that may not be searched.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string nowStored() {
  char buffer[40];
  DateTime::now().formatStored(buffer, sizeof buffer);
  return buffer;
}

// sqlite3_close refuses to close a handle with unfinished statements. The methods below declare
// each Prepared after its Handle, so the statements are destroyed first.
struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

// The server's own procedures, in sybsystemprocs: found from every database, they run in the
// caller's.
bool createSystemProcedures(sqlite3* db, std::string& error) {
  static const char* const procedures[] = {
      "create procedure sp_help @objname varchar(255) = NULL as\n"
      "select name, type from sysobjects where name like isnull(@objname, '%') order by name",
      "create procedure sp_helptext @objname varchar(255) as\n"
      "select text from syscomments, sysobjects where syscomments.id = sysobjects.id and sysobjects.name = @objname\n"
      "order by syscomments.number, syscomments.colid",
  };
  // The texts go through the same parser as any procedure and are stored with their source. The
  // first one that fails ends the loop with its reason in error.
  for (const char* text : procedures) {
    Procedure procedure;
    CompileError compile;
    CS_INT number = 0;
    if (!parseProcedure(text, procedure, compile)) {
      error = compile.text;
      return false;
    }
    if (!recordProcedure(db, "main", procedure, 1, text, number, error)) return false;
  }
  return true;
}

}  // namespace

// The name becomes part of a path, and without '/' or '.' it stays a single component. A digit is
// refused only in first place: "a9" passes, "9a" does not.
bool validServerName(const std::string& name) {
  if (name.empty() || name.size() > 30) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    char c = name[k];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(k > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::string serverRoot() {
  Roots& r = roots();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // The override wins over the environment, and setting it to an empty string brings the
    // environment back. Environment variables that are set but empty count as unset.
    if (!r.override.empty()) return r.override;
  }
  const char* root = std::getenv("CTLIB_SERVER_ROOT");
  if (root != nullptr && *root != '\0') return root;
  const char* sybase = std::getenv("SYBASE");
  if (sybase != nullptr && *sybase != '\0') return std::string(sybase) + "/servers";
  return "./ctlib-servers";
}

void setServerRoot(const std::string& directory) {
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.override = directory;
}

std::shared_ptr<Server> Server::find(const std::string& name, std::string& error) {
  if (!validServerName(name)) {
    error = "Requested server name not found.";
    return nullptr;
  }
  // serverRoot locks the registry's mutex itself, and that mutex is not recursive, so it has to be
  // called before the lock below is taken.
  std::string directory = serverRoot() + "/" + name;
  if (!exists(directory + "/master.db")) {
    error = "Requested server name not found.";
    return nullptr;
  }
  Roots& r = roots();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The key is the whole directory, not the name, so the same name under another root gets a
  // Server of its own.
  auto& slot = r.servers[directory];
  if (!slot) slot.reset(new Server(name, directory));
  return slot;
}

bool Server::create(const std::string& name, const std::string& saPassword, std::string& error) {
  if (!validServerName(name)) {
    error = "invalid server name";
    return false;
  }
  std::string root = serverRoot();
  std::string directory = root + "/" + name;
  ::mkdir(root.c_str(), 0700);
  // mkdir fails when the directory is already there, which is what keeps an existing server from
  // being written over.
  if (::mkdir(directory.c_str(), 0700) != 0) {
    error = "cannot create " + directory;
    return false;
  }
  std::string hash = hashPassword(saPassword);
  if (hash.empty()) {
    error = "cannot hash the password";
    return false;
  }
  {
    // The inner block closes master before sybsystemprocs is opened. No Server object exists yet,
    // so the lock timeout is given as a number, the same 2000 ms a new Server starts with.
    Handle master(openDatabase(directory + "/master.db", true, 2000, error));
    if (!master || !createCatalog(master.get(), true, 1, error)) return false;
    Prepared login(master.get(), "INSERT INTO ctlib_logins VALUES (1, 'sa', ?, 'master')");
    login.bind(1, hash);
    Prepared listed(master.get(), "INSERT INTO syslogins VALUES (1, 0, ?, 'master', 'sa', NULL, 'us_english')");
    listed.bind(1, nowStored());
    // ?1 stands in both rows, so the single bind below dates both databases.
    Prepared database(master.get(),
                      "INSERT INTO sysdatabases VALUES ('master', 1, 1, ?1), ('sybsystemprocs', 2, 1, ?1)");
    database.bind(1, nowStored());
    // Each statement is stepped only if the one before it succeeded, and the first failure leaves
    // its reason on the handle for error.
    if (!login.ok() || login.step() != SQLITE_DONE || !listed.ok() || listed.step() != SQLITE_DONE || !database.ok() ||
        database.step() != SQLITE_DONE) {
      error = sqlite3_errmsg(master.get());
      return false;
    }
  }
  Handle procs(openDatabase(directory + "/sybsystemprocs.db", true, 2000, error));
  return procs && createCatalog(procs.get(), false, 1, error) && createSystemProcedures(procs.get(), error);
}

std::string Server::databasePath(const std::string& database) const { return directory_ + "/" + database + ".db"; }

// Both the row in sysdatabases and the file must be there. A name that breaks the naming rule is
// turned away before it can become a path.
bool Server::databaseExists(const std::string& database) const {
  if (!validServerName(database)) return false;
  std::string error;
  Handle master(openDatabase(databasePath("master"), false, lockTimeoutMs(), error));
  if (!master) return false;
  Prepared query(master.get(), "SELECT 1 FROM sysdatabases WHERE name = ?");
  query.bind(1, database);
  return query.ok() && query.step() == SQLITE_ROW && exists(databasePath(database));
}

bool Server::authenticate(const std::string& user, const std::string& password, Login& out,
                          std::string* unreadable) const {
  // Sets the reason and returns false in one step, so a caller that passes unreadable can tell a
  // broken master from a refused login.
  auto masterUnreadable = [unreadable](const std::string& reason) {
    if (unreadable != nullptr) *unreadable = reason;
    return false;
  };
  std::string error;
  Handle master(openDatabase(databasePath("master"), false, lockTimeoutMs(), error));
  if (!master) return masterUnreadable(error);
  // Logins are read from master's own table: a master without it is no master of this server.
  Prepared query(master.get(), "SELECT suid, hash, dbname FROM ctlib_logins WHERE name = ?");
  if (!query.ok()) return masterUnreadable(sqlite3_errmsg(master.get()));
  query.bind(1, user);
  const int rc = query.step();
  // Only file failures are reported as an unreadable master. Other results without a row, such as
  // an unknown name, go on to the ordinary refusal below.
  if (rc != SQLITE_ROW && isFileFailure(sqlite3_extended_errcode(master.get()))) {
    return masterUnreadable(sqlite3_errmsg(master.get()));
  }
  // A password is compared whole: one holding a NUL byte matches nothing.
  if (rc != SQLITE_ROW || password.find('\0') != std::string::npos) {
    checkPassword(password, "$6$timing$equaliser");  // unknown users cost as much as known ones
    return false;
  }
  // SQLite's text pointer lasts only as long as the statement stays on this row, so the hash is
  // copied out.
  std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 1));
  if (!checkPassword(password, hash)) return false;
  out.suid = sqlite3_column_int64(query.get(), 0);
  out.name = user;
  out.defaultDatabase = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 2));
  return true;
}

// On failure suid keeps the value the caller gave it. A query that fails is reported in the same
// words as a login that is not there.
bool Server::loginSuid(const std::string& login, long& suid, std::string& error) const {
  Handle master(openDatabase(databasePath("master"), false, lockTimeoutMs(), error));
  if (!master) return false;
  Prepared query(master.get(), "SELECT suid FROM ctlib_logins WHERE name = ?");
  query.bind(1, login);
  if (!query.ok() || query.step() != SQLITE_ROW) {
    error = "no login " + login;
    return false;
  }
  suid = sqlite3_column_int64(query.get(), 0);
  return true;
}

bool Server::createLogin(const std::string& login, const std::string& password, const std::string& defaultDatabase,
                         std::string& error) {
  if (!validServerName(login)) {
    error = "invalid login name";
    return false;
  }
  std::string hash = hashPassword(password);
  if (hash.empty()) {
    error = "cannot hash the password";
    return false;
  }
  Handle master(openDatabase(databasePath("master"), false, lockTimeoutMs(), error));
  if (!master) return false;
  // The new suid is one above the highest so far: "sa" has 1, so the first login created gets 2.
  Prepared insert(master.get(),
                  "INSERT INTO ctlib_logins (suid, name, hash, dbname) "
                  "VALUES ((SELECT max(suid) + 1 FROM ctlib_logins), ?, ?, ?)");
  const std::string database = defaultDatabase.empty() ? std::string("master") : defaultDatabase;
  insert.bind(1, login).bind(2, hash).bind(3, database);
  // The logins as SQL sees them: no password.
  Prepared listed(master.get(),
                  "INSERT INTO syslogins SELECT suid, 0, ?, dbname, name, NULL, 'us_english' FROM ctlib_logins "
                  "WHERE name = ?");
  listed.bind(1, nowStored()).bind(2, login);
  // The order matters: the syslogins row is selected from the ctlib_logins row, so the first
  // insert must have run before the second is stepped.
  if (!insert.ok() || insert.step() != SQLITE_DONE || !listed.ok() || listed.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(master.get());
    return false;
  }
  return true;
}

bool Server::createDatabase(const std::string& database, const std::string& ownerLogin, std::string& error) {
  if (!validServerName(database)) {
    error = "invalid database name";
    return false;
  }
  long suid = 0;
  // The owner is looked up before anything is created, so an unknown login leaves no file behind.
  if (!loginSuid(ownerLogin, suid, error)) return false;
  if (exists(databasePath(database))) {
    error = "database exists";
    return false;
  }
  {
    // The file and its catalog are finished and closed before master lists the database. With
    // master and sybsystemprocs at 1 and 2, the first one created gets dbid 3.
    Handle db(openDatabase(databasePath(database), true, lockTimeoutMs(), error));
    if (!db || !createCatalog(db.get(), false, suid, error)) return false;
  }
  Handle master(openDatabase(databasePath("master"), false, lockTimeoutMs(), error));
  if (!master) return false;
  Prepared insert(master.get(),
                  "INSERT INTO sysdatabases VALUES (?, (SELECT max(dbid) + 1 FROM sysdatabases), ?, ?)");
  insert.bind(1, database).bind(2, static_cast<long long>(suid)).bind(3, nowStored());
  if (!insert.ok() || insert.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(master.get());
    return false;
  }
  return true;
}

bool Server::addUser(const std::string& database, const std::string& login, const std::string& user,
                     std::string& error) {
  long suid = 0;
  if (!loginSuid(login, suid, error)) return false;
  Handle db(openDatabase(databasePath(database), false, lockTimeoutMs(), error));
  if (!db) return false;
  // The row goes into the database's own sysusers and ties the user name to the login by suid; uid
  // is one above the highest there.
  Prepared insert(db.get(), "INSERT INTO sysusers VALUES (?, (SELECT max(uid) + 1 FROM sysusers), 0, ?)");
  insert.bind(1, static_cast<long long>(suid)).bind(2, user);
  if (!insert.ok() || insert.step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db.get());
    return false;
  }
  return true;
}

CS_INT Server::tdsVersion() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tdsVersion_;
}

void Server::setTdsVersion(CS_INT version) {
  std::lock_guard<std::mutex> lock(mutex_);
  tdsVersion_ = version;
}

// Takes mutex_, so it must not be called with that mutex held. The value is read each time a
// handle is opened, and a change applies to handles opened afterwards.
int Server::lockTimeoutMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lockTimeoutMs_;
}

void Server::setLockTimeoutMs(int milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  lockTimeoutMs_ = milliseconds;
}

bool Server::padChars() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return padChars_;
}

void Server::setPadChars(bool pad) {
  std::lock_guard<std::mutex> lock(mutex_);
  padChars_ = pad;
}

bool Server::statusFirst() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statusFirst_;
}

void Server::setStatusFirst(bool first) {
  std::lock_guard<std::mutex> lock(mutex_);
  statusFirst_ = first;
}

long Server::nextProcessId() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reading and raising the counter under one lock gives each caller a different number, beginning
  // with 10.
  return nextProcessId_++;
}

}  // namespace ctlib
