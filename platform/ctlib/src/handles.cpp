/*
 * Tracks which handles are live across the process and tears down commands, sessions and
 * connections in the order their shared state needs. A handle check looks first in a small
 * per-thread cache and takes the registry's lock only on a miss; every add or drop advances a
 * generation number, which outdates the cached answers of all threads at once. Teardown nests:
 * retiring a connection closes its session, which empties its commands, then retires those
 * commands and marks the connection itself dropped last.
 */
#include "handles.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "server/cursor_command.h"
#include "server/result_queue.h"
#include "server/session.h"

// Defined here because the header only forward-declares ResultQueue and CursorRequest, and the
// members holding them need complete types to be built and destroyed.
_cs_command::_cs_command() = default;
_cs_command::~_cs_command() = default;

namespace ctlib {

CS_RETCODE UserData::property(CS_INT action, CS_VOID* buffer, CS_INT buflen, CS_INT* outlen) {
  switch (action) {
    case CS_SET:
      if (buffer == nullptr || buflen < 0) return CS_FAIL;
      bytes.assign(static_cast<char*>(buffer), static_cast<char*>(buffer) + buflen);
      present = true;
      return CS_SUCCEED;
    case CS_GET: {
      if (buffer == nullptr || buflen < 0) return CS_FAIL;
      if (!present) {
        if (outlen != nullptr) *outlen = 0;
        return CS_SUCCEED;
      }
      // A short buffer gets a truncated copy but outlen still reports the full size: with 10 bytes
      // stored and a buflen of 4, 4 bytes are copied and outlen is 10.
      size_t copy = std::min(bytes.size(), static_cast<size_t>(buflen));
      if (copy > 0) std::memcpy(buffer, bytes.data(), copy);
      if (outlen != nullptr) *outlen = static_cast<CS_INT>(bytes.size());
      return CS_SUCCEED;
    }
    case CS_CLEAR:
      bytes.clear();
      present = false;
      return CS_SUCCEED;
    default:
      return CS_FAIL;
  }
}

struct Registry::Map {
  std::unordered_map<const void*, Entry> entries;
};

Registry::Registry() : map_(new Map) {}

Registry& Registry::instance() {
  // Never destroyed: handles may be checked while the process exits.
  static Registry* registry = new Registry;
  return *registry;
}

namespace {

// The last few handles a thread found live, each with the registry generation it was found in.
struct LiveCache {
  static constexpr unsigned kSlots = 8;
  struct Slot {
    const void* handle = nullptr;
    HandleKind kind = HandleKind::Context;
    unsigned long generation = 0;
  };
  Slot slots[kSlots];
  unsigned next = 0;
};

thread_local LiveCache liveCache;

}  // namespace

void Registry::add(const void* handle, HandleKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Overwrites any earlier entry, so an address registered again becomes live under its new kind.
  map_->entries[handle] = Entry{kind, true};
  generation_.fetch_add(1, std::memory_order_release);
}

void Registry::drop(const void* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_->entries.find(handle);
  if (it != map_->entries.end()) it->second.alive = false;
  generation_.fetch_add(1, std::memory_order_release);
}

bool Registry::recentlyLive(const void* handle, HandleKind kind) const {
  const unsigned long now = generation_.load(std::memory_order_acquire);
  for (const LiveCache::Slot& slot : liveCache.slots) {
    // Slots from an older generation never match: one filled at generation 7 is ignored once a
    // drop makes it 8. Empty slots hold a null handle, which check rejects before coming here.
    if (slot.handle == handle && slot.kind == kind && slot.generation == now) return true;
  }
  return false;
}

// Slots are reused in turn, so the ninth handle remembered replaces the first.
void Registry::rememberLive(const void* handle, HandleKind kind) {
  // Called under the lock, so the generation read is the one the lookup saw.
  LiveCache::Slot& slot = liveCache.slots[liveCache.next++ % LiveCache::kSlots];
  slot.handle = handle;
  slot.kind = kind;
  slot.generation = generation_.load(std::memory_order_relaxed);
}

bool Registry::check(const void* handle, HandleKind kind) {
  if (handle == nullptr) {
    ++nullCalls_;
    return false;
  }
  if (recentlyLive(handle, kind)) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_->entries.find(handle);
  // Unknown, dropped and wrong-kind handles all count as misuse; null was counted separately
  // above.
  if (it == map_->entries.end() || !it->second.alive || it->second.kind != kind) {
    ++misuse_;
    return false;
  }
  rememberLive(handle, kind);
  return true;
}

bool Registry::isLive(const void* handle, HandleKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_->entries.find(handle);
  return it != map_->entries.end() && it->second.alive && it->second.kind == kind;
}

bool Registry::isDropped(const void* handle, HandleKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_->entries.find(handle);
  return it != map_->entries.end() && !it->second.alive && it->second.kind == kind;
}

long Registry::live(HandleKind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  long count = 0;
  for (const auto& entry : map_->entries) {
    if (entry.second.alive && entry.second.kind == kind) ++count;
  }
  return count;
}

void Registry::resetCounters() {
  misuse_ = 0;
  nullCalls_ = 0;
}

// Leaves the connection's busyCommand alone; closeSession clears that itself.
void dropResults(CS_COMMAND* command) {
  command->batch.reset();
  command->suspended.reset();
  command->cursorRequests.clear();
  command->bindings.clear();
  command->fetchFailure.reset();
  command->state = CommandState::Idle;
  command->dataItem = 0;
  command->dataOffset = 0;
  command->dataDescribed.clear();
  command->sendDescribed = false;
  // Swapping with an empty string releases the buffer, which clear() could keep allocated.
  std::string().swap(command->sendBytes);
  command->rpcParameters.clear();
  // A declare that was initiated and never sent declared nothing.
  if (!command->cursorDeclared) command->cursorName.clear();
}

// Does not remove the command from its connection's list, because retireConnection is iterating
// over that list when it calls this.
void retireCommand(CS_COMMAND* command) {
  dropResults(command);
  command->text.clear();
  command->userData = UserData();
  Registry::instance().drop(command);
}

void closeSession(CS_CONNECTION* connection) {
  for (CS_COMMAND* command : connection->commands) {
    // Results go before the session is reset, since a queue works through the session it was built
    // on.
    dropResults(command);
    // The server's cursors end with the session.
    command->cursorName.clear();
    command->cursorDeclared = false;
  }
  connection->busyCommand = nullptr;
  // Makes a repeated close harmless: openConnections is decremented only when a session was really
  // there.
  if (connection->session) {
    connection->session.reset();
    std::lock_guard<std::mutex> lock(connection->context->mutex);
    --connection->context->openConnections;
  }
}

void retireConnection(CS_CONNECTION* connection) {
  closeSession(connection);
  for (CS_COMMAND* command : connection->commands) retireCommand(command);
  connection->commands.clear();
  connection->userData = UserData();
  std::fill(connection->password.begin(), connection->password.end(), '\0');
  connection->password.clear();
  Registry::instance().drop(connection);
}

}  // namespace ctlib
