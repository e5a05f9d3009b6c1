#include "journal.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "oci7_test.h"

namespace oci7 {

namespace {

struct JournalState {
    std::mutex mutex;
    std::deque<oci7test::JournalEntry> entries;
    unsigned long sequence = 0;
    unsigned long limit = 100000;
    struct Injection {
        std::string call;
        int code;
        unsigned skip;
    };
    std::deque<Injection> injections;
    std::map<std::string, unsigned long> counts;
    unsigned long opinitCount = 0;
    std::set<unsigned> dead;
};

JournalState& state() {
    static JournalState* s = new JournalState();  // lives to the end of the process
    return *s;
}

}  // namespace

void journalAdd(unsigned session, const std::string& user, const char* call, const std::string& text, int rc,
                unsigned long rpc) {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    oci7test::JournalEntry e;
    e.sequence = ++s.sequence;
    e.session = session;
    e.user = user;
    e.call = call;
    e.text = text;
    e.rc = rc;
    e.rpc = rpc;
    s.entries.push_back(std::move(e));
    while (s.entries.size() > s.limit) s.entries.pop_front();
}

int beginCall(const char* call) {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.counts[call];
    for (auto it = s.injections.begin(); it != s.injections.end(); ++it) {
        if (!it->call.empty() && it->call != call) continue;
        if (it->skip > 0) {
            --it->skip;
            return 0;
        }
        int code = it->code;
        s.injections.erase(it);
        return code;
    }
    return 0;
}

void countOpinit() {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.opinitCount;
    ++s.counts["opinit"];
}

bool sessionMarkedDead(unsigned session) {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.dead.count(session) != 0;
}

}  // namespace oci7

namespace oci7test {

using oci7::state;

std::vector<JournalEntry> journal() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::vector<JournalEntry>(s.entries.begin(), s.entries.end());
}

std::string journalText() {
    std::ostringstream out;
    for (const JournalEntry& e : journal())
        out << e.session << ' ' << e.call << " rc=" << e.rc << " rpc=" << e.rpc << ' ' << e.text << '\n';
    return out.str();
}

void clearJournal() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.clear();
}

void setJournalLimit(unsigned long entries) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.limit = entries;
    while (s.entries.size() > s.limit) s.entries.pop_front();
}

void injectError(const std::string& call, int code, unsigned skip) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.injections.push_back({call, code, skip});
}

void clearInjections() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.injections.clear();
}

unsigned long opinitCount() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.opinitCount;
}

unsigned long callCount(const std::string& call) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.counts.find(call);
    return it == s.counts.end() ? 0 : it->second;
}

void resetCounters() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.counts.clear();
    s.opinitCount = 0;
}

void markSessionDead(unsigned session) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dead.insert(session);
}

}  // namespace oci7test
