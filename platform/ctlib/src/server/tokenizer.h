// Splits Transact-SQL text into tokens: literals, quoted names and comments are read whole, so
// nothing inside them is ever taken for SQL.
#ifndef CTLIB_SERVER_TOKENIZER_H
#define CTLIB_SERVER_TOKENIZER_H

#include <string>
#include <vector>

namespace ctlib {

enum class TokenKind {
  Word,            // identifier or keyword
  QuotedName,      // "name" or [name]; text without the quotes
  String,          // 'text'; text without quotes, '' undone
  Number,          // 12, 1.5, 2e10
  Hex,             // 0x0aff; text is the hex digits
  Variable,        // @name
  GlobalVariable,  // @@name; text is the name without @@
  Operator,        // = <> != *= =* <= >= !< !> || + - * / % < > ! ~ & | ^
  Punct,           // ( ) , . ;
  Name,            // made by the translator: a resolved, already quoted (qualified) name
  Raw,             // made by the translator: SQLite text written as it stands
};

struct Token {
  TokenKind kind = TokenKind::Word;
  std::string text;
  int line = 1;
  // Where the token lies in the text it was read from (tokenize only): bytes [begin, end).
  size_t begin = 0;
  size_t end = 0;
  // Name tokens: the parts as resolved (unquoted), the last of which names the object, and the
  // owner the name gave (empty when it gave none).
  std::vector<std::string> parts;
  std::string owner;
  bool is(const char* word) const;  // a Word equal to word, ignoring ASCII case
  bool isPunct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
  bool isOperator(const char* op) const { return kind == TokenKind::Operator && text == op; }
};

// A token made rather than read (no place in a text).
Token makeToken(TokenKind kind, std::string text, int line);

struct TokenizeError {
  std::string near;
  int line = 1;
};

// False on an unterminated literal, quoted name or comment, or a byte that starts no token.
bool tokenize(const std::string& text, std::vector<Token>& tokens, TokenizeError& error);

// A literal as scanLiterals reads it: its kind and text as its token has them.
struct ScannedLiteral {
  TokenKind kind = TokenKind::String;
  std::string text;
};
// What stands for a literal in the shape scanLiterals gives.
constexpr char kLiteralMark = '\x1f';

// One scan of a text for its literals, read as tokenize() reads them: the text with each literal
// replaced by kLiteralMark is appended to `shape`, `literals` the literals in order (the vector's first
// `count` entries; it is not shrunk, so that its buffers serve the next scan). False where the scan
// is not as sure of the tokens as the tokenizer: comments, a literal over lines, the mark itself in
// the text, and every text tokenize() refuses.
bool scanLiterals(const std::string& text, std::string& shape, std::vector<ScannedLiteral>& literals, size_t& count);

// A word is a keyword of the statement grammar here when it cannot start a plain name.
std::string lower(const std::string& text);

}  // namespace ctlib

#endif
