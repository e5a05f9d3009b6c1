#include "hooks.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "handles.h"
#include "messages.h"
#include "server/session.h"

namespace ctlib {

namespace {

struct InjectedFailure {
  std::string call;
  CS_CONNECTION* connection;
  bool withMessage;
};

struct HookState {
  std::mutex mutex;
  // Nodes are never erased (a reset sets them to 0), so a thread may keep a pointer to one.
  std::map<std::string, std::atomic<long>> counts;
  bool logOn = false;
  std::deque<std::string> log;
  std::vector<InjectedFailure> failures;
  std::vector<InjectedMessage> messages;
  // Set under the lock whenever the log is on or anything is injected: until then a call only
  // counts itself, without the lock.
  std::atomic<bool> steered{false};
  void noteSteering() { steered.store(logOn || !failures.empty() || !messages.empty(), std::memory_order_release); }
};

HookState& state() {
  static HookState* s = new HookState;
  return *s;
}

constexpr size_t kLogLimit = 200000;

std::atomic<long>& counter(HookState& s, const std::string& key) {
  return s.counts.try_emplace(key, 0).first->second;
}

// The counters of the calls this thread made, by the address of the call's name and the argument
// counted with it, if any: the key string is built only the first time.
struct CounterCache {
  // A row's write makes about sixteen calls: room enough that a look-up seldom probes far.
  static constexpr unsigned kSlotBits = 7;
  static constexpr unsigned kSlots = 1u << kSlotBits;
  static constexpr unsigned kProbes = 4;
  const char* call[kSlots] = {};
  uint64_t tag[kSlots] = {};  // the argument, with bit 32 set; 0 for none
  std::atomic<long>* count[kSlots] = {};
};

thread_local CounterCache counterCache;

// A call not seen yet takes `slot`: its counter, found or made under the lock.
__attribute__((noinline)) std::atomic<long>& takeSlot(HookState& s, CounterCache& cache, unsigned slot,
                                                      const char* call, uint64_t tag) {
  const CS_INT argument = static_cast<CS_INT>(static_cast<uint32_t>(tag));
  std::string key = tag != 0 ? std::string(call) + "(" + std::to_string(argument) + ")" : std::string(call);
  std::atomic<long>* count;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    count = &counter(s, key);
  }
  cache.call[slot] = call;
  cache.tag[slot] = tag;
  cache.count[slot] = count;
  return *count;
}

std::atomic<long>& callCounter(HookState& s, const char* call, bool withArgument = false, CS_INT argument = 0) {
  const uint64_t tag = withArgument ? (uint64_t{1} << 32) | static_cast<uint32_t>(argument) : 0;
  // Names lie apart by at least eight bytes; an argument moves its call's slot.
  const unsigned home = static_cast<unsigned>((reinterpret_cast<uintptr_t>(call) >> 3) ^ (tag * 0x9E3779B1u)) %
                        CounterCache::kSlots;
  CounterCache& cache = counterCache;
  unsigned slot = home;
  for (unsigned probe = 1;; ++probe) {
    if (cache.call[slot] == call && cache.tag[slot] == tag) return *cache.count[slot];
    // Not seen yet: an empty slot takes it, else the last one probed.
    if (cache.call[slot] == nullptr || probe == CounterCache::kProbes) return takeSlot(s, cache, slot, call, tag);
    slot = (home + probe) % CounterCache::kSlots;
  }
}

void appendLog(HookState& s, std::string line) {
  s.log.push_back(std::move(line));
  if (s.log.size() > kLogLimit) s.log.pop_front();
}

}  // namespace

bool enterCall(const char* call, CS_CONTEXT* context, CS_CONNECTION* connection, bool deliverInjected) {
  HookState& s = state();
  callCounter(s, call).fetch_add(1, std::memory_order_relaxed);
  if (!s.steered.load(std::memory_order_acquire)) return true;
  std::vector<InjectedMessage> deliver;
  bool fail = false, withMessage = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.logOn) appendLog(s, call);
    for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
      if (it->call == call && (it->connection == nullptr || it->connection == connection)) {
        fail = true;
        withMessage = it->withMessage;
        s.failures.erase(it);
        s.noteSteering();
        break;
      }
    }
    for (auto it = s.messages.begin(); deliverInjected && it != s.messages.end();) {
      bool mine = (it->connection != nullptr && it->connection == connection) ||
                  (it->connection == nullptr && it->context != nullptr && it->context == context);
      if (mine) {
        deliver.push_back(*it);
        it = s.messages.erase(it);
        s.noteSteering();
      } else {
        ++it;
      }
    }
  }
  for (const InjectedMessage& m : deliver) {
    if (m.server && connection != nullptr) {
      ServerMessage message;
      message.number = m.number;
      message.severity = m.severity;
      message.state = m.state;
      message.text = m.text;
      if (connection->session) message.server = connection->session->serverName();
      sendServerMessage(connection, message);
    } else {
      sendClientMessage(context, connection, m.severity, m.number, m.text);
    }
  }
  if (fail && withMessage) apiError(context, connection, call, "injected failure");
  return !fail;
}

void countCall(const char* call, CS_INT argument) {
  callCounter(state(), call, true, argument).fetch_add(1, std::memory_order_relaxed);
}

void logCall(const std::string& line) {
  HookState& s = state();
  if (!s.steered.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.logOn) appendLog(s, line);
}

bool callLogOn() {
  HookState& s = state();
  // The log being on steers the calls: until then there is nothing to lock for.
  if (!s.steered.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.logOn;
}

void noteMessage(const char* kind, CS_INT number, CS_INT severity, const std::string& text) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.logOn) {
    appendLog(s, std::string("  ") + kind + " message " + std::to_string(number) + " severity " +
                     std::to_string(severity) + ": " + text);
  }
}

void injectMessage(const InjectedMessage& message) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.messages.push_back(message);
  s.noteSteering();
}

void injectFailure(const std::string& call, CS_CONNECTION* connection, bool withMessage) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failures.push_back(InjectedFailure{call, connection, withMessage});
  s.noteSteering();
}

void clearInjections() {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failures.clear();
  s.messages.clear();
  s.noteSteering();
}

long callCount(const std::string& key) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.counts.find(key);
  return it == s.counts.end() ? 0 : it->second.load();
}

void setCallLog(bool on) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.logOn = on;
  s.noteSteering();
  if (!on) s.log.clear();
}

std::vector<std::string> callLog() {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::vector<std::string>(s.log.begin(), s.log.end());
}

void resetCallCounters() {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& entry : s.counts) entry.second.store(0);
  s.log.clear();
}

}  // namespace ctlib
