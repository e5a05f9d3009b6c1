#include "hooks.h"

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
  std::map<std::string, long> counts;
  bool logOn = false;
  std::deque<std::string> log;
  std::vector<InjectedFailure> failures;
  std::vector<InjectedMessage> messages;
};

HookState& state() {
  static HookState* s = new HookState;
  return *s;
}

constexpr size_t kLogLimit = 200000;

void appendLog(HookState& s, std::string line) {
  s.log.push_back(std::move(line));
  if (s.log.size() > kLogLimit) s.log.pop_front();
}

}  // namespace

bool enterCall(const char* call, CS_CONTEXT* context, CS_CONNECTION* connection, bool deliverInjected) {
  HookState& s = state();
  std::vector<InjectedMessage> deliver;
  bool fail = false, withMessage = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.counts[call];
    if (s.logOn) appendLog(s, call);
    for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
      if (it->call == call && (it->connection == nullptr || it->connection == connection)) {
        fail = true;
        withMessage = it->withMessage;
        s.failures.erase(it);
        break;
      }
    }
    for (auto it = s.messages.begin(); deliverInjected && it != s.messages.end();) {
      bool mine = (it->connection != nullptr && it->connection == connection) ||
                  (it->connection == nullptr && it->context != nullptr && it->context == context);
      if (mine) {
        deliver.push_back(*it);
        it = s.messages.erase(it);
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
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.counts[std::string(call) + "(" + std::to_string(argument) + ")"];
}

void logCall(const std::string& line) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.logOn) appendLog(s, line);
}

bool callLogOn() {
  HookState& s = state();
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
}

void injectFailure(const std::string& call, CS_CONNECTION* connection, bool withMessage) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failures.push_back(InjectedFailure{call, connection, withMessage});
}

void clearInjections() {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failures.clear();
  s.messages.clear();
}

long callCount(const std::string& key) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.counts.find(key);
  return it == s.counts.end() ? 0 : it->second;
}

void setCallLog(bool on) {
  HookState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.logOn = on;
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
  s.counts.clear();
  s.log.clear();
}

}  // namespace ctlib
