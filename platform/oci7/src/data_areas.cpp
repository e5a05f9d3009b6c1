/*
 * Ties a caller's data area to the library object behind it through one process-wide table guarded
 * by a mutex. Registering stores a handle number and a check word in the area; a later lookup
 * recomputes the word, then compares address and kind with the table's entry. The same mutex
 * guards a short list of failure messages kept by logon area address.
 */
#include "data_areas.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace oci7 {

namespace {

enum class Kind { Logon, Cursor };

struct Entry {
    const cda_def* area;
    Kind kind;
    void* object;
};

const ub4 kCheckSeed = 0x0c17a5e3u;

struct Message {
    const cda_def* lda;
    int code;
    std::string text;
};

// Failed logons leave theirs behind on areas that may never be used again: the oldest go.
const size_t kMaxMessages = 256;

struct Table {
    std::mutex mutex;
    std::unordered_map<ub4, Entry> entries;
    ub4 next = 1;
    std::deque<Message> messages;
};

Table& table() {
    static Table* t = new Table();  // lives to the end of the process
    return *t;
}

// Mixes both halves of the address into the word, so an area copied byte for byte to another
// address normally fails the check in find before the table is consulted.
ub4 checkWord(const cda_def* area, ub4 handle) {
    uintptr_t a = reinterpret_cast<uintptr_t>(area);
    return kCheckSeed ^ handle ^ static_cast<ub4>(a) ^ static_cast<ub4>(a >> 32);
}

ub4 registerArea(cda_def* area, Kind kind, void* object) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    ub4 handle = t.next++;
    // Zero is skipped on wrap-around because find takes handle 0 as never opened.
    if (t.next == 0) t.next = 1;
    t.entries[handle] = Entry{area, kind, object};
    area->oci7_handle = handle;
    area->oci7_check = checkWord(area, handle);
    return handle;
}

void* find(const cda_def* area, Kind kind) {
    if (!area) return nullptr;
    ub4 handle;
    ub4 check;
    std::memcpy(&handle, &area->oci7_handle, sizeof handle);
    std::memcpy(&check, &area->oci7_check, sizeof check);
    if (handle == 0 || check != checkWord(area, handle)) return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(handle);
    // The kind must match because the object comes back as void*: a logon area looked up as a
    // cursor gives null, not a wrongly cast pointer.
    if (it == t.entries.end() || it->second.area != area || it->second.kind != kind) return nullptr;
    return it->second.object;
}

}  // namespace

ub4 registerLogon(Lda_Def* lda, Session* session) { return registerArea(lda, Kind::Logon, session); }
ub4 registerCursor(Cda_Def* cda, Cursor* cursor) { return registerArea(cda, Kind::Cursor, cursor); }

void forgetHandle(ub4 handle) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.entries.erase(handle);
}

void unregisterArea(cda_def* area) {
    Table& t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(area->oci7_handle);
        // Erases only an entry that names this very area, so a leftover handle number cannot
        // remove another area's state.
        if (it != t.entries.end() && it->second.area == area) t.entries.erase(it);
    }
    area->oci7_handle = 0;
    area->oci7_check = 0;
}

Session* findSession(const Lda_Def* lda) { return static_cast<Session*>(find(lda, Kind::Logon)); }
Cursor* findCursor(const Cda_Def* cda) { return static_cast<Cursor*>(find(cda, Kind::Cursor)); }

sword setResult(cda_def* area, int code, int ose) {
    if (area) {
        area->rc = static_cast<ub2>(code);
        area->ose = ose;
    }
    return code;
}

void rememberMessage(const Lda_Def* lda, int code, const std::string& message) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // An area keeps at most one message, so the old one goes first, even when the new text is
    // empty.
    for (auto it = t.messages.begin(); it != t.messages.end(); ++it) {
        if (it->lda == lda) {
            t.messages.erase(it);
            break;
        }
    }
    if (message.empty()) return;
    t.messages.push_back(Message{lda, code, message});
    if (t.messages.size() > kMaxMessages) t.messages.pop_front();
}

std::string rememberedMessage(const Lda_Def* lda, int code) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const Message& m : t.messages)
        if (m.lda == lda && m.code == code) return m.text;
    return std::string();
}

}  // namespace oci7
