/*
 * Keeps one process-wide table of CS_BOOL answers, keyed by type and capability and seeded with
 * CS_TRUE for language, RPC and cursor requests. Reads and writes lock the same mutex, so they can
 * come from different threads.
 */
#include "capabilities.h"

#include <map>
#include <mutex>
#include <utility>

namespace ctlib {

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::pair<CS_INT, CS_INT>, CS_BOOL> values{{{CS_CAP_REQUEST, CS_REQ_LANG}, CS_TRUE},
                                                      {{CS_CAP_REQUEST, CS_REQ_RPC}, CS_TRUE},
                                                      {{CS_CAP_REQUEST, CS_REQ_CURSOR}, CS_TRUE}};
};

Table& table() {
  // Not deleted, so calls made during static destruction still find it.
  static Table* t = new Table;
  return *t;
}

}  // namespace

CS_BOOL capabilityValue(CS_INT type, CS_INT capability) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.values.find({type, capability});
  // A pair missing from the table reads as CS_FALSE without being inserted.
  return it == t.values.end() ? CS_FALSE : it->second;
}

void setCapabilityValue(CS_INT type, CS_INT capability, CS_BOOL value) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.values[{type, capability}] = value;
}

}  // namespace ctlib
