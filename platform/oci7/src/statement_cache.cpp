#include "statement_cache.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <decimal_text.h>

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

namespace {

// Marks a literal taken out of a shape; a text holding this byte has no shape.
const char kShapeMark = '\x01';

// What a byte may start, as the tokenizer reads it.
struct ShapeClasses {
    enum Class : unsigned char { Other, Name, Digit, Quote, DoubleQuote, Colon, Dash, Slash, Dot };
    Class of[256];
    bool nameChar[256];
    ShapeClasses() {
        for (int c = 0; c < 256; ++c) {
            const unsigned char b = static_cast<unsigned char>(c);
            nameChar[c] = isNameChar(b);
            of[c] = isNameStart(b) ? Name : b >= '0' && b <= '9' ? Digit : Other;
        }
        of[static_cast<unsigned char>('\'')] = Quote;
        of[static_cast<unsigned char>('"')] = DoubleQuote;
        of[static_cast<unsigned char>(':')] = Colon;
        of[static_cast<unsigned char>('-')] = Dash;
        of[static_cast<unsigned char>('/')] = Slash;
        of[static_cast<unsigned char>('.')] = Dot;
    }
};

const ShapeClasses& shapeClasses() {
    static const ShapeClasses classes;
    return classes;
}

// Whether the text begins with INSERT, UPDATE or DELETE (in any case): queries and the rest are
// never kept, so they are not scanned for a shape.
bool startsCachedKind(const std::string& sql) {
    size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    size_t end = i;
    while (end < sql.size() && isNameChar(static_cast<unsigned char>(sql[end]))) ++end;
    if (end - i != 6) return false;
    char word[7] = {};
    for (size_t k = 0; k < 6; ++k) {
        const char c = sql[i + k];
        word[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;  // as the tokenizer reads words
    }
    return std::strcmp(word, "INSERT") == 0 || std::strcmp(word, "UPDATE") == 0 || std::strcmp(word, "DELETE") == 0;
}

// decimaltext::heldByDouble, without reading the digits of a short integer: it always is.
bool heldByDouble(const std::string& sql, size_t start, size_t end) {
    if (end - start <= 15) {
        size_t i = start;
        while (i < end && sql[i] >= '0' && sql[i] <= '9') ++i;
        if (i == end) return true;
    }
    return decimaltext::heldByDouble(sql.data() + start, end - start);
}

}  // namespace

bool literalShape(const std::string& sql, std::string& shape, std::vector<BoundLiteral>& literals) {
    shape.clear();
    size_t count = 0;
    auto done = [&](bool shaped) {
        literals.resize(count);
        return shaped;
    };
    if (!startsCachedKind(sql) || std::memchr(sql.data(), kShapeMark, sql.size())) return done(false);
    // Only where the tokenizer starts a literal does one start here. Between literals the text is
    // copied as it stands; of the two-character symbols only ".." could be misread one by one.
    const size_t n = sql.size();
    size_t copied = 0;
    auto take = [&](size_t start, size_t end, bool isText) -> BoundLiteral& {
        shape.append(sql, copied, start - copied);
        shape += kShapeMark;
        shape += isText ? 'S' : 'N';
        copied = end;
        if (count == literals.size()) literals.emplace_back();
        BoundLiteral& literal = literals[count++];
        literal.isText = isText;
        return literal;
    };
    const ShapeClasses& classes = shapeClasses();
    std::string value;
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        const bool twoLeft = i + 1 < n;
        switch (classes.of[static_cast<unsigned char>(sql[i])]) {
            case ShapeClasses::Name:
                ++i;
                while (i < n && classes.nameChar[static_cast<unsigned char>(sql[i])]) ++i;
                break;
            case ShapeClasses::Quote: {
                bool closed = false;
                i = stringLiteralEnd(sql, i, value, closed);
                if (!closed) return done(false);
                if (!value.empty()) take(start, i, true).value.swap(value);
                break;
            }
            case ShapeClasses::DoubleQuote: {
                size_t end = sql.find('"', i + 1);
                if (end == std::string::npos) return done(false);
                i = end + 1;
                break;
            }
            case ShapeClasses::Colon:
                ++i;
                while (i < n && classes.nameChar[static_cast<unsigned char>(sql[i])]) ++i;
                break;
            case ShapeClasses::Dash:
            case ShapeClasses::Slash:
                // Comments are the tokenizer's.
                if (twoLeft && sql[i + 1] == (sql[i] == '-' ? '-' : '*')) return done(false);
                ++i;
                break;
            case ShapeClasses::Dot:
                if (twoLeft && sql[i + 1] == '.') {
                    i += 2;
                    break;
                }
                if (!startsNumber(sql, i)) {
                    ++i;
                    break;
                }
                [[fallthrough]];
            case ShapeClasses::Digit:
                i = numberEnd(sql, i);
                if (heldByDouble(sql, start, i)) take(start, i, false).value.assign(sql, start, i - start);
                break;
            default:
                ++i;
        }
    }
    shape.append(sql, copied, n - copied);
    return done(true);
}

void bindLiteral(sqlite3_stmt* stmt, int index, const BoundLiteral& literal) {
    const std::string& v = literal.value;
    if (literal.isText) {
        // Bound with its terminator, SQLite reads the text in place (TO_DATE does).
        const bool terminated = std::strlen(v.c_str()) == v.size();
        sqlite3_bind_text(stmt, index, v.c_str(), terminated ? -1 : static_cast<int>(v.size()), SQLITE_STATIC);
        return;
    }
    // As SQLite reads the literal: an integer when it is written as one and fits, else a double.
    // Up to 18 digits always fit.
    if (v.size() <= 18 && v.find_first_not_of("0123456789") == std::string::npos) {
        long long n = 0;
        for (char digit : v) n = n * 10 + (digit - '0');
        sqlite3_bind_int64(stmt, index, n);
        return;
    }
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

const StatementShape* StatementCache::findShape(const std::string& shape) const {
    auto it = shapes_.find(shape);
    return it == shapes_.end() ? nullptr : &it->second;
}

void StatementCache::addShape(const std::string& shape, StatementShape known) {
    if (shapes_.size() >= kMaxStatements) shapes_.clear();
    shapes_[shape] = std::move(known);
}

void StatementCache::add(const std::string& key, std::shared_ptr<CompiledStatement> statement) {
    if (entries_.size() >= kMaxStatements) entries_.clear();
    entries_[key] = std::move(statement);
}

}  // namespace oci7
