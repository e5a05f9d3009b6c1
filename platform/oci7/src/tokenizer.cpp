/*
 * Cuts SQL text into tokens in one pass from left to right, choosing the kind by the character at
 * the current position. The order of the tests matters: comments come before the symbols - and /,
 * and numbers before the symbol for a point. The helpers for literals, numbers and two-character
 * symbols take a position and return an end or a match, keeping no state, so that other scanners
 * can read the same pieces. Each token records its place in the source, which lets later stages
 * cut out the text as written.
 */
#include "tokenizer.h"

#include <cctype>
#include <utility>

namespace oci7 {

namespace {

// ASCII letters only: names are compared byte for byte above 0x7f, as the server keeps them.
std::string upper(const char* p, size_t n) {
    std::string r(p, n);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Tried before the one-character symbols, so that <= is one token and not < followed by =.
const char* const kTwoCharSymbols[] = {"<=", ">=", "<>", "!=", "^=", "||", ":=", "=>", ".."};

}  // namespace

// A point starts a number just when a digit follows: .5 is a number, while the point in T.C is a
// symbol. `i` must lie within the text.
bool startsNumber(const std::string& sql, size_t i) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    return std::isdigit(c) || (c == '.' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])));
}

// Copies the stretches between quotes. For 'it''s' it appends it, then one quote for the pair,
// then s, and returns the position after the last quote.
size_t stringLiteralEnd(const std::string& sql, size_t i, std::string& value, bool& closed) {
    const size_t n = sql.size();
    value.clear();
    closed = false;
    ++i;
    while (i < n) {
        size_t quote = sql.find('\'', i);
        if (quote == std::string::npos) break;
        value.append(sql, i, quote - i);
        i = quote;
        if (i + 1 < n && sql[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
        }
        closed = true;
        return i + 1;
    }
    value.append(sql, i, std::string::npos);
    return n;
}

// Reads digits, a fraction and an exponent: 2.5e-3 is taken whole, of 1..10 just the 1, and of 1e
// or 1em just the 1.
size_t numberEnd(const std::string& sql, size_t i) {
    const size_t n = sql.size();
    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
    // Two points in a row are the range symbol, so the first must not be taken as a decimal point.
    if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
    }
    if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        // The exponent is tried at `e` first; `i` moves on only when a digit follows, so a letter
        // after a number stays for the next token.
        size_t e = i + 1;
        if (e < n && (sql[e] == '+' || sql[e] == '-')) ++e;
        if (e < n && std::isdigit(static_cast<unsigned char>(sql[e]))) {
            i = e;
            while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
    }
    return i;
}

const char* twoCharSymbol(const std::string& sql, size_t i) {
    if (i + 1 >= sql.size()) return nullptr;
    for (const char* op : kTwoCharSymbols)
        if (sql[i] == op[0] && sql[i + 1] == op[1]) return op;
    return nullptr;
}

Failure tokenize(const std::string& sql, std::vector<Token>& out, bool lenient) {
    out.clear();
    // A guess at the count, one token to four characters, that saves regrowing; it is no limit.
    out.reserve(sql.size() / 4 + 4);
    size_t i = 0;
    const size_t n = sql.size();
    // Takes the length from `i`, so `i` must already stand past the token when this is called.
    auto push = [&](TokenKind kind, std::string text, size_t start) {
        out.push_back(Token{kind, std::move(text), start, i - start});
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        size_t start = i;
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'') {
            std::string value;
            bool closed = false;
            i = stringLiteralEnd(sql, i, value, closed);
            if (!closed && !lenient) return {1756, "unterminated string literal"};
            push(TokenKind::String, std::move(value), start);
        } else if (c == '"') {
            size_t end = sql.find('"', i + 1);
            if (end == std::string::npos && !lenient) return {1740, "unterminated quoted name"};
            std::string name = sql.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? n : end + 1;
            if (name.empty() && !lenient) return {1741, "empty quoted name"};
            push(TokenKind::QuotedName, name, start);
        } else if (startsNumber(sql, i)) {
            i = numberEnd(sql, i);
            push(TokenKind::Number, sql.substr(start, i - start), start);
        } else if (isNameStart(c)) {
            while (i < n && isNameChar(static_cast<unsigned char>(sql[i]))) ++i;
            push(TokenKind::Word, upper(sql.data() + start, i - start), start);
        } else if (c == ':' && i + 1 < n && isNameChar(static_cast<unsigned char>(sql[i + 1]))) {
            ++i;
            while (i < n && isNameChar(static_cast<unsigned char>(sql[i]))) ++i;
            // The colon is put back before the upper-cased name, so :dept and :Dept give the same
            // token text.
            push(TokenKind::Placeholder, ":" + upper(sql.data() + start + 1, i - start - 1), start);
        } else {
            if (const char* op = twoCharSymbol(sql, i)) {
                i += 2;
                // ^= is given as !=, which SQLite knows; the recorded span still covers the two
                // characters written.
                push(TokenKind::Symbol, op[0] == '^' ? std::string("!=") : std::string(op, 2), start);
                continue;
            }
            static const std::string kOneChar = "(),.+-*/=<>;@%";
            if (kOneChar.find(static_cast<char>(c)) == std::string::npos && !lenient) {
                return {911, std::string("invalid character '") + static_cast<char>(c) + "'"};
            }
            // In lenient reading an unknown character arrives here as well and becomes a symbol,
            // so the loop moves on.
            ++i;
            push(TokenKind::Symbol, std::string(1, static_cast<char>(c)), start);
        }
    }
    return {};
}

// The value it's becomes 'it''s', the reverse of what stringLiteralEnd does.
std::string sqlLiteral(const std::string& value) {
    std::string r = "'";
    for (char c : value) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

std::string sqliteText(const Token& t) {
    switch (t.kind) {
        case TokenKind::QuotedName:
            return "\"" + t.text + "\"";
        case TokenKind::String:
            return sqlLiteral(t.text);
        default:
            return t.text;
    }
}

}  // namespace oci7
