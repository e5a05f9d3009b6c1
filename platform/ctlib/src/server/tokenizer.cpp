/*
 * Splits SQL text into tokens, and separately lifts the literals out of it. tokenize gives the
 * full token list, with line and byte range for each token, or the place where it gave up.
 * scanLiterals is a lighter pass that copies the text into a shape with a mark in place of each
 * literal, and returns false for text it does not handle, such as any with comments. Both rest on
 * the same helpers for numbers, hex literals and word characters, so a change to one of those
 * moves both passes together.
 */
#include "server/tokenizer.h"

#include <cstring>

namespace ctlib {

namespace {

bool isWordStart(unsigned char c) {
  // Bytes from 0x80 up count as letters, which keeps UTF-8 names in one piece. The parameter must
  // be unsigned for that comparison to hold.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
}
bool isWordChar(unsigned char c) {
  return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '@';
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(unsigned char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The end of the number that starts at i: digits, a fraction, an exponent when digits follow it.
size_t numberEnd(const std::string& text, size_t i) {
  // "12.5e3" is taken whole and "1." keeps its point, but "1e+" ends after the 1, because an
  // exponent needs a digit. The callers then refuse the e left behind.
  const size_t n = text.size();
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
  return j;
}

bool startsNumber(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  return isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(static_cast<unsigned char>(text[i + 1])));
}

// The end of the hex digits of the literal 0x... at i.
size_t hexEnd(const std::string& text, size_t i) {
  // "0x" with no digits after it ends at i + 2, which makes a literal with empty text.
  size_t j = i + 2;
  while (j < text.size() && isHexDigit(static_cast<unsigned char>(text[j]))) ++j;
  return j;
}

bool startsHex(const std::string& text, size_t i) {
  return text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X');
}

}  // namespace

// Changes only ASCII letters, whatever the locale; the bytes of UTF-8 characters pass through as
// they are.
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
  // A quoted name never matches, so [select] cannot be taken for the keyword.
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

// Appends to tokens without clearing them. On false, the tokens read before the failure are still
// there.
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
  // Runs at the top of every round, before blanks are skipped, and once after the loop. In "a  b"
  // the first token ends at 1; open is false from then on, so the blanks do not move its end.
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
    // Stops on the newline, not after it, so that the main loop counts the line.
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
    // The line the token starts on, kept because a string may run over several lines and advance
    // line.
    const int at = line;
    tokenStart = i;
    if (c == '\'') {
      std::string value;
      size_t start = i++;
      for (;;) {
        if (i >= n) return fail(start);
        if (text[i] == '\'') {
          // A doubled quote stands for one: 'it''s' gives it's.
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
      // The first closing character ends the name, with no way to escape it; a name that is empty
      // or holds a newline or NUL is refused.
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
    // Must come before the number test, which would read the 0 of 0x1F as a number and then refuse
    // the x.
    if (startsHex(text, i)) {
      const size_t j = hexEnd(text, i);
      if (j < n && isWordChar(static_cast<unsigned char>(text[j]))) return fail(i);
      push(TokenKind::Hex, text.substr(i + 2, j - i - 2), at);
      i = j;
      continue;
    }
    // Must come before the punctuation below, so that the point of ".5" starts a number.
    if (startsNumber(text, i)) {
      const size_t j = numberEnd(text, i);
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
      // A global variable loses its marks (@@rowcount gives rowcount), while a plain one keeps its
      // own (@x stays @x).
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
    // Tried before the single characters, or "<=" would come out as "<" and "=".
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

// For "a = 12 and b = 'x'" the shape is the same text with a mark for 12 and another for 'x', and
// the literals are Number 12 and String x. The shape is appended to, not cleared, and may be half
// filled on false. Entries of literals are reused from call to call, so only the first count of
// them belong to this text.
bool scanLiterals(const std::string& text, std::string& shape, std::vector<ScannedLiteral>& literals, size_t& count) {
  const size_t n = text.size();
  count = 0;
  size_t copied = 0;
  // copied is where the text not yet in the shape begins; each call adds the stretch up to the
  // literal, then the mark. The reference returned holds only until literals grows again, so
  // callers fill it at once.
  auto take = [&](size_t start, size_t end, TokenKind kind) -> std::string& {
    shape.append(text, copied, start - copied);
    shape += kLiteralMark;
    copied = end;
    if (count == literals.size()) literals.emplace_back();
    ScannedLiteral& literal = literals[count++];
    literal.kind = kind;
    return literal.text;
  };
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A mark already in the text could not be told from one put in for a literal.
    if (c == static_cast<unsigned char>(kLiteralMark)) return false;
    if ((c == '-' || c == '/') && i + 1 < n && text[i + 1] == (c == '-' ? '-' : '*')) return false;
    if (c == '\'') {
      const size_t start = i;
      size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return false;
      if (close + 1 < n && text[close + 1] == '\'') {
        // '' within: undone piece by piece.
        std::string value;
        // Each round adds the piece up to the next quote: 'it''s' adds "it" and a quote, then "s",
        // and the undoubled quote ends it.
        for (i = start + 1;;) {
          close = text.find('\'', i);
          if (close == std::string::npos) return false;
          value.append(text, i, close - i);
          if (close + 1 < n && text[close + 1] == '\'') {
            value += '\'';
            i = close + 2;
            continue;
          }
          break;
        }
        i = close + 1;
        if (value.find('\n') != std::string::npos) return false;
        take(start, i, TokenKind::String).swap(value);
        continue;
      }
      i = close + 1;
      if (std::memchr(text.data() + start, '\n', close - start) != nullptr) return false;
      take(start, i, TokenKind::String).assign(text, start + 1, close - start - 1);
      continue;
    }
    if (c == '"' || c == '[') {
      const size_t end = text.find(c == '"' ? '"' : ']', i + 1);
      if (end == std::string::npos || end == i + 1) return false;
      // The length 2 puts the NUL into the search set. When neither character is found the result
      // is npos, which is never less than end. Quoted names stay in the shape as they are.
      const size_t lineEnd = text.find_first_of(std::string("\n\0", 2), i + 1);
      if (lineEnd < end) return false;
      i = end + 1;
      continue;
    }
    if (startsHex(text, i)) {
      const size_t j = hexEnd(text, i);
      if (j < n && isWordChar(static_cast<unsigned char>(text[j]))) return false;
      take(i, j, TokenKind::Hex).assign(text, i + 2, j - i - 2);
      i = j;
      continue;
    }
    if (startsNumber(text, i)) {
      const size_t j = numberEnd(text, i);
      if (j < n && isWordStart(static_cast<unsigned char>(text[j]))) return false;
      take(i, j, TokenKind::Number).assign(text, i, j - i);
      i = j;
      continue;
    }
    // Words and variables are passed over whole, so the digits in t1 or @p2 are not lifted out as
    // numbers.
    if (isWordStart(c) || c == '@') {
      ++i;
      while (i < n && isWordChar(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    // Everything else stays in the shape unchecked: the minus of -5 remains before the mark, and a
    // character tokenize would refuse, such as ?, is let through.
    ++i;
  }
  // The text after the last literal, or all of it when there was none.
  shape.append(text, copied, n - copied);
  return true;
}

}  // namespace ctlib
