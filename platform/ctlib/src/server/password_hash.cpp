/*
 * Hashes and checks passwords with the crypt library; the salt is part of the hash, so
 * checkPassword passes the stored hash back as the setting.
 */
#include "server/password_hash.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace ctlib {

std::string hashPassword(const std::string& password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // Null random bytes make the library fetch its own, and a count of 0 selects its default cost.
  if (crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt) == nullptr) return std::string();
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const char* hash = crypt_r(password.c_str(), salt, data.get());
  // crypt_r can also report failure by a string that starts with '*', which must not be stored.
  if (hash == nullptr || hash[0] == '*') return std::string();
  return hash;
}

bool checkPassword(const std::string& password, const std::string& hash) {
  if (hash.empty()) return false;
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const char* computed = crypt_r(password.c_str(), hash.c_str(), data.get());
  if (computed == nullptr) return false;
  size_t n = std::strlen(computed);
  if (n != hash.size()) return false;
  unsigned char difference = 0;
  for (size_t k = 0; k < n; ++k) difference |= static_cast<unsigned char>(computed[k] ^ hash[k]);
  return difference == 0;
}

}  // namespace ctlib
