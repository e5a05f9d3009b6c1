#include "statement_cache.h"

#include <cerrno>
#include <cstdlib>

namespace oci7 {

namespace {

// A session keeps this many statements; more start the cache afresh.
const size_t kMaxStatements = 256;

}  // namespace

bool cacheKey(const std::vector<Token>& tokens, std::string& key, std::vector<BoundLiteral>& literals) {
    key.clear();
    literals.clear();
    if (tokens.empty() || !(tokens[0].isWord("INSERT") || tokens[0].isWord("UPDATE") || tokens[0].isWord("DELETE")))
        return false;
    for (const Token& t : tokens) {
        if (t.isWord("SELECT") || t.isWord("ROWID") || t.isWord("CAST") || t.isSymbol(";")) return false;
        if (boundLiteral(t)) {
            literals.push_back({t.kind == TokenKind::String, t.text});
            key += "\x01?";
            continue;
        }
        key += '\x01';
        key += static_cast<char>('0' + static_cast<int>(t.kind));
        key += t.text;
    }
    return true;
}

void bindLiteral(sqlite3_stmt* stmt, int index, const BoundLiteral& literal) {
    const std::string& v = literal.value;
    if (literal.isText) {
        sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return;
    }
    // As SQLite reads the literal: an integer when it is written as one and fits, else a double.
    if (v.find_first_of(".eE") == std::string::npos) {
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(v.c_str(), &end, 10);
        if (errno == 0 && end && *end == 0) {
            sqlite3_bind_int64(stmt, index, n);
            return;
        }
    }
    sqlite3_bind_double(stmt, index, std::strtod(v.c_str(), nullptr));
}

std::shared_ptr<CompiledStatement> StatementCache::find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

void StatementCache::add(const std::string& key, std::shared_ptr<CompiledStatement> statement) {
    if (entries_.size() >= kMaxStatements) entries_.clear();
    entries_[key] = std::move(statement);
}

}  // namespace oci7
