// Splits Oracle SQL text into tokens, keeping string literals and quoted names whole.
#ifndef OCI7_TOKENIZER_H
#define OCI7_TOKENIZER_H

#include <string>
#include <vector>

#include "errors.h"

namespace oci7 {

enum class TokenKind {
    Word,         // unquoted identifier or keyword; `text` upper-cased
    QuotedName,   // "name": `text` is the name without quotes, case kept
    String,       // 'literal': `text` is the value with '' undone
    Number,       // numeric literal as written
    Placeholder,  // :1, :name; `text` is ":" + the name upper-cased
    Symbol,       // punctuation and operators: ( ) , . + - * / = < > <= >= <> != || := => ; @ %
};

struct Token {
    TokenKind kind;
    std::string text;
    size_t offset = 0;  // where it starts in the statement
    size_t length = 0;  // its length there

    bool isWord(const char* w) const { return kind == TokenKind::Word && text == w; }
    bool isSymbol(const char* s) const { return kind == TokenKind::Symbol && text == s; }
};

// Tokens of `sql`; comments and blanks are dropped. Fails with 1756 (unterminated literal),
// 1740 (unterminated quoted name), 1741 (empty quoted name) or 911 (a character SQL does not
// use). `lenient` reads every text to the end instead: an unterminated literal or quoted name
// runs to the end, any other character is a symbol of its own.
Failure tokenize(const std::string& sql, std::vector<Token>& out, bool lenient = false);

// The text of a token as SQLite reads it (names quoted, literals quoted with '' doubled).
std::string sqliteText(const Token& t);

// A string literal for SQLite: quoted, every quote doubled.
std::string sqlLiteral(const std::string& value);

}  // namespace oci7

#endif
