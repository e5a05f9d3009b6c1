#include "server/translation_cache.h"

#include <decimal_text.h>

#include <cstdlib>

namespace ctlib {

namespace {

bool isLiteral(const Token& t) {
  return t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Hex;
}

// What the translation makes of a literal depends on its kind only: a number SQLite reads as an
// integer, as a real, or one kept as its text (more digits than a double holds).
char literalClass(const Token& t) {
  if (t.kind == TokenKind::String) return 's';
  if (t.kind == TokenKind::Hex) return 'x';
  if (!decimaltext::heldByDouble(t.text.data(), t.text.size())) return 'L';
  return t.text.find_first_of(".eE") == std::string::npos ? 'i' : 'r';
}

SqlValue literalOf(const Token& t, bool negated) {
  switch (literalClass(t)) {
    case 's': return SqlValue::ofText(t.text);
    case 'x': {
      const std::string digits = t.text.size() % 2 != 0 ? "0" + t.text : t.text;
      std::string bytes;
      for (size_t k = 0; k + 1 < digits.size(); k += 2) {
        bytes += static_cast<char>(std::strtol(digits.substr(k, 2).c_str(), nullptr, 16));
      }
      return SqlValue::ofBlob(std::move(bytes));
    }
    case 'L': return SqlValue::ofText((negated ? "-" : "") + t.text);
    case 'i': return SqlValue::ofInteger(std::strtoll(t.text.c_str(), nullptr, 10));
    default: return SqlValue::ofReal(std::strtod(t.text.c_str(), nullptr));
  }
}

}  // namespace

bool TranslationCache::shape(const StatementSource& source, const std::string& context, std::string& key) {
  const std::vector<Token>& t = source.tokens;
  if (t.empty() || !(t[0].is("insert") || t[0].is("update") || t[0].is("delete"))) return false;
  key = context;
  key += '\x1e';
  for (const Token& x : t) {
    key += static_cast<char>('A' + static_cast<int>(x.kind));
    if (isLiteral(x)) {
      key += literalClass(x);
    } else {
      key += x.text;
    }
    key += '\x1f';
  }
  return true;
}

bool TranslationCache::find(const StatementSource& source, const std::string& context, Statement& out) {
  std::string key;
  if (!shape(source, context, key)) return false;
  auto found = index_.find(key);
  if (found == index_.end()) return false;
  order_.splice(order_.begin(), order_, found->second);
  const Entry& entry = found->second->second;
  out = entry.statement;
  out.line = source.line;
  for (size_t k = 0; k < entry.origins.size(); ++k) {
    out.values[k] = literalOf(source.tokens[entry.origins[k].token], entry.origins[k].negated);
  }
  return true;
}

void TranslationCache::remember(const StatementSource& source, const std::string& context, const Statement& translated) {
  std::string key;
  if (capacity_ == 0 || !shape(source, context, key) || index_.count(key) != 0) return;
  Entry entry;
  for (size_t k = 0; k < translated.values.size(); ++k) {
    if (k >= translated.valueOrigins.size()) return;
    size_t token = source.tokens.size();
    for (size_t i = 0; i < source.tokens.size(); ++i) {
      if (isLiteral(source.tokens[i]) && source.tokens[i].begin == translated.valueOrigins[k]) token = i;
    }
    if (token == source.tokens.size()) return;  // a value of no literal: not a shape to keep
    const Token& literal = source.tokens[token];
    const SqlValue& value = translated.values[k];
    const bool negated = literalClass(literal) == 'L' && !value.bytes.empty() && value.bytes[0] == '-' &&
                         literal.text[0] != '-';
    entry.origins.push_back(Origin{token, negated});
  }
  entry.statement = translated;
  order_.emplace_front(std::move(key), std::move(entry));
  index_[order_.front().first] = order_.begin();
  while (order_.size() > capacity_) {
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

void TranslationCache::clear() {
  order_.clear();
  index_.clear();
}

}  // namespace ctlib
