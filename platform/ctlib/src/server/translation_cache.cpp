/*
 * Keeps translated changes in a list ordered by last use, so that a statement differing from an
 * earlier one in its literals can reuse that translation. Two maps lead into the list: index_ by
 * the shape of the tokens, texts_ by the scanned shape of a whole command text. A hit copies the
 * kept statement and puts the new literals into its values by the origins noted when it was
 * stored. remember has to come before rememberText, which links a text to an entry already in
 * index_. Eviction and clear keep the list and both maps in step.
 */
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
char literalClass(TokenKind kind, const std::string& text) {
  // The kind is tested before the text, so that the string '12' is s and hex digits such as 1e5
  // are not taken for a real. Of the numbers, 12 gives i and 1.5 or 2e10 gives r.
  if (kind == TokenKind::String) return 's';
  if (kind == TokenKind::Hex) return 'x';
  if (!decimaltext::heldByDouble(text.data(), text.size())) return 'L';
  return text.find_first_of(".eE") == std::string::npos ? 'i' : 'r';
}

SqlValue literalOf(TokenKind kind, const std::string& text, bool negated) {
  switch (literalClass(kind, text)) {
    case 's': return SqlValue::ofText(text);
    case 'x': {
      // An odd count of digits gets a leading zero: 0xabc is read as 0abc, the two bytes 0a and
      // bc.
      const std::string digits = text.size() % 2 != 0 ? "0" + text : text;
      std::string bytes;
      for (size_t k = 0; k + 1 < digits.size(); k += 2) {
        bytes += static_cast<char>(std::strtol(digits.substr(k, 2).c_str(), nullptr, 16));
      }
      return SqlValue::ofBlob(std::move(bytes));
    }
    case 'L': return SqlValue::ofText((negated ? "-" : "") + text);
    case 'i': return SqlValue::ofInteger(std::strtoll(text.c_str(), nullptr, 10));
    default: return SqlValue::ofReal(std::strtod(text.c_str(), nullptr));
  }
}

bool isChange(const Token& first) { return first.is("insert") || first.is("update") || first.is("delete"); }

}  // namespace

bool TranslationCache::shape(const StatementSource& source, const std::string& context, std::string& key) {
  const std::vector<Token>& t = source.tokens;
  if (t.empty() || !isChange(t[0])) return false;
  key = context;
  key += '\x1e';
  for (const Token& x : t) {
    // The kind's letter keeps a word and a quoted name of the same text apart: name gives Aname,
    // [name] gives Bname, and the number 5 gives Di.
    key += static_cast<char>('A' + static_cast<int>(x.kind));
    if (isLiteral(x)) {
      key += literalClass(x.kind, x.text);
    } else {
      key += x.text;
    }
    key += '\x1f';
  }
  return true;
}

bool TranslationCache::textShape(const std::string& text, const std::string& context, std::string& key,
                                 std::vector<ScannedLiteral>& literals, size_t& count) {
  key = context;
  key += '\x1e';
  if (!scanLiterals(text, key, literals, count)) return false;
  key += '\x1e';
  // The scan leaves the same mark for 5 and '5', but they bind as different types, so the classes
  // have to be in the key too.
  for (size_t k = 0; k < count; ++k) key += literalClass(literals[k].kind, literals[k].text);
  return true;
}

bool TranslationCache::find(const StatementSource& source, const std::string& context, Statement& out) {
  std::string key;
  if (!shape(source, context, key)) return false;
  auto found = index_.find(key);
  if (found == index_.end()) return false;
  // Splicing moves the node without invalidating its iterator, so index_ and texts_ stay right.
  order_.splice(order_.begin(), order_, found->second);
  const Entry& entry = found->second->second;
  out = entry.statement;
  out.line = source.line;
  for (size_t k = 0; k < entry.origins.size(); ++k) {
    const Token& literal = source.tokens[entry.origins[k].token];
    out.values[k] = literalOf(literal.kind, literal.text, entry.origins[k].negated);
  }
  return true;
}

bool TranslationCache::findText(const std::string& text, const std::string& context, Statement& out) {
  size_t count = 0;
  if (texts_.empty() || !textShape(text, context, textKey_, literals_, count)) return false;
  auto found = texts_.find(textKey_);
  if (found == texts_.end()) return false;
  order_.splice(order_.begin(), order_, found->second.slot);
  const Entry& entry = found->second.slot->second;
  out = entry.statement;
  out.line = found->second.line;
  for (size_t k = 0; k < entry.origins.size(); ++k) {
    if (entry.origins[k].literal >= count) return false;
    const ScannedLiteral& literal = literals_[entry.origins[k].literal];
    out.values[k] = literalOf(literal.kind, literal.text, entry.origins[k].negated);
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
    size_t literal = 0;
    for (size_t i = 0, seen = 0; i < source.tokens.size(); ++i) {
      if (!isLiteral(source.tokens[i])) continue;
      // The byte where a literal starts is what ties a value to its token, as the translator may
      // have reordered the values.
      if (source.tokens[i].begin == translated.valueOrigins[k]) {
        token = i;
        literal = seen;
      }
      ++seen;
    }
    if (token == source.tokens.size()) return;  // a value of no literal: not a shape to keep
    const Token& t = source.tokens[token];
    const SqlValue& value = translated.values[k];
    // A sign is a token of its own; for a long number the translator put it into the value's text,
    // so the next literal needs it put back.
    const bool negated = literalClass(t.kind, t.text) == 'L' && !value.bytes.empty() && value.bytes[0] == '-' &&
                         t.text[0] != '-';
    entry.origins.push_back(Origin{token, literal, negated});
  }
  entry.statement = translated;
  order_.emplace_front(std::move(key), std::move(entry));
  index_[order_.front().first] = order_.begin();
  while (order_.size() > capacity_) evictLast();
}

void TranslationCache::rememberText(const std::string& text, const StatementSource& source,
                                    const std::string& context) {
  std::string key;
  if (!shape(source, context, key)) return;
  auto found = index_.find(key);
  std::vector<ScannedLiteral> scanned;
  size_t count = 0;
  std::string textKey;
  if (found == index_.end() || !textShape(text, context, textKey, scanned, count) || texts_.count(textKey) != 0) {
    return;
  }
  // The scan must have read the literals the tokens hold, one for one.
  size_t k = 0;
  for (const Token& t : source.tokens) {
    if (!isLiteral(t)) continue;
    if (k >= count || scanned[k].kind != t.kind || scanned[k].text != t.text) return;
    ++k;
  }
  if (k != count) return;
  // The entry lists its texts so that evictLast can find their links.
  found->second->second.texts.push_back(textKey);
  texts_[std::move(textKey)] = TextSlot{found->second, source.line};
}

void TranslationCache::evictLast() {
  // The links go first, since they hold iterators to the node; the node goes last, since its key
  // and texts are read here.
  for (const std::string& text : order_.back().second.texts) texts_.erase(text);
  index_.erase(order_.back().first);
  order_.pop_back();
}

void TranslationCache::clear() {
  order_.clear();
  index_.clear();
  texts_.clear();
}

}  // namespace ctlib
