// Salted password hashes of the server's logins.
#ifndef CTLIB_SERVER_PASSWORD_HASH_H
#define CTLIB_SERVER_PASSWORD_HASH_H

#include <string>

namespace ctlib {

// A new salted hash of password (SHA-512 crypt with a random salt); empty on failure.
std::string hashPassword(const std::string& password);
// Whether password matches the stored hash, compared in constant time.
bool checkPassword(const std::string& password, const std::string& hash);

}  // namespace ctlib

#endif
