// The users of a server: names with salted password hashes, checked at logon.
#ifndef OCI7_USERS_H
#define OCI7_USERS_H

#include <string>
#include <vector>

#include "errors.h"

namespace oci7 {

// Adds the user or gives it a new password, and makes its schema file. 1005 empty password, 988
// a password holding a NUL byte.
Failure createUser(const std::string& serverDir, const std::string& user, const std::string& password);

// Checks a logon: 1017 unknown user or wrong password (also one holding a NUL byte), 1005 empty
// password, 12154 no server.
Failure verifyUser(const std::string& serverDir, const std::string& user, const std::string& password);

// The server's users, upper case, in name order.
std::vector<std::string> listUsers(const std::string& serverDir);

// A user name as the server keeps it: upper case.
std::string normalUserName(const std::string& name);

}  // namespace oci7

#endif
