#include "server/tokenizer.h"

#include <cstring>

namespace ctlib {

namespace {

bool isWordStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
}
bool isWordChar(unsigned char c) {
  return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '@';
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(unsigned char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Token makeToken(TokenKind kind, std::string text, int line) {
  Token t;
  t.kind = kind;
  t.text = std::move(text);
  t.line = line;
  return t;
}

bool Token::is(const char* word) const {
  if (kind != TokenKind::Word) return false;
  size_t n = std::strlen(word);
  if (text.size() != n) return false;
  for (size_t k = 0; k < n; ++k) {
    char a = text[k], b = word[k];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

bool tokenize(const std::string& text, std::vector<Token>& tokens, TokenizeError& error) {
  const size_t n = text.size();
  tokens.reserve(tokens.size() + n / 4 + 4);
  size_t i = 0;
  int line = 1;
  size_t tokenStart = 0;
  // Each token ends where the scan stands when it comes back for the next one.
  bool open = false;
  auto push = [&](TokenKind kind, std::string value, int at) {
    Token t;
    t.kind = kind;
    t.text = std::move(value);
    t.line = at;
    t.begin = tokenStart;
    tokens.push_back(std::move(t));
    open = true;
  };
  auto closeToken = [&]() {
    if (open) tokens.back().end = i;
    open = false;
  };
  auto fail = [&](size_t at) {
    error.near = text.substr(at, 20);
    error.line = line;
    return false;
  };
  while (i < n) {
    closeToken();
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t start = i;
      i += 2;
      while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      if (i + 1 >= n) return fail(start);
      i += 2;
      continue;
    }
    const int at = line;
    tokenStart = i;
    if (c == '\'') {
      std::string value;
      size_t start = i++;
      for (;;) {
        if (i >= n) return fail(start);
        if (text[i] == '\'') {
          if (i + 1 < n && text[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (text[i] == '\n') ++line;
        value += text[i++];
      }
      push(TokenKind::String, std::move(value), at);
      continue;
    }
    if (c == '"' || c == '[') {
      char close = c == '"' ? '"' : ']';
      size_t start = i++;
      size_t end = text.find(close, i);
      if (end == std::string::npos) return fail(start);
      std::string value = text.substr(i, end - i);
      if (value.empty() || value.find('\n') != std::string::npos || value.find('\0') != std::string::npos) {
        return fail(start);
      }
      push(TokenKind::QuotedName, std::move(value), at);
      i = end + 1;
      continue;
    }
    if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      size_t j = i + 2;
      while (j < n && isHexDigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j < n && isWordChar(static_cast<unsigned char>(text[j]))) return fail(i);
      push(TokenKind::Hex, text.substr(i + 2, j - i - 2), at);
      i = j;
      continue;
    }
    if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(static_cast<unsigned char>(text[i + 1])))) {
      size_t j = i;
      while (j < n && isDigit(static_cast<unsigned char>(text[j]))) ++j;
      if (j < n && text[j] == '.') {
        ++j;
        while (j < n && isDigit(static_cast<unsigned char>(text[j]))) ++j;
      }
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && isDigit(static_cast<unsigned char>(text[k]))) {
          j = k;
          while (j < n && isDigit(static_cast<unsigned char>(text[j]))) ++j;
        }
      }
      if (j < n && isWordStart(static_cast<unsigned char>(text[j]))) return fail(i);
      push(TokenKind::Number, text.substr(i, j - i), at);
      i = j;
      continue;
    }
    if (c == '@') {
      bool global = i + 1 < n && text[i + 1] == '@';
      size_t j = i + (global ? 2 : 1);
      size_t start = j;
      while (j < n && isWordChar(static_cast<unsigned char>(text[j]))) ++j;
      if (j == start) return fail(i);
      push(global ? TokenKind::GlobalVariable : TokenKind::Variable,
           global ? text.substr(start, j - start) : text.substr(i, j - i), at);
      i = j;
      continue;
    }
    if (isWordStart(c)) {
      size_t j = i;
      while (j < n && isWordChar(static_cast<unsigned char>(text[j]))) ++j;
      push(TokenKind::Word, text.substr(i, j - i), at);
      i = j;
      continue;
    }
    if (c == '(' || c == ')' || c == ',' || c == '.' || c == ';') {
      push(TokenKind::Punct, std::string(1, static_cast<char>(c)), at);
      ++i;
      continue;
    }
    static const char* const twoChar[] = {"*=", "=*", "!=", "<>", "<=", ">=", "!<", "!>", "||"};
    bool matched = false;
    if (i + 1 < n) {
      for (const char* op : twoChar) {
        if (text[i] == op[0] && text[i + 1] == op[1]) {
          push(TokenKind::Operator, std::string(op, 2), at);
          i += 2;
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;
    if (std::strchr("+-*/%=<>!~&|^", static_cast<int>(c)) != nullptr) {
      push(TokenKind::Operator, std::string(1, static_cast<char>(c)), at);
      ++i;
      continue;
    }
    return fail(i);
  }
  closeToken();
  return true;
}

}  // namespace ctlib
