#include "server/secrets.h"

#include <vector>

#include "server/tokenizer.h"

namespace ctlib {

namespace {

const char kProcedure[] = "sp_password";
const char kMask[] = "******";

// Where the procedure's name first appears, ignoring case; npos when it does not. Every batch
// sent passes here: only a byte that may start the name is looked at twice.
size_t findProcedure(const std::string& text) {
  const size_t n = sizeof kProcedure - 1;
  if (text.size() < n) return std::string::npos;
  const char* data = text.data();
  for (size_t k = 0, last = text.size() - n; k <= last; ++k) {
    if ((data[k] | 0x20) != kProcedure[0]) continue;
    size_t j = 1;
    while (j < n) {
      char c = data[k + j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kProcedure[j]) break;
      ++j;
    }
    if (j == n) return k;
  }
  return std::string::npos;
}

// An argument that may hold a password: literals and plain words other than null.
bool maySecret(const Token& token) {
  switch (token.kind) {
    case TokenKind::String:
    case TokenKind::QuotedName:
    case TokenKind::Number:
    case TokenKind::Hex: return true;
    case TokenKind::Word: return !token.is("null");
    default: return false;
  }
}

}  // namespace

std::string maskPasswords(const std::string& batch) {
  const size_t first = findProcedure(batch);
  if (first == std::string::npos) return batch;
  std::vector<Token> tokens;
  TokenizeError error;
  if (!tokenize(batch, tokens, error)) return batch.substr(0, first + sizeof kProcedure - 1) + " " + kMask;
  std::string out;
  size_t copied = 0;
  bool inCall = false;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& token = tokens[k];
    // The call's arguments end with its statement: at ';' or a "go" alone on its line.
    const bool lineOfItsOwn = (k == 0 || tokens[k - 1].line < token.line) &&
                              (k + 1 == tokens.size() || tokens[k + 1].line > token.line);
    if (token.isPunct(';') || (token.is("go") && lineOfItsOwn)) {
      inCall = false;
      continue;
    }
    if (token.is(kProcedure)) {
      inCall = true;
      continue;
    }
    if (!inCall || !maySecret(token)) continue;
    out.append(batch, copied, token.begin - copied);
    if (token.kind == TokenKind::String) {
      out.append("'").append(kMask).append("'");
    } else if (token.kind == TokenKind::QuotedName) {
      out.append("\"").append(kMask).append("\"");
    } else {
      out.append(kMask);
    }
    copied = token.end;
  }
  out.append(batch, copied, std::string::npos);
  return out;
}

}  // namespace ctlib
