/*
 * Rewrites the token list in place. Each SELECT is found by its FROM word, its WHERE is split into
 * AND-ed conditions, and those using *= or =* move into the ON clause of the FROM item that
 * supplies the nulls. rewriteOuterJoins runs this for every FROM, then searches for leftover
 * operators, so true means that none remain. On failure near holds the text of a token of the
 * refused condition, and SELECTs handled before it stay rewritten.
 */
#include "server/outer_join.h"

#include <algorithm>

namespace ctlib {

namespace {

struct Range {
  size_t begin;
  size_t end;  // one past
};

bool endsClause(const Token& t) {
  return t.is("group") || t.is("order") || t.is("having") || t.is("union") || t.is("intersect") ||
         t.is("except") || t.is("minus") || t.is("for") || t.is("compute");
}

// Splits [begin, end) at tokens of depth 0 for which `separator` holds.
template <typename Pred>
std::vector<Range> splitTop(const std::vector<Token>& t, size_t begin, size_t end, Pred separator) {
  std::vector<Range> parts;
  int depth = 0;
  size_t start = begin;
  bool between = false;
  for (size_t i = begin; i < end; ++i) {
    if (t[i].isPunct('(')) ++depth;
    if (t[i].isPunct(')')) --depth;
    if (depth != 0) continue;
    if (t[i].is("between")) between = true;
    if (separator(t[i])) {
      // The AND that belongs to a BETWEEN does not split: "a between 1 and 5 and b = 2" passes
      // over the first AND and gives two parts at the second.
      if (t[i].is("and") && between) {
        between = false;
        continue;
      }
      parts.push_back({start, i});
      start = i + 1;
    }
  }
  // The last part is added even when it is empty, so the result has at least one range.
  parts.push_back({start, end});
  return parts;
}

// Whether [r.begin, r.end) is one parenthesised group.
bool wrapped(const std::vector<Token>& t, Range r) {
  if (r.end - r.begin < 2 || !t[r.begin].isPunct('(') || !t[r.end - 1].isPunct(')')) return false;
  int depth = 0;
  for (size_t i = r.begin; i < r.end; ++i) {
    if (t[i].isPunct('(')) ++depth;
    // Parentheses at both ends are not enough: in "(a = b) and (c = d)" the first one closes
    // before the last token, so this is not a single group.
    if (t[i].isPunct(')') && --depth == 0) return i == r.end - 1;
  }
  return false;
}

// The AND-ed conditions of a WHERE clause, with the parentheses around each group taken off
// ("(a *= b) AND ((c = d) AND (e = f))" gives three).
void flattenConditions(const std::vector<Token>& t, Range r, std::vector<Range>& out) {
  while (wrapped(t, r)) r = Range{r.begin + 1, r.end - 1};
  std::vector<Range> parts = splitTop(t, r.begin, r.end, [](const Token& x) { return x.is("and"); });
  // A single part has no AND outside parentheses, which ends the recursion. A group joined by OR
  // therefore stays one condition.
  if (parts.size() == 1) {
    out.push_back(parts[0]);
    return;
  }
  for (const Range& part : parts) flattenConditions(t, part, out);
}

// Takes the part just before the column: both "t.c" and "db.owner.t.c" give "t". A column without
// a qualifier gives an empty string.
std::string qualifierOf(const Token& t) {
  if (t.kind == TokenKind::Name && t.parts.size() >= 2) return lower(t.parts[t.parts.size() - 2]);
  return std::string();
}

// The name a FROM item is referred to by: its alias, else its table name.
std::string itemKey(const std::vector<Token>& t, Range item) {
  size_t size = item.end - item.begin;
  if (size == 0) return std::string();
  const Token& last = t[item.end - 1];
  // A word or quoted name at the end of a longer item is its alias, with or without AS: "titles t"
  // and "titles as t" both give "t".
  if (size >= 2 && (last.kind == TokenKind::Word || last.kind == TokenKind::QuotedName)) return lower(last.text);
  const Token& first = t[item.begin];
  if (first.kind == TokenKind::Name) return lower(first.parts.back());
  return lower(first.text);
}

Token word(const char* text, int line) { return makeToken(TokenKind::Word, text, line); }

Token punct(char c, int line) {
  Token t;
  t.kind = TokenKind::Punct;
  t.text = std::string(1, c);
  t.line = line;
  return t;
}

// Rewrites the SELECT whose FROM keyword is at `from`; returns false on an outer join it cannot
// place. `done` tells whether anything was rewritten.
bool rewriteOne(std::vector<Token>& t, size_t from, std::string& near) {
  // The WHERE and the end of this SELECT's clauses, at the FROM's depth.
  int depth = 0;
  // The size of the list stands for "not found" in both positions.
  size_t where = t.size(), end = t.size();
  for (size_t i = from + 1; i < t.size(); ++i) {
    if (t[i].isPunct('(')) {
      ++depth;
      continue;
    }
    if (t[i].isPunct(')')) {
      // A closing parenthesis at this depth belongs to the one opened before this SELECT, so a
      // subquery's clauses end here.
      if (depth == 0) {
        end = i;
        break;
      }
      --depth;
      continue;
    }
    if (depth != 0) continue;
    if (t[i].is("where") && where == t.size()) where = i;
    if (endsClause(t[i]) || t[i].isPunct(';')) {
      end = i;
      break;
    }
  }
  // Without a WHERE of its own the SELECT has no conditions to move; an operator standing
  // elsewhere is caught by the last loop of rewriteOuterJoins.
  if (where == t.size() || where > end) return true;
  std::vector<Range> conditions;
  flattenConditions(t, Range{where + 1, end}, conditions);
  bool any = false;
  // This looks inside parentheses too. The FROM of a subquery in this WHERE comes later in the
  // list and was handled earlier, so its own outer joins are already gone.
  for (size_t i = where + 1; i < end; ++i) {
    if (t[i].isOperator("*=") || t[i].isOperator("=*")) any = true;
  }
  if (!any) return true;
  std::vector<Range> items = splitTop(t, from + 1, where, [](const Token& x) { return x.isPunct(','); });
  std::vector<std::string> keys;
  for (const Range& r : items) keys.push_back(itemKey(t, r));

  // For each FROM item that supplies nulls, the comparisons that join it.
  std::vector<std::vector<Range>> joins(items.size());
  std::vector<size_t> order;
  std::vector<Range> kept;
  for (const Range& c : conditions) {
    bool outer = false;
    for (size_t i = c.begin; i < c.end; ++i) {
      if (t[i].isOperator("*=") || t[i].isOperator("=*")) outer = true;
    }
    if (!outer) {
      kept.push_back(c);
      continue;
    }
    // Just column, operator, column is accepted. "a.x *= b.y + 1" has five tokens and is refused,
    // with "a.x" as the offending text.
    if (c.end - c.begin != 3 || (!t[c.begin + 1].isOperator("*=") && !t[c.begin + 1].isOperator("=*"))) {
      near = t[c.begin].text;
      return false;
    }
    // The side away from the star supplies the nulls: "a.x *= b.y" keeps every row of a, so b is
    // the item to be joined; "=*" is the mirror image.
    const Token& inner = t[c.begin + 1].isOperator("*=") ? t[c.begin + 2] : t[c.begin];
    std::string key = qualifierOf(inner);
    auto found = std::find(keys.begin(), keys.end(), key);
    if (key.empty() || found == keys.end()) {
      near = t[c.begin + 1].text;
      return false;
    }
    size_t index = static_cast<size_t>(found - keys.begin());
    // An item enters the join order once, at its first comparison; further ones are added to the
    // same ON clause.
    if (joins[index].empty()) order.push_back(index);
    joins[index].push_back(c);
  }

  const int line = t[from].line;
  std::vector<Token> out;
  out.push_back(t[from]);
  bool first = true;
  // Items that supply no nulls come first, so that the ON clauses after them can refer to them.
  // "FROM a, b WHERE a.x *= b.y AND a.z = 1" becomes "FROM a LEFT OUTER JOIN b ON a.x = b.y WHERE
  // (a.z = 1)".
  for (size_t k = 0; k < items.size(); ++k) {
    if (!joins[k].empty()) continue;
    if (!first) out.push_back(punct(',', line));
    first = false;
    out.insert(out.end(), t.begin() + items[k].begin, t.begin() + items[k].end);
  }
  for (size_t k : order) {
    out.push_back(word("LEFT", line));
    out.push_back(word("OUTER", line));
    out.push_back(word("JOIN", line));
    out.insert(out.end(), t.begin() + items[k].begin, t.begin() + items[k].end);
    out.push_back(word("ON", line));
    for (size_t j = 0; j < joins[k].size(); ++j) {
      if (j > 0) out.push_back(word("AND", line));
      const Range& c = joins[k][j];
      out.push_back(t[c.begin]);
      Token eq;
      eq.kind = TokenKind::Operator;
      eq.text = "=";
      eq.line = line;
      out.push_back(eq);
      out.push_back(t[c.begin + 2]);
    }
  }
  // When every condition has moved into an ON clause, the WHERE word is dropped as well.
  if (!kept.empty()) {
    out.push_back(t[where]);
    for (size_t j = 0; j < kept.size(); ++j) {
      if (j > 0) out.push_back(word("AND", line));
      // Flattening took the outer parentheses off, so they are put back; without them "(x = 1 or y
      // = 2)" would regroup with the neighbouring AND.
      out.push_back(punct('(', line));
      out.insert(out.end(), t.begin() + kept[j].begin, t.begin() + kept[j].end);
      out.push_back(punct(')', line));
    }
  }
  std::vector<Token> rebuilt(t.begin(), t.begin() + from);
  rebuilt.insert(rebuilt.end(), out.begin(), out.end());
  rebuilt.insert(rebuilt.end(), t.begin() + end, t.end());
  t.swap(rebuilt);
  return true;
}

}  // namespace

size_t closingParen(const std::vector<Token>& tokens, size_t open) {
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i].isPunct('(')) ++depth;
    if (tokens[i].isPunct(')')) {
      if (--depth == 0) return i;
    }
  }
  return tokens.size();
}

bool rewriteOuterJoins(std::vector<Token>& tokens, std::string& near) {
  // Later SELECTs first, so that the positions of earlier ones stay put.
  std::vector<size_t> froms;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].is("from")) froms.push_back(i);
  }
  for (auto it = froms.rbegin(); it != froms.rend(); ++it) {
    if (!rewriteOne(tokens, *it, near)) return false;
  }
  // Finds operators that no rewritten WHERE covered, such as one in a select list or in a
  // statement without FROM.
  for (const Token& t : tokens) {
    if (t.isOperator("*=") || t.isOperator("=*")) {
      near = t.text;
      return false;
    }
  }
  return true;
}

}  // namespace ctlib
