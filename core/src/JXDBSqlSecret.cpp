#include "JXDBSqlSecret.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const Mask = "***";

// A statement inside a literal inside a literal is as deep as anyone writes them.
const int MaxNesting = 3;

// Stored procedures whose arguments hold passwords: by position (from 1) and by parameter name.
struct SecretProcedure {
    const char* name;
    unsigned positions[2];
    const char* parameters[2];
};

const SecretProcedure SecretProcedures[] = {
    {"sp_password", {1, 2}, {"@caller_pwd", "@new_pwd"}},
    {"sp_addlogin", {2, 0}, {"@passwd", nullptr}},
};

enum class Kind { Word, Quoted, Other, Symbol };

struct Token {
    size_t offset;
    size_t length;
    Kind kind;
    bool afterBlank;  // a blank or a comment comes before it
    bool closed;      // Quoted: the closing quote is there
};

bool isWordByte(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
}

// Blanks and comments separate tokens; a literal ('...') or a quoted name or string ("...") is one
// token, its quote doubled inside; a run of name bytes is one word (or a number, when it starts
// with a digit); every other byte is a symbol of its own.
std::vector<Token> tokensOf(const std::string& sql)
{
    std::vector<Token> tokens;
    const size_t n = sql.size();
    size_t i = 0;
    bool afterBlank = true;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        const size_t start = i;
        if (std::isspace(c)) {
            ++i;
            afterBlank = true;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            i = end == std::string::npos ? n : end;
            afterBlank = true;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            afterBlank = true;
            continue;
        }
        Kind kind = Kind::Symbol;
        bool closed = false;
        if (c == '\'' || c == '"') {
            kind = Kind::Quoted;
            for (++i; i < n; ++i) {
                if (static_cast<unsigned char>(sql[i]) != c)
                    continue;
                if (i + 1 < n && static_cast<unsigned char>(sql[i + 1]) == c) {
                    ++i;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
        } else if (isWordByte(c)) {
            kind = std::isdigit(c) ? Kind::Other : Kind::Word;
            while (i < n && isWordByte(static_cast<unsigned char>(sql[i])))
                ++i;
        } else {
            ++i;
        }
        tokens.push_back(Token{start, i - start, kind, afterBlank, closed});
        afterBlank = false;
    }
    return tokens;
}

std::string maskSecrets(const std::string& sql, int nesting);

class Masker {
public:
    explicit Masker(const std::string& sql) : sql_(sql), tokens_(tokensOf(sql)), masked_(tokens_.size(), false) {}

    std::string run(int nesting)
    {
        for (size_t i = 0; i < tokens_.size(); ++i) {
            if (isWord(i, "IDENTIFIED") && isWord(i + 1, "BY"))
                i = maskIdentifiedBy(i + 2) - 1;
            else if (const SecretProcedure* procedure = secretProcedure(i))
                i = maskArguments(i + 1, *procedure) - 1;
        }
        return render(nesting);
    }

private:
    bool isWord(size_t i, const char* word) const
    {
        return i < tokens_.size() && tokens_[i].kind == Kind::Word && tokens_[i].length == std::strlen(word) &&
               strncasecmp(sql_.data() + tokens_[i].offset, word, tokens_[i].length) == 0;
    }

    bool isSymbol(size_t i, char symbol) const
    {
        return i < tokens_.size() && tokens_[i].kind == Kind::Symbol && sql_[tokens_[i].offset] == symbol;
    }

    // Commas and semicolons end a value; brackets do not start one.
    bool endsValue(size_t i) const { return isSymbol(i, ',') || isSymbol(i, ';'); }
    bool startsValue(size_t i) const
    {
        return i < tokens_.size() && !endsValue(i) && !isSymbol(i, '(') && !isSymbol(i, ')');
    }

    // The value at `i` with whatever is written against it; masked when `secret`. Returns the
    // index after it (`i` when there is no value).
    size_t value(size_t i, bool secret)
    {
        if (!startsValue(i))
            return i;
        do
            masked_[i] = masked_[i] || secret;
        while (++i < tokens_.size() && !tokens_[i].afterBlank && !endsValue(i));
        return i;
    }

    size_t maskIdentifiedBy(size_t i)
    {
        if (isWord(i, "VALUES"))
            ++i;
        i = value(i, true);
        // GRANT ... TO a, b IDENTIFIED BY pa, pb
        while (isSymbol(i, ',') && startsValue(i + 1))
            i = value(i + 1, true);
        if (isWord(i, "REPLACE"))
            i = value(i + 1, true);
        return i;
    }

    const SecretProcedure* secretProcedure(size_t i) const
    {
        for (const SecretProcedure& procedure : SecretProcedures)
            if (isWord(i, procedure.name))
                return &procedure;
        return nullptr;
    }

    size_t maskArguments(size_t i, const SecretProcedure& procedure)
    {
        for (unsigned position = 1; startsValue(i); ++position) {
            bool named = tokens_[i].kind == Kind::Word && sql_[tokens_[i].offset] == '@' && isSymbol(i + 1, '=');
            bool secret = false;
            for (unsigned k = 0; k < 2; ++k)
                secret = secret || (named ? procedure.parameters[k] && isWord(i, procedure.parameters[k])
                                          : procedure.positions[k] == position);
            i = value(named ? i + 2 : i, secret);
            if (!isSymbol(i, ','))
                break;
            ++i;
        }
        return i;
    }

    // A literal that holds a statement with a secret of its own comes out masked inside, quoted
    // as before.
    std::string literal(const Token& token, int nesting) const
    {
        std::string text = sql_.substr(token.offset, token.length);
        if (nesting >= MaxNesting)
            return text;
        const char quote = text[0];
        std::string inner;
        for (size_t i = 1; i < text.size() - (token.closed ? 1 : 0); ++i) {
            inner += text[i];
            if (text[i] == quote)
                ++i;
        }
        std::string masked = maskSecrets(inner, nesting + 1);
        if (masked == inner)
            return text;
        std::string out(1, quote);
        for (char c : masked) {
            out += c;
            if (c == quote)
                out += quote;
        }
        if (token.closed)
            out += quote;
        return out;
    }

    std::string render(int nesting) const
    {
        std::string out;
        out.reserve(sql_.size());
        size_t copied = 0;
        for (size_t i = 0; i < tokens_.size(); ++i) {
            const Token& token = tokens_[i];
            if (!masked_[i] && token.kind != Kind::Quoted)
                continue;
            out.append(sql_, copied, token.offset - copied);
            if (!masked_[i])
                out += literal(token, nesting);
            else if (i == 0 || !masked_[i - 1] || token.afterBlank)
                out += Mask;
            copied = token.offset + token.length;
        }
        out.append(sql_, copied, std::string::npos);
        return out;
    }

    const std::string& sql_;
    std::vector<Token> tokens_;
    std::vector<bool> masked_;
};

// Only statements that name one of the places can hold a secret: the others need no reading.
bool mayHoldSecret(const JXCString& sql)
{
    if (sql.contains("IDENTIFIED", JXCString::IgnoreCase))
        return true;
    for (const SecretProcedure& procedure : SecretProcedures)
        if (sql.contains(procedure.name, JXCString::IgnoreCase))
            return true;
    return false;
}

std::string maskSecrets(const std::string& sql, int nesting)
{
    return mayHoldSecret(JXCString(sql)) ? Masker(sql).run(nesting) : sql;
}

}  // namespace

JXCString jxdbMaskSqlSecrets(const JXCString& sql)
{
    return mayHoldSecret(sql) ? JXCString(Masker(sql.str()).run(0)) : sql;
}
