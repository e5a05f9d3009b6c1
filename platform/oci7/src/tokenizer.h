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

// The pieces of the tokenizer's reading, for scanners that must find the same tokens.
// Letters as the server reads names: ASCII ones, and every byte above 0x7f.
inline bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
inline bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}
// Whether a number starts at sql[i].
bool startsNumber(const std::string& sql, size_t i);
// Where the number starting at sql[i] ends.
size_t numberEnd(const std::string& sql, size_t i);
// Where the string literal whose quote is sql[i] ends (after its closing quote, or at the end of
// the text when it is not closed), with its value ('' undone).
size_t stringLiteralEnd(const std::string& sql, size_t i, std::string& value, bool& closed);
// The two-character symbol at sql[i] as written, or null.
const char* twoCharSymbol(const std::string& sql, size_t i);

// The text of a token as SQLite reads it (names quoted, literals quoted with '' doubled).
std::string sqliteText(const Token& t);

// A string literal for SQLite: quoted, every quote doubled.
std::string sqlLiteral(const std::string& value);

}  // namespace oci7

#endif
