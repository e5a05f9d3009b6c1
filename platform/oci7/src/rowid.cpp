/*
 * Converts row identities between the RowId pair, the sixteen bytes and the eighteen-character
 * text, and offers SQL functions that do the same. Writing and reading share their helpers, so the
 * byte order, the digit table and the check word stay in step. The SQL functions are thin wrappers
 * that turn a refusal into ORA-01410. Both readers refuse object number 0, while the writers
 * encode whatever they are given.
 */
#include "rowid.h"

#include <cstring>

namespace oci7 {

namespace {

const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t checkWord(const unsigned char* bytes) {
    uint32_t h = 2166136261u;  // FNV-1a over the twelve bytes, offset so that zeros do not check
    for (size_t i = 0; i < 12; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h ^ 0x5a17c0deu;
}

void putBigEndian(uint64_t v, unsigned char* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(v >> (8 * (n - 1 - i)));
}

uint64_t getBigEndian(const unsigned char* in, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | in[i];
    return v;
}

// The test of c matters because strchr also finds the terminating zero, which would otherwise pass
// for digit 64.
int digitValue(char c) {
    const char* p = std::strchr(kDigits, c);
    return c && p ? static_cast<int>(p - kDigits) : -1;
}

const char* kInvalid = "ORA-01410: invalid ROWID";

void rowOf(sqlite3_context* c, int, sqlite3_value** argv) {
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(c);
    RowId id;
    bool ok;
    if (type == SQLITE_BLOB) {
        ok = decodeRowId(static_cast<const unsigned char*>(sqlite3_value_blob(argv[0])),
                         static_cast<size_t>(sqlite3_value_bytes(argv[0])), id);
    } else {
        // The text is fetched before its byte count, since the fetch may convert the value to
        // UTF-8 and change the count.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        ok = text && parseRowIdText(text, static_cast<size_t>(sqlite3_value_bytes(argv[0])), id);
    }
    if (!ok || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        static_cast<int64_t>(id.object) != sqlite3_value_int64(argv[1]))
        return sqlite3_result_error(c, kInvalid, -1);
    sqlite3_result_int64(c, id.row);
}

void textOf(sqlite3_context* c, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    RowId id;
    id.object = static_cast<uint32_t>(sqlite3_value_int64(argv[0]));
    id.row = sqlite3_value_int64(argv[1]);
    std::string text = rowIdText(id);
    sqlite3_result_text(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

void encodeRowId(const RowId& id, unsigned char out[kRowIdSize]) {
    putBigEndian(id.object, out, 4);
    putBigEndian(static_cast<uint64_t>(id.row), out + 4, 8);
    putBigEndian(checkWord(out), out + 12, 4);
}

// When an object number of 0 makes the result false, out is already filled, so it counts only
// after true.
bool decodeRowId(const unsigned char* bytes, size_t length, RowId& out) {
    if (!bytes || length != kRowIdSize) return false;
    if (getBigEndian(bytes + 12, 4) != checkWord(bytes)) return false;
    out.object = static_cast<uint32_t>(getBigEndian(bytes, 4));
    out.row = static_cast<int64_t>(getBigEndian(bytes + 4, 8));
    return out.object != 0;
}

// Digits are written from the right: object 27 gives AAAAAb, and row 64 ends in BA. Row -1 becomes
// AP and ten slashes, because its bits are taken as unsigned.
std::string rowIdText(const RowId& id) {
    std::string text(kRowIdTextSize, 'A');
    uint64_t object = id.object;
    for (size_t i = 0; i < 6; ++i) text[5 - i] = kDigits[(object >> (6 * i)) & 63];
    // Twelve digits hold 72 bits: the first stays 0 and the second holds the top four bits.
    uint64_t row = static_cast<uint64_t>(id.row);
    for (size_t i = 0; i < 11; ++i) text[17 - i] = kDigits[(row >> (6 * i)) & 63];
    return text;
}

bool parseRowIdText(const char* text, size_t length, RowId& out) {
    if (!text || length != kRowIdTextSize) return false;
    uint64_t object = 0;
    for (size_t i = 0; i < 6; ++i) {
        int d = digitValue(text[i]);
        if (d < 0) return false;
        object = (object << 6) | static_cast<uint64_t>(d);
    }
    // Six digits hold 36 bits, so too large an object number can be spelled and has to be refused.
    // The row's second digit may be at most P (15), or the shifts below would push bits out of the
    // 64. A character outside the table gives -1 here and is caught in the loop.
    if (object == 0 || object > 0xffffffffu || text[6] != 'A' || digitValue(text[7]) > 15) return false;
    uint64_t row = 0;
    for (size_t i = 7; i < kRowIdTextSize; ++i) {
        int d = digitValue(text[i]);
        if (d < 0) return false;
        row = (row << 6) | static_cast<uint64_t>(d);
    }
    out.object = static_cast<uint32_t>(object);
    out.row = static_cast<int64_t>(row);
    return true;
}

Failure installRowIdFunctions(sqlite3* db) {
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "OCI7_ROWID_ROW", 2, flags, nullptr, rowOf, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "OCI7_ROWID_TEXT", 2, flags, nullptr, textOf, nullptr, nullptr, nullptr) != SQLITE_OK)
        return {600, "cannot install the ROWID functions"};
    return {};
}

}  // namespace oci7
