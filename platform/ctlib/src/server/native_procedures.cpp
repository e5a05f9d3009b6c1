/*
 * Maps a database file and a procedure name to a C++ body, in one registry shared by the process
 * and guarded by its mutex.
 */
#include "server/native_procedures.h"

#include <map>
#include <mutex>

#include "server/tokenizer.h"

namespace ctlib {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ctlibtest::NativeProcedure> procedures;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// Only the name is lower-cased, so the file must be spelled alike when registering and finding.
std::string key(const std::string& file, const std::string& name) { return file + '\x1f' + lower(name); }

}  // namespace

void registerNative(const std::string& databaseFile, const std::string& name, ctlibtest::NativeProcedure body) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.procedures[key(databaseFile, name)] = std::move(body);
}

// Returns a copy, which the caller can run after the lock is released.
ctlibtest::NativeProcedure findNative(const std::string& databaseFile, const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.procedures.find(key(databaseFile, name));
  return it == r.procedures.end() ? ctlibtest::NativeProcedure() : it->second;
}

}  // namespace ctlib
