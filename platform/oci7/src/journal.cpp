#include "journal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "oci7_test.h"
#include "tokenizer.h"

namespace oci7 {

namespace {

struct JournalState {
    std::mutex mutex;
    // The entries in a ring: once it holds `limit`, each new entry takes the oldest one's place
    // (and room), the oldest then being at `oldest`.
    std::vector<oci7test::JournalEntry> entries;
    size_t oldest = 0;
    unsigned long sequence = 0;
    unsigned long limit = 100000;
    struct Injection {
        std::string call;
        int code;
        unsigned skip;
    };
    std::deque<Injection> injections;
    std::map<std::string, unsigned long> counts;
    // The counter of each call name as the calls pass it (their own constant texts), so that
    // counting a call compares no text.
    std::unordered_map<const char*, unsigned long*> countersByName;
    unsigned long opinitCount = 0;
    std::set<unsigned> dead;
    std::atomic<bool> anyDead{false};
};

unsigned long& counter(JournalState& s, const char* call) {
    unsigned long*& known = s.countersByName[call];
    if (!known) known = &s.counts[call];
    return *known;
}

// The entries, oldest first, with the ring's oldest moved to the front.
void straighten(JournalState& s) {
    std::rotate(s.entries.begin(), s.entries.begin() + static_cast<long>(s.oldest), s.entries.end());
    s.oldest = 0;
}

JournalState& state() {
    static JournalState* s = new JournalState();  // lives to the end of the process
    return *s;
}

// A literal holding a statement that holds a literal is as deep as statements go.
const int kMaxNesting = 3;

// A text range of a statement and what the journal shows in its place.
struct Replacement {
    size_t begin;
    size_t end;
    std::string text;
};

bool endsValue(const Token& t) { return t.isSymbol(",") || t.isSymbol(";"); }

bool startsValue(const std::vector<Token>& t, size_t i) {
    return i < t.size() && !endsValue(t[i]) && !t[i].isSymbol("(") && !t[i].isSymbol(")");
}

// A secret: the value token at i and whatever is written against it, shown as "***". Returns the
// index after it (i when there is no value).
size_t hideValue(const std::vector<Token>& t, size_t i, std::vector<Replacement>& out) {
    if (!startsValue(t, i)) return i;
    size_t end = i + 1;
    while (end < t.size() && t[end].offset == t[end - 1].offset + t[end - 1].length && !endsValue(t[end])) ++end;
    out.push_back({t[i].offset, t[end - 1].offset + t[end - 1].length, "***"});
    return end;
}

// Only a text that says IDENTIFIED can hold a password.
bool mayHoldPassword(const std::string& sql) {
    static const char kWord[] = "IDENTIFIED";
    const size_t n = sizeof kWord - 1;
    if (sql.size() < n) return false;
    const char* const last = sql.data() + sql.size() - n;
    // Only 'i' and 'I' upper-case to 'I': the text is searched for them, not read byte by byte.
    for (char first : {'I', 'i'}) {
        for (const char* p = sql.data(); p <= last; ++p) {
            p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
            if (!p) break;
            size_t k = 1;
            while (k < n && std::toupper(static_cast<unsigned char>(p[k])) == kWord[k]) ++k;
            if (k == n) return true;
        }
    }
    return false;
}

std::string maskedStatement(const std::string& sql, int nesting) {
    if (!mayHoldPassword(sql)) return sql;
    std::vector<Token> t;
    tokenize(sql, t, true);
    std::vector<Replacement> replacements;  // in text order
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].isWord("IDENTIFIED") && i + 1 < t.size() && t[i + 1].isWord("BY")) {
            // IDENTIFIED BY [VALUES] a [, b ...] [REPLACE old]
            size_t j = i + 2 < t.size() && t[i + 2].isWord("VALUES") ? i + 3 : i + 2;
            j = hideValue(t, j, replacements);
            while (j < t.size() && t[j].isSymbol(",") && startsValue(t, j + 1)) j = hideValue(t, j + 1, replacements);
            if (j < t.size() && t[j].isWord("REPLACE")) j = hideValue(t, j + 1, replacements);
            i = j - 1;
        } else if ((t[i].kind == TokenKind::String || t[i].kind == TokenKind::QuotedName) && nesting < kMaxNesting) {
            // A literal may hold a statement, and a select item named after a literal its text.
            std::string inner = maskedStatement(t[i].text, nesting + 1);
            if (inner != t[i].text)
                replacements.push_back({t[i].offset, t[i].offset + t[i].length,
                                        t[i].kind == TokenKind::String ? sqlLiteral(inner) : '"' + inner + '"'});
        }
    }
    std::string out = sql;
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r) out.replace(r->begin, r->end - r->begin, r->text);
    return out;
}

}  // namespace

std::string journalStatement(const std::string& sql) { return maskedStatement(sql, 0); }

void journalAdd(unsigned session, const std::string& user, const char* call, std::string text, int rc,
                unsigned long rpc) {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.sequence;
    if (s.limit == 0) return;
    const bool full = s.entries.size() >= s.limit;
    const size_t slot = full ? s.oldest : s.entries.size();
    oci7test::JournalEntry* e = full ? &s.entries[slot] : &s.entries.emplace_back();
    try {
        e->user.assign(user);
        e->call.assign(call);
    } catch (...) {
        // Out of memory: the entry goes rather than stay half written.
        s.entries.erase(s.entries.begin() + static_cast<long>(slot));
        if (s.oldest >= s.entries.size()) s.oldest = 0;
        throw;
    }
    if (full) s.oldest = (s.oldest + 1) % s.entries.size();
    e->sequence = s.sequence;
    e->session = session;
    e->text.swap(text);
    e->rc = rc;
    e->rpc = rpc;
}

int beginCall(const char* call) {
    JournalState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++counter(s, call);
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
    ++counter(s, "opinit");
}

bool sessionMarkedDead(unsigned session) {
    JournalState& s = state();
    if (!s.anyDead.load()) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.dead.count(session) != 0;
}

}  // namespace oci7

namespace oci7test {

using oci7::state;

std::vector<JournalEntry> journal() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<JournalEntry> out(s.entries.begin() + static_cast<long>(s.oldest), s.entries.end());
    out.insert(out.end(), s.entries.begin(), s.entries.begin() + static_cast<long>(s.oldest));
    return out;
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
    s.oldest = 0;
}

void setJournalLimit(unsigned long entries) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.limit = entries;
    straighten(s);
    if (s.entries.size() > s.limit)
        s.entries.erase(s.entries.begin(), s.entries.end() - static_cast<long>(s.limit));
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
    s.countersByName.clear();
    s.opinitCount = 0;
}

void markSessionDead(unsigned session) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dead.insert(session);
    s.anyDead.store(true);
}

}  // namespace oci7test
