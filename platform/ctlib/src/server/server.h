// An embedded server: a directory of SQLite database files below the server root, its logins
// and databases, and the settings the test interface can change while the process runs.
#ifndef CTLIB_SERVER_SERVER_H
#define CTLIB_SERVER_SERVER_H

#include <memory>
#include <mutex>
#include <string>

#include "cspublic.h"

namespace ctlib {

// CTLIB_SERVER_ROOT, else $SYBASE/servers, else ./ctlib-servers; or what setServerRoot set.
std::string serverRoot();
void setServerRoot(const std::string& directory);

struct Login {
  long suid = 0;
  std::string name;
  std::string defaultDatabase;
};

class Server {
 public:
  // The server of that name below the root, or null (error says why) when there is none.
  static std::shared_ptr<Server> find(const std::string& name, std::string& error);
  // Creates a server with master, sybsystemprocs and the login "sa".
  static bool create(const std::string& name, const std::string& saPassword, std::string& error);

  const std::string& name() const { return name_; }
  std::string databasePath(const std::string& database) const;
  bool databaseExists(const std::string& database) const;

  // Checks a login; false for an unknown name or a wrong password alike. When master cannot be
  // read, false with SQLite's reason in *unreadable (empty otherwise).
  bool authenticate(const std::string& user, const std::string& password, Login& out,
                    std::string* unreadable = nullptr) const;
  bool createLogin(const std::string& login, const std::string& password, const std::string& defaultDatabase,
                   std::string& error);
  bool createDatabase(const std::string& database, const std::string& ownerLogin, std::string& error);
  bool addUser(const std::string& database, const std::string& login, const std::string& user,
               std::string& error);

  CS_INT tdsVersion() const;
  void setTdsVersion(CS_INT version);
  int lockTimeoutMs() const;
  void setLockTimeoutMs(int milliseconds);
  // Whether char(n) values are sent padded with blanks to n, as a real server sends them.
  bool padChars() const;
  void setPadChars(bool pad);
  // Whether an RPC's return status comes before its output parameters.
  bool statusFirst() const;
  void setStatusFirst(bool first);
  long nextProcessId();

 private:
  Server(std::string name, std::string directory) : name_(std::move(name)), directory_(std::move(directory)) {}
  bool loginSuid(const std::string& login, long& suid, std::string& error) const;

  std::string name_;
  std::string directory_;
  mutable std::mutex mutex_;
  CS_INT tdsVersion_ = 7364;
  int lockTimeoutMs_ = 2000;
  bool statusFirst_ = false;
  bool padChars_ = false;
  long nextProcessId_ = 10;
};

// Database, login and server names: letters, digits and '_', starting with a letter or '_',
// at most 30 bytes (they become file names).
bool validServerName(const std::string& name);

}  // namespace ctlib

#endif
