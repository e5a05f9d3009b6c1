/*
 * Turns a batch of Transact-SQL into statements SQLite can run. splitBatch tokenizes the text and
 * cuts it at semicolons and lone go lines; translate then gives one such piece to a Translator,
 * which picks the kind of statement by its first words. SQL statements pass through a fixed series
 * of rewrites over one token list, t, where later steps look for the Name and Raw tokens that
 * earlier ones made, before the list is rendered as text. Errors stop the translation with false
 * and fill error, while a refusal is noted in the Statement and the translation goes on.
 */
#include "server/translator.h"

#include <decimal_text.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "server/catalog.h"
#include "server/expression_types.h"
#include "server/outer_join.h"
#include "server/server_errors.h"
#include "server/sqlite_util.h"
#include "server/storage_rules.h"

namespace ctlib {

namespace {

// Tells whether a name can go to SQLite without quotes. The test is for ASCII letters whatever the
// locale, so #tmp, an accented name and the empty string give false; digits and $ are allowed
// after the first character. Keywords are not looked at.
bool isPlainIdentifier(const std::string& s) {
  if (s.empty()) return false;
  unsigned char c0 = static_cast<unsigned char>(s[0]);
  if (!((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 == '_')) return false;
  for (unsigned char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) {
      return false;
    }
  }
  return true;
}

std::string nameText(const std::string& s) { return isPlainIdentifier(s) ? s : quoteIdentifier(s); }

bool hasPrefix(const std::string& s, const char* prefix) {
  std::string l = lower(s);
  return l.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// SQLite keeps the names that start with sqlite_ for its own tables; a statement that uses one, or
// a ctlib_ name, is answered as if the object did not exist.
bool hiddenName(const std::string& s) { return hasPrefix(s, "ctlib_") || hasPrefix(s, "sqlite_"); }

// Joins the tokens with one space between them. Quoted names and strings hold their text without
// quotes, so these are put back here; Name and Raw tokens already hold SQLite text and must not be
// quoted again.
std::string render(const std::vector<Token>& tokens) {
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i > 0) out += ' ';
    switch (t.kind) {
      case TokenKind::QuotedName: out += quoteIdentifier(t.text); break;
      case TokenKind::String: out += quoteString(t.text); break;
      default: out += t.text; break;
    }
  }
  return out;
}

// One translation of one statement. t is a working copy that the steps rewrite; the other members
// refer to the caller's objects, which must outlive it. translate() initializes the members by
// position, so their order matters.
struct Translator {
  const TranslationContext& context;
  Statement& out;
  CompileError& error;
  std::vector<Token> t;
  const std::string& sourceText;

  bool fail(CS_INT number, CS_INT severity, const std::string& text, int line) {
    error.number = number;
    error.severity = severity;
    error.text = text;
    error.line = line;
    return false;
  }
  bool syntax(const Token& near) {
    return fail(102, 15, "Incorrect syntax near '" + boundedName(near.text) + "'.", near.line);
  }
  // A later refusal does not replace the first. Nothing stops here: the statement is still
  // translated, and whoever runs it has to look at out.refused.
  void refuse(CS_INT number, CS_INT severity, const std::string& text) {
    if (out.refused) return;
    out.refused = true;
    out.refusalNumber = number;
    out.refusalSeverity = severity;
    out.refusalText = text;
  }
  void refuseHidden(const std::string& name) {
    refuse(208, 16,
           boundedName(name) + " not found. Specify owner.objectname or use sp_help to check whether the object "
                               "exists (sp_help may produce lots of output).");
  }

  // The current database is SQLite's main schema; another keeps its name as schema and is listed
  // once in out.databases, however often the statement names it. Names are compared with their
  // case.
  std::string schemaOf(const std::string& database) {
    if (database == context.currentDatabase) return "main";
    if (std::find(out.databases.begin(), out.databases.end(), database) == out.databases.end()) {
      out.databases.push_back(database);
    }
    return database;
  }
  // An empty owner counts as one, which lets pubs..titles through as a database, no owner and a
  // table. Without a callback no other name is an owner.
  bool isOwner(const std::string& s) { return s.empty() || (context.isOwner && context.isOwner(s)); }
  bool isDatabase(const std::string& s) {
    return s == context.currentDatabase || (context.isDatabase && context.isDatabase(s));
  }

  // Joins dotted names into Name tokens, dropping owners and mapping databases to schemas.
  bool resolveNames() {
    // Works on a new list, since several tokens become one. With pubs as the current database and
    // dbo an owner, pubs.dbo.titles is read as three parts and becomes the single token
    // main.titles with owner dbo; from another database it is pubs.titles.
    std::vector<Token> result;
    for (size_t i = 0; i < t.size(); ++i) {
      const Token& tok = t[i];
      bool nameStart = tok.kind == TokenKind::Word || tok.kind == TokenKind::QuotedName;
      if (!nameStart || i + 1 >= t.size() || !t[i + 1].isPunct('.')) {
        if (tok.kind == TokenKind::Word) {
          if (hiddenName(tok.text)) refuseHidden(tok.text);
          if (!isPlainIdentifier(tok.text)) {
            Token q = makeToken(TokenKind::Name, quoteIdentifier(tok.text), tok.line);
            q.parts = {tok.text};
            result.push_back(q);
            continue;
          }
        }
        if (tok.kind == TokenKind::QuotedName && hiddenName(tok.text)) refuseHidden(tok.text);
        result.push_back(tok);
        continue;
      }
      std::vector<std::string> parts{tok.text};
      size_t j = i + 1;
      bool star = false;
      // Reads a dot and what follows it in each round. Two dots in a row add an empty part and
      // step on by one token, so the second dot starts the next round: a..b gives a, empty, b. A
      // star ends the name, and a dot followed by something else is a syntax error.
      while (j < t.size() && t[j].isPunct('.')) {
        if (j + 1 < t.size() && (t[j + 1].kind == TokenKind::Word || t[j + 1].kind == TokenKind::QuotedName)) {
          parts.push_back(t[j + 1].text);
          j += 2;
        } else if (j + 1 < t.size() && t[j + 1].isPunct('.')) {
          parts.push_back(std::string());
          j += 1;
        } else if (j + 1 < t.size() && t[j + 1].isOperator("*")) {
          star = true;
          j += 2;
          break;
        } else {
          return syntax(t[j]);
        }
      }
      // This server's own name may lead a name of four or five parts.
      if (parts.size() >= 4 && !context.serverName.empty() && parts[0] == context.serverName &&
          isDatabase(parts[1])) {
        parts.erase(parts.begin());
      }
      std::vector<std::string> mapped;
      std::string owner;
      // owner.table loses its owner, while two parts whose first is no owner are left as they are,
      // as with table.column. With a star the first part is taken for a table, so it is kept.
      if (parts.size() == 2 && !star && isOwner(parts[0]) && !parts[0].empty()) {
        mapped = {parts[1]};
        owner = parts[0];
      } else if (parts.size() == 2 && parts[0].empty()) {
        return syntax(tok);
      } else if (parts.size() == 3 && isOwner(parts[1]) && isDatabase(parts[0])) {
        // Three parts may be database.owner.object or owner.table.column. The first reading is
        // tried first and needs both a known owner in the middle and a known database in front; an
        // empty owner passes.
        mapped = {schemaOf(parts[0]), parts[2]};
        owner = parts[1];
      } else if (parts.size() == 3 && !parts[0].empty() && isOwner(parts[0])) {
        mapped = {parts[1], parts[2]};
        owner = parts[0];
      } else if (parts.size() == 4 && isOwner(parts[1]) && isDatabase(parts[0])) {
        mapped = {schemaOf(parts[0]), parts[2], parts[3]};
        owner = parts[1];
      } else if (parts.size() >= 4) {
        return syntax(tok);
      } else {
        mapped = parts;
      }
      // An empty part is allowed where an owner was dropped; one still left, as in a..b where a is
      // no database, has no meaning.
      for (const std::string& p : mapped) {
        if (p.empty()) return syntax(tok);
      }
      for (size_t k = (mapped.size() > 1 && mapped[0] == "main") ? 1 : 0; k < mapped.size(); ++k) {
        if (hiddenName(mapped[k])) refuseHidden(mapped[k]);
      }
      std::string text;
      for (size_t k = 0; k < mapped.size(); ++k) {
        if (k > 0) text += '.';
        text += nameText(mapped[k]);
      }
      if (star) text += ".*";
      Token name = makeToken(TokenKind::Name, text, tok.line);
      name.parts = mapped;
      name.owner = owner;
      result.push_back(name);
      i = j - 1;
    }
    t.swap(result);
    return true;
  }

  // SQLite reads numeric literals as doubles, which keep 15 digits: a literal with more goes as
  // its text, which exact numeric columns keep whole and arithmetic reads as a number. A sign
  // before it (not a subtraction) goes into the text.
  void keepLiteralsExact() {
    static const char* const signWords[] = {"select", "where", "and", "or", "not", "when", "then", "else", "case",
                                            "between", "is", "like", "on", "having", "distinct", "all", "default",
                                            "by", "return", "values"};
    // A minus is a sign when nothing before it can be its left operand: after an operator, an
    // opening parenthesis, a comma or one of the words above. After a name or a closing
    // parenthesis it is a subtraction.
    auto signMayFollow = [](const Token& x) {
      if (x.kind == TokenKind::Operator) return true;
      if (x.kind == TokenKind::Punct) return !x.isPunct(')');
      for (const char* w : signWords) {
        if (x.is(w)) return true;
      }
      return false;
    };
    std::vector<Token> result;
    for (const Token& tok : t) {
      if (tok.kind != TokenKind::Number || decimaltext::heldByDouble(tok.text.data(), tok.text.size())) {
        result.push_back(tok);
        continue;
      }
      std::string text = tok.text;
      size_t n = result.size();
      // In values (-1234567890123456789) the minus follows a parenthesis, so it is taken off the
      // result and the text becomes '-1234567890123456789'. In a - 1234567890123456789 it follows
      // a name and stays.
      if (n >= 1 && result[n - 1].isOperator("-") && (n == 1 || signMayFollow(result[n - 2]))) {
        text = "-" + text;
        result.pop_back();
      }
      result.push_back(makeToken(TokenKind::Raw, quoteString(text), tok.line));
      result.back().begin = tok.begin;  // where the literal was written
    }
    t.swap(result);
  }

  // "x [NOT] LIKE 0x..." -> "[NOT] ctlib_binary_like(x, 0x...)": a binary pattern matches byte for
  // byte. Only where the operands are plain (a name, a call or a parenthesized expression, with
  // nothing binding tighter around them) is the rewrite sure to keep the statement's meaning.
  void rewriteBinaryLikes() {
    static const char* const opens[] = {"where", "and", "or", "not", "on", "when", "then", "else", "having",
                                        "select", "case", "return"};
    // "a BETWEEN b AND c LIKE d" and "a IS NOT b LIKE d" group to the left.
    const bool between = std::any_of(t.begin(), t.end(), [](const Token& x) { return x.is("between"); });
    // True where an operand can begin at this token: at the start, after a parenthesis or comma,
    // or after a word that opens a condition or value. With a BETWEEN anywhere in the statement an
    // AND is not enough, as it may be the one between its bounds.
    auto startsOperand = [&](size_t at) {
      if (at == 0) return true;
      const Token& x = t[at - 1];
      if (x.isPunct('(') || x.isPunct(',')) return true;
      if ((x.is("and") && between) || (x.is("not") && at >= 2 && t[at - 2].is("is"))) return false;
      return std::any_of(std::begin(opens), std::end(opens), [&](const char* w) { return x.is(w); });
    };
    // After the pattern an operator would carry the expression on, and ESCAPE or COLLATE would
    // bind to the pattern, so with these the LIKE is left alone.
    auto endsOperand = [&](size_t at) {
      if (at >= t.size()) return true;
      const Token& x = t[at];
      return x.isPunct(')') || x.isPunct(',') || x.isPunct(';') ||
             (x.kind == TokenKind::Word && !x.is("escape") && !x.is("collate"));
    };
    // A dotted name is already one Name token here. NULL and END are words but not names; END
    // closes a CASE expression, whose beginning is not looked for.
    auto plainOperand = [](const Token& x) {
      return x.kind == TokenKind::Name || x.kind == TokenKind::QuotedName || x.kind == TokenKind::Variable ||
             (x.kind == TokenKind::Word && !x.is("null") && !x.is("end"));
    };
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      if (!t[i].is("like") || t[i + 1].kind != TokenKind::Hex || !endsOperand(i + 2)) continue;
      const bool negated = t[i - 1].is("not");
      const size_t left = negated ? i - 1 : i;  // the left operand ends before it
      if (left == 0) continue;
      size_t begin = left - 1;
      if (t[begin].isPunct(')')) {
        int depth = 0;
        // Walks back from the closing parenthesis to the one that opens it, counting the pairs
        // between. When there is none the depth stays above zero and the LIKE is left alone.
        for (size_t k = begin + 1; k-- > 0;) {
          if (t[k].isPunct(')')) ++depth;
          if (t[k].isPunct('(') && --depth == 0) {
            begin = k;
            break;
          }
        }
        if (depth != 0) continue;
        // A function's name before the parenthesis is part of the operand.
        if (begin > 0 && t[begin - 1].kind == TokenKind::Word && !startsOperand(begin)) --begin;
      } else if (!plainOperand(t[begin])) {
        continue;
      }
      if (!startsOperand(begin)) continue;
      const int line = t[i].line;
      std::vector<Token> call;
      // title not like 0x41 becomes NOT ctlib_binary_like ( title , 0x41 ). The pattern stays a
      // Hex token, which mapSimpleTokens turns into a blob literal later.
      if (negated) call.push_back(makeToken(TokenKind::Word, "NOT", line));
      call.push_back(makeToken(TokenKind::Raw, "ctlib_binary_like", line));
      call.push_back(makeToken(TokenKind::Punct, "(", line));
      call.insert(call.end(), t.begin() + static_cast<std::ptrdiff_t>(begin), t.begin() + static_cast<std::ptrdiff_t>(left));
      call.push_back(makeToken(TokenKind::Punct, ",", line));
      call.push_back(t[i + 1]);
      call.push_back(makeToken(TokenKind::Punct, ")", line));
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(begin), t.begin() + static_cast<std::ptrdiff_t>(i + 2));
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(begin), call.begin(), call.end());
      i = begin + call.size() - 1;
    }
  }

  // Literals, globals, operators and functions that map one to one.
  bool mapSimpleTokens() {
    for (size_t i = 0; i < t.size(); ++i) {
      Token& tok = t[i];
      switch (tok.kind) {
        case TokenKind::Hex: {
          // SQLite takes a blob literal with an even count of digits: 0xabc becomes X'0abc'. The
          // new token has no place in the text, so begin is carried over for valueOrigins.
          std::string digits = tok.text.size() % 2 != 0 ? "0" + tok.text : tok.text;
          const size_t at = tok.begin;
          tok = makeToken(TokenKind::Raw, "X'" + digits + "'", tok.line);
          tok.begin = at;
          break;
        }
        case TokenKind::GlobalVariable:
          // @@ROWCOUNT becomes ctlib_global('rowcount'), lowered so that the name's case does not
          // matter. It is one Raw token, parentheses included, so later steps do not see a call
          // here.
          tok = makeToken(TokenKind::Raw, "ctlib_global(" + quoteString(lower(tok.text)) + ")", tok.line);
          break;
        case TokenKind::Variable: {
          // A procedure's parameter becomes the SQLite parameter of that name.
          auto known = context.variables.find(lower(tok.text));
          if (known == context.variables.end()) {
            return fail(137, 15, "Must declare variable '" + boundedName(tok.text) + "'.", tok.line);
          }
          tok = makeToken(TokenKind::Raw, known->second, tok.line);
          break;
        }
        case TokenKind::Operator:
          if (tok.text == "!<") tok.text = ">=";
          if (tok.text == "!>") tok.text = "<=";
          break;
        case TokenKind::Word:
          // Renamed when a parenthesis follows, so a column called len keeps its name while len(x)
          // becomes length(x).
          if (i + 1 < t.size() && t[i + 1].isPunct('(')) {
            static const char* const renames[][2] = {{"isnull", "ifnull"},   {"char_length", "length"},
                                                     {"len", "length"},      {"substring", "substr"},
                                                     {"datalength", "ctlib_datalength"}};
            std::string l = lower(tok.text);
            for (const auto& r : renames) {
              if (l == r[0]) tok.text = r[1];
            }
          }
          break;
        default:
          break;
      }
    }
    return true;
  }

  bool parseType(size_t i, TypeDecl& type, size_t& next) { return parseTypeAt(t, i, type, next); }

  // convert(type, expr[, style]) -> ctlib_convert('type', expr[, style]);
  // charindex(a, b) -> instr(b, a). A date-time made by convert() or getdate() compares with the
  // server's date-time collation, as a date-time column does, whatever form the other side's text
  // has.
  bool rewriteFunctions() {
    // Runs from the end to the start, so that a call inside another's arguments is rewritten
    // before the outer one copies them, and the tokens before i keep their places when t is
    // rebuilt.
    for (size_t i = t.size(); i-- > 0;) {
      if (t[i].kind != TokenKind::Word || i + 1 >= t.size() || !t[i + 1].isPunct('(')) continue;
      size_t close = closingParen(t, i + 1);
      if (close >= t.size()) return syntax(t[i]);
      std::vector<size_t> commas;
      int depth = 0;
      for (size_t k = i + 2; k < close; ++k) {
        if (t[k].isPunct('(')) ++depth;
        if (t[k].isPunct(')')) --depth;
        if (depth == 0 && t[k].isPunct(',')) commas.push_back(k);
      }
      std::vector<Token> replacement;
      const int line = t[i].line;
      if (t[i].is("convert")) {
        TypeDecl type;
        size_t next = 0;
        if (commas.empty()) return syntax(t[i]);
        // The type has to fill the first argument exactly. In convert(decimal(10, 2), x) the comma
        // between 10 and 2 is nested and not in commas, so parsing ends at commas[0].
        if (!parseType(i + 2, type, next) || next != commas[0]) {
          return fail(2715, 16,
                      "Can't find type '" + boundedName(i + 2 < t.size() ? t[i + 2].text : std::string()) + "'.", line);
        }
        replacement.push_back(makeToken(TokenKind::Raw, "ctlib_convert", line));
        replacement.push_back(makeToken(TokenKind::Punct, "(", line));
        replacement.push_back(makeToken(TokenKind::Raw, quoteString(typeText(type)), line));
        replacement.insert(replacement.end(), t.begin() + commas[0], t.begin() + close + 1);
        if (typeInfo(type).valueClass == ValueClass::DateTime) replacement.push_back(dateTimeCollation(line));
      } else if (t[i].is("getdate") && close == i + 2) {
        replacement.assign(t.begin() + i, t.begin() + close + 1);
        replacement.push_back(dateTimeCollation(line));
      } else if (t[i].is("charindex")) {
        if (commas.size() != 1) return syntax(t[i]);
        replacement.push_back(makeToken(TokenKind::Raw, "instr", line));
        replacement.push_back(makeToken(TokenKind::Punct, "(", line));
        // The arguments change places: charindex('a', name) becomes instr(name, 'a').
        replacement.insert(replacement.end(), t.begin() + commas[0] + 1, t.begin() + close);
        replacement.push_back(makeToken(TokenKind::Punct, ",", line));
        replacement.insert(replacement.end(), t.begin() + i + 2, t.begin() + commas[0]);
        replacement.push_back(makeToken(TokenKind::Punct, ")", line));
      } else {
        continue;
      }
      std::vector<Token> rebuilt(t.begin(), t.begin() + i);
      rebuilt.insert(rebuilt.end(), replacement.begin(), replacement.end());
      rebuilt.insert(rebuilt.end(), t.begin() + close + 1, t.end());
      t.swap(rebuilt);
    }
    return true;
  }

  static Token dateTimeCollation(int line) {
    return makeToken(TokenKind::Raw, std::string("COLLATE ") + kDateTimeCollation, line);
  }

  static bool endsSelectList(const Token& x) {
    return x.is("from") || x.is("into") || x.is("where") || x.is("group") || x.is("order") || x.is("having") ||
           x.is("union") || x.is("intersect") || x.is("except") || x.isPunct(';');
  }

  // "alias = expr" items become "expr AS alias"; the first SELECT's items give the hints.
  void rewriteSelectLists() {
    bool firstSelect = true;
    // Goes through the SELECTs of subqueries and unions as well: the rewritten list goes back into
    // t, where the loop meets the inner ones later.
    for (size_t s = 0; s < t.size(); ++s) {
      if (!t[s].is("select")) continue;
      size_t begin = s + 1;
      if (begin < t.size() && (t[begin].is("distinct") || t[begin].is("all"))) ++begin;
      // Items of this select list, at its own depth.
      std::vector<std::pair<size_t, size_t>> items;
      int depth = 0;
      size_t start = begin, end = t.size();
      for (size_t k = begin; k < t.size(); ++k) {
        if (t[k].isPunct('(')) ++depth;
        if (t[k].isPunct(')')) {
          if (depth == 0) {
            end = k;
            break;
          }
          --depth;
        }
        if (depth != 0) continue;
        if (endsSelectList(t[k])) {
          end = k;
          break;
        }
        if (t[k].isPunct(',')) {
          items.push_back({start, k});
          start = k + 1;
        }
      }
      // The last item has no comma after it. An empty list gives one item with start equal to end,
      // which is why b > a is tested below.
      items.push_back({start, end});
      std::vector<Token> rebuilt(t.begin(), t.begin() + begin);
      std::vector<ItemHint> hints;
      bool hintsValid = true;
      std::vector<FromTable> from;
      for (size_t n = 0; n < items.size(); ++n) {
        auto [a, b] = items[n];
        if (n > 0) rebuilt.push_back(makeToken(TokenKind::Punct, ",", t[a > 0 ? a - 1 : 0].line));
        ItemHint hint;
        // total = price * 2 becomes price * 2 AS total. Three tokens are the least such an item
        // can have: name, equals sign and expression.
        if (b - a >= 3 && (t[a].kind == TokenKind::Word || t[a].kind == TokenKind::QuotedName ||
                           (t[a].kind == TokenKind::Name && t[a].parts.size() == 1)) &&
            t[a + 1].isOperator("=")) {
          rebuilt.insert(rebuilt.end(), t.begin() + a + 2, t.begin() + b);
          rebuilt.push_back(makeToken(TokenKind::Word, "AS", t[a].line));
          rebuilt.push_back(t[a]);
          hint.aliased = true;
          a += 2;
        } else {
          rebuilt.insert(rebuilt.end(), t.begin() + a, t.begin() + b);
          size_t size = b - a;
          if (size == 1 && ((t[a].kind == TokenKind::Word && !t[a].is("null")) || t[a].kind == TokenKind::Name ||
                            t[a].kind == TokenKind::QuotedName)) {
            hint.aliased = true;
          }
          if (size >= 2) {
            const Token& last = t[b - 1];
            const Token& before = t[b - 2];
            // An alias without AS is a name right after something that ends an expression, as in
            // sum(price) total. After a plain word other than AS it is not taken for one.
            if ((last.kind == TokenKind::Word || last.kind == TokenKind::QuotedName) &&
                (before.is("as") || before.isPunct(')') || before.kind == TokenKind::Raw ||
                 before.kind == TokenKind::Name || before.kind == TokenKind::Number ||
                 before.kind == TokenKind::String)) {
              hint.aliased = true;
            }
          }
          // A star stands for a number of columns not known here, so the hints no longer match the
          // result column by column.
          if (size == 1 && t[a].isOperator("*")) hintsValid = false;
          if (size == 1 && t[a].kind == TokenKind::Name && t[a].text.size() >= 2 &&
              t[a].text.compare(t[a].text.size() - 2, 2, ".*") == 0) {
            hintsValid = false;
          }
        }
        // Typed expressions: ctlib_convert('type', ...) and getdate().
        if (b > a && t[a].kind == TokenKind::Raw && t[a].text == "ctlib_convert" && a + 2 < b) {
          std::string spec = t[a + 2].text.substr(1, t[a + 2].text.size() - 2);
          std::vector<Token> specTokens;
          TokenizeError ignored;
          if (tokenize(spec, specTokens, ignored)) {
            // parseType reads from t, so t is exchanged for the type's tokens for this one call
            // and put back afterwards.
            std::vector<Token> saved;
            saved.swap(t);
            t = specTokens;
            size_t next = 0;
            hint.typed = parseType(0, hint.type, next);
            t.swap(saved);
          }
        } else if (b - a >= 3 && t[a].is("getdate") && t[a + 1].isPunct('(') && t[a + 2].isPunct(')')) {
          hint.typed = canonicalType("datetime", -1, -1, hint.type);
        } else if (firstSelect && context.columnType && b > a) {
          // Other expressions: typed by the server's rules, from the declared types they read.
          if (from.empty() && end < t.size() && t[end].is("from")) from = fromTables(t, end);
          // Leaves the alias out of the typed expression: of price * 2 AS total the tokens price *
          // 2 remain.
          size_t e = b;
          if (e - a >= 3 && t[e - 2].is("as")) {
            e -= 2;
          } else if (e - a >= 2 && hint.aliased && (t[e - 1].kind == TokenKind::Word || t[e - 1].kind == TokenKind::QuotedName)) {
            e -= 1;
          }
          hint.typed = expressionType(t, a, e, from, context.columnType, hint.type, &context.variableTypes);
        }
        hints.push_back(hint);
      }
      rebuilt.insert(rebuilt.end(), t.begin() + end, t.end());
      t.swap(rebuilt);
      if (firstSelect) {
        // The first SELECT names and types the columns of the result, so the hints of subqueries
        // and later branches of a union are not kept.
        out.hints = hints;
        out.hintsValid = hintsValid;
        firstSelect = false;
      }
    }
  }

  // CREATE TABLE name (column type [NULL|NOT NULL] ..., constraints): storage types for SQLite,
  // NOT NULL where nothing was said (the server's default), declared types recorded.
  bool rewriteColumnDefinitions(size_t open, size_t close, bool single) {
    // open is the token before the first definition and close the one after the last. Definitions
    // are split at commas outside parentheses, so decimal(10, 2) stays in one piece.
    std::vector<std::pair<size_t, size_t>> defs;
    int depth = 0;
    size_t start = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
      if (t[k].isPunct('(')) ++depth;
      if (t[k].isPunct(')')) --depth;
      if (depth == 0 && t[k].isPunct(',')) {
        defs.push_back({start, k});
        start = k + 1;
      }
    }
    defs.push_back({start, close});
    if (single && defs.size() != 1) return syntax(t[open]);
    std::vector<Token> rebuilt(t.begin(), t.begin() + open + 1);
    for (size_t n = 0; n < defs.size(); ++n) {
      auto [a, b] = defs[n];
      if (a >= b) return syntax(t[a < t.size() ? a : open]);
      if (n > 0) rebuilt.push_back(makeToken(TokenKind::Punct, ",", t[a].line));
      const Token& first = t[a];
      if (first.is("constraint") || first.is("primary") || first.is("unique") || first.is("foreign") ||
          first.is("check")) {
        rebuilt.insert(rebuilt.end(), t.begin() + a, t.begin() + b);
        continue;
      }
      ColumnDecl column;
      if (first.kind == TokenKind::Name && first.parts.size() == 1) {
        column.name = first.parts[0];
      } else if (first.kind == TokenKind::Word || first.kind == TokenKind::QuotedName) {
        column.name = first.text;
      } else {
        return syntax(first);
      }
      size_t next = 0;
      if (!parseType(a + 1, column.type, next) || next > b) {
        return fail(2715, 16, "Can't find type '" + boundedName(a + 1 < b ? t[a + 1].text : std::string()) + "'.",
                    first.line);
      }
      bool saidNull = false, saidNotNull = false;
      std::vector<Token> rest;
      for (size_t k = next; k < b; ++k) {
        if (t[k].is("identity")) continue;
        if (t[k].is("not") && k + 1 < b && t[k + 1].is("null")) saidNotNull = true;
        // The NULL of NOT NULL is not a NULL of its own. The test of k > next keeps the look back
        // within this column's options.
        if (t[k].is("null") && !(k > next && t[k - 1].is("not"))) saidNull = true;
        rest.push_back(t[k]);
      }
      column.nullable = saidNull && !saidNotNull;
      // ADD without a default has no value for the rows already there when the column is NOT NULL.
      // The refusal is noted and the rewrite goes on.
      if (single && !column.nullable &&
          std::none_of(rest.begin(), rest.end(), [](const Token& x) { return x.is("default"); })) {
        refuse(4997, 16, "ALTER TABLE '" + boundedName(out.table) +
                             "' failed. Default clause is required in order to add non-NULL column '" +
                             boundedName(column.name) + "'.");
      }
      rebuilt.push_back(first);
      rebuilt.push_back(makeToken(TokenKind::Raw, typeInfo(column.type).storage, first.line));
      rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
      if (!saidNull && !saidNotNull) {
        rebuilt.push_back(makeToken(TokenKind::Word, "NOT", first.line));
        rebuilt.push_back(makeToken(TokenKind::Word, "NULL", first.line));
      }
      out.columns.push_back(column);
    }
    // For ALTER TABLE the closing parenthesis was added by rewriteDdl as an end mark and is not
    // part of the statement.
    if (!single) rebuilt.push_back(t[close]);
    rebuilt.insert(rebuilt.end(), t.begin() + close + 1, t.end());
    t.swap(rebuilt);
    return true;
  }

  // The object a (resolved) name token names, and its schema; false for no name.
  static bool objectOf(const Token& name, std::string& object, std::string& schema) {
    if (name.kind == TokenKind::Name) {
      object = name.parts.back();
      schema = name.parts.size() >= 2 ? name.parts[0] : "main";
    } else if (name.kind == TokenKind::Word || name.kind == TokenKind::QuotedName) {
      object = name.text;
      schema = "main";
    } else {
      return false;
    }
    return true;
  }

  bool setTable(const Token& name) { return objectOf(name, out.table, out.tableSchema) || syntax(name); }

  bool rewriteDdl() {
    if (t.size() >= 3 && t[0].is("create") && t[1].is("table")) {
      if (!setTable(t[2])) return false;
      if (!out.table.empty() && out.table[0] == '#' && out.tableSchema == "main") {
        // #name tables belong to the session, as in tempdb.
        out.tableSchema = "temp";
        t.insert(t.begin() + 1, makeToken(TokenKind::Word, "TEMP", t[0].line));
        t.erase(t.begin());
        t.insert(t.begin(), makeToken(TokenKind::Word, "CREATE", t[0].line));
        // With TEMP inserted, CREATE TEMP TABLE name takes four tokens, so the list opens at 4
        // instead of 3.
        size_t close = closingParen(t, 4);
        if (t.size() < 5 || !t[4].isPunct('(') || close >= t.size()) return syntax(t[3]);
        return rewriteColumnDefinitions(4, close, false);
      }
      if (t.size() < 4 || !t[3].isPunct('(')) return syntax(t.size() >= 4 ? t[3] : t[2]);
      size_t close = closingParen(t, 3);
      if (close >= t.size()) return syntax(t[3]);
      return rewriteColumnDefinitions(3, close, false);
    }
    if (t.size() >= 5 && t[0].is("alter") && t[1].is("table") && t[3].is("add")) {
      if (!setTable(t[2])) return false;
      // The added column runs from after ADD to the end.
      t.push_back(makeToken(TokenKind::Punct, ")", t.back().line));
      // ADD plays the part of the opening parenthesis and the one just pushed that of the closing
      // one, so the same code reads a single definition.
      return rewriteColumnDefinitions(3, t.size() - 1, true);
    }
    if (t.size() >= 5 && t[0].is("alter") && t[1].is("table") && t[3].is("drop")) {
      if (!setTable(t[2])) return false;
      const Token& column = t[t.size() >= 6 && t[4].is("column") ? 5 : 4];
      out.droppedColumn = column.kind == TokenKind::Name ? column.parts.back() : column.text;
    }
    if (t.size() >= 2 && t[0].is("create")) {
      // Has to come before the words CLUSTERED and NONCLUSTERED are erased, since it notes whether
      // the index is clustered.
      if (!rewriteCreateIndex()) return false;
      // Index kinds of constraints the engine has no use for.
      t.erase(std::remove_if(t.begin() + 1, t.end(),
                             [](const Token& x) { return x.is("clustered") || x.is("nonclustered"); }),
              t.end());
    }
    if (t.size() == 3 && t[0].is("drop") && t[1].is("index")) {
      // "table.index": an index is named within its table, as on the server.
      const Token& name = t[2];
      if (name.kind != TokenKind::Name || name.parts.size() < 2 || name.parts.size() > 3) return syntax(name);
      const size_t n = name.parts.size();
      out.table = name.parts[n - 2];
      out.tableSchema = n == 3 ? name.parts[0] : "main";
      t[2] = makeToken(TokenKind::Raw, indexName(out.tableSchema, out.table, name.parts[n - 1]), name.line);
    }
    return true;
  }

  // SQLite's name of index ix of table t: "t.ix", in t's schema.
  static std::string indexName(const std::string& schema, const std::string& table, const std::string& index) {
    // SQLite wants index names to be unique in a whole schema, while here two tables may each have
    // an index ix; the table's name in front keeps them apart.
    const std::string name = quoteIdentifier(table + "." + index);
    return schema == "main" ? name : quoteIdentifier(schema) + "." + name;
  }

  // CREATE [UNIQUE] [CLUSTERED | NONCLUSTERED] INDEX ix ON t (columns) [WITH ...]
  bool rewriteCreateIndex() {
    size_t k = 1;
    Statement::Index index;
    if (k < t.size() && t[k].is("unique")) {
      index.unique = true;
      ++k;
    }
    if (k < t.size() && (t[k].is("clustered") || t[k].is("nonclustered"))) {
      index.clustered = t[k].is("clustered");
      ++k;
    }
    // CREATE VIEW and the like come here too and leave unchanged, with nothing written to out.
    if (k >= t.size() || !t[k].is("index")) return true;
    // From INDEX on, the tokens have to be name, ON, table and opening parenthesis, at k + 1 to k
    // + 4. The index name may not be qualified, as a dotted one is a Name token by now.
    if (k + 4 >= t.size() || (t[k + 1].kind != TokenKind::Word && t[k + 1].kind != TokenKind::QuotedName) ||
        !t[k + 2].is("on") || !t[k + 4].isPunct('(')) {
      return syntax(t[std::min(k + 1, t.size() - 1)]);
    }
    index.name = t[k + 1].text;
    if (!setTable(t[k + 3])) return false;
    const size_t open = k + 4;
    const size_t close = closingParen(t, open);
    if (close >= t.size() || close == open + 1) return syntax(t[open]);
    index.keys = 1;
    int depth = 0;
    for (size_t c = open + 1; c < close; ++c) {
      if (t[c].isPunct('(')) ++depth;
      if (t[c].isPunct(')')) --depth;
      if (depth == 0 && t[c].isPunct(',')) ++index.keys;
    }
    if (close + 1 < t.size() && !t[close + 1].is("with")) return syntax(t[close + 1]);
    std::vector<Token> rebuilt{makeToken(TokenKind::Word, "CREATE", t[0].line)};
    if (index.unique) rebuilt.push_back(makeToken(TokenKind::Word, "UNIQUE", t[0].line));
    rebuilt.push_back(makeToken(TokenKind::Word, "INDEX", t[0].line));
    rebuilt.push_back(makeToken(TokenKind::Raw, indexName(out.tableSchema, out.table, index.name), t[0].line));
    rebuilt.push_back(makeToken(TokenKind::Word, "ON", t[0].line));
    // SQLite takes the schema from the index name and allows none on the table after ON.
    rebuilt.push_back(makeToken(TokenKind::Raw, nameText(out.table), t[0].line));
    // Options (WITH ...) mean nothing to the engine.
    rebuilt.insert(rebuilt.end(), t.begin() + open, t.begin() + close + 1);
    t.swap(rebuilt);
    out.createsIndex = true;
    out.index = index;
    return true;
  }

  // Refuses an INSERT, UPDATE or DELETE on a catalog table by the object's name, whatever its
  // schema. The table follows INTO or FROM where one is there, else the verb.
  void checkCatalogWrites() {
    size_t target = 1;
    if (t[0].is("insert") || t[0].is("delete")) {
      if (t.size() > 1 && (t[1].is("into") || t[1].is("from"))) target = 2;
    } else if (!t[0].is("update")) {
      return;
    }
    if (target >= t.size()) return;
    const Token& name = t[target];
    std::string object = name.kind == TokenKind::Name ? name.parts.back() : name.text;
    if (isCatalogTable(object)) {
      std::string verb = t[0].text;
      for (char& c : verb) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      refuse(229, 14, verb + " permission denied on object " + boundedName(object) + ", database " +
                          context.currentDatabase + ", owner dbo");
    }
  }

  bool translateSql() {
    // TRUNCATE TABLE t runs as DELETE FROM t. This is done before the first word is looked at, so
    // it counts as dml and is checked against the catalog like a DELETE.
    if (t[0].is("truncate") && t.size() == 3 && t[1].is("table")) {
      t[0].text = "DELETE";
      t[1].text = "FROM";
    }
    static const char* const foreign[] = {"attach", "detach", "pragma",  "vacuum", "reindex",
                                          "analyze", "explain", "savepoint", "release", "replace"};
    // SQLite would understand a statement that starts with one of these words, so it is answered
    // with a syntax error here instead of being passed on.
    for (const char* w : foreign) {
      if (t[0].is(w)) return syntax(t[0]);
    }
    // INSERT and DELETE may leave out INTO and FROM here; SQLite needs them.
    if (t.size() > 1 && t[0].is("insert") && !t[1].is("into")) {
      t.insert(t.begin() + 1, makeToken(TokenKind::Word, "INTO", t[0].line));
    }
    if (t.size() > 1 && t[0].is("delete") && !t[1].is("from")) {
      t.insert(t.begin() + 1, makeToken(TokenKind::Word, "FROM", t[0].line));
    }
    out.dml = t[0].is("insert") || t[0].is("update") || t[0].is("delete");
    out.ddl = t[0].is("create") || t[0].is("drop") || t[0].is("alter");
    if (t.size() >= 3 && t[0].is("create") && (t[1].is("view") || t[1].is("table"))) out.text = sourceText;
    keepLiteralsExact();
    if (!resolveNames()) return false;
    // Needs the Name tokens resolveNames makes, to see a qualified column as one operand, and the
    // Hex tokens that mapSimpleTokens is about to replace.
    rewriteBinaryLikes();
    if (!mapSimpleTokens() || !rewriteFunctions()) return false;
    // Comes after rewriteFunctions, because it knows a typed item by the ctlib_convert that step
    // writes.
    rewriteSelectLists();
    std::string near;
    if (!rewriteOuterJoins(t, near)) {
      return fail(102, 15,
                  "Incorrect syntax near '" + boundedName(near) +
                      "': an outer join needs qualified columns of tables in its FROM list.",
                  t[0].line);
    }
    if (t.size() >= 3 && t[0].is("create") && (t[1].is("view") || t[1].is("table")) && t[2].kind == TokenKind::Name) {
      out.owner = t[2].owner;
    }
    // For a view or a DROP this is where the object is noted; the result is ignored, as a token
    // that is no name leaves the fields as they are. CREATE TABLE sets them again in rewriteDdl.
    if (t.size() >= 3 && (t[0].is("create") || t[0].is("drop")) && (t[1].is("view") || t[1].is("table"))) {
      objectOf(t[2], out.table, out.tableSchema);
    }
    if (!rewriteDdl()) return false;
    checkCatalogWrites();
    // The order counts for the last two steps: noteValueColumns looks for the ?1, ?2 that
    // parameterizeLiterals writes.
    if (out.dml) {
      noteTarget();
      if (!takeCurrentOf()) return false;
      parameterizeLiterals();
      noteValueColumns();
    }
    if (t[0].is("select")) {
      // The FOR clause has to go first, since SQLite does not know it and noteRowidForm copies the
      // tokens into rowidSql.
      takeForClause();
      noteRowidForm();
    }
    out.kind = Statement::Kind::Sql;
    out.sql = render(t);
    return true;
  }

  // The table an INSERT, UPDATE or DELETE writes.
  void noteTarget() {
    size_t at = 1;
    if (t.size() > 2 && (t[1].is("into") || t[1].is("from"))) at = 2;
    if (at < t.size()) objectOf(t[at], out.target, out.targetSchema);
  }

  // "... WHERE CURRENT OF c" at the end of an UPDATE or DELETE names the cursor's current row.
  bool takeCurrentOf() {
    const size_t n = t.size();
    if (n < 5 || !t[n - 4].is("where") || !t[n - 3].is("current") || !t[n - 2].is("of")) return true;
    if (!t[0].is("update") && !t[0].is("delete")) return syntax(t[n - 4]);
    const Token& name = t[n - 1];
    if (name.kind != TokenKind::Word && name.kind != TokenKind::QuotedName) return syntax(name);
    out.currentOf = name.text;
    // SQLite has no such clause. Without it the statement reaches all rows of the table, so
    // whoever runs it has to limit it to the cursor's row by currentOf.
    t.resize(n - 4);
    return true;
  }

  // Literal values of DML become parameters; numbers that name columns (ORDER BY 1, GROUP BY 1)
  // stay as written.
  void parameterizeLiterals() {
    bool inValues = false;
    int depth = 0;
    int byDepth = -1;  // depth of an ORDER BY or GROUP BY list, while in one
    for (size_t i = 0; i < t.size(); ++i) {
      Token& tok = t[i];
      if (tok.isPunct('(')) ++depth;
      if (tok.isPunct(')')) {
        // Tested before depth goes down: in (select a from t group by 1) the list began at depth 1
        // and this parenthesis is still at depth 1, so it ends the list.
        if (byDepth == depth) byDepth = -1;
        --depth;
      }
      if (tok.is("by") && i > 0 && (t[i - 1].is("order") || t[i - 1].is("group"))) byDepth = depth;
      if (byDepth >= 0 && (tok.is("having") || tok.is("union") || tok.is("for"))) byDepth = -1;
      if (t[0].is("insert") && tok.is("values")) inValues = true;
      if (t[0].is("insert") && !inValues) continue;
      if (byDepth >= 0) continue;
      SqlValue value;
      if (!literalValue(tok, value)) continue;
      out.values.push_back(std::move(value));
      // The place of the literal in the source lets the cache find it again, as the steps before
      // may have changed the order. charindex('a', 'banana') is by now instr('banana', 'a'), so ?1
      // stands for the second literal of the source.
      out.valueOrigins.push_back(tok.begin);
      tok = makeToken(TokenKind::Raw, "?" + std::to_string(out.values.size()), tok.line);
    }
  }

  // INSERT INTO t (c1, c2, ...) VALUES (v1, v2, ...): the column each value that stands alone as
  // an item goes to.
  void noteValueColumns() {
    if (!t[0].is("insert") || t.size() < 4 || !t[3].isPunct('(') || out.values.empty()) return;
    std::vector<std::string> columns;
    size_t k = 4;
    for (;; k += 2) {
      if (k + 1 >= t.size()) return;
      const Token& c = t[k];
      if (c.kind == TokenKind::Word || c.kind == TokenKind::QuotedName) {
        columns.push_back(c.text);
      } else if (c.kind == TokenKind::Name && c.parts.size() == 1) {
        columns.push_back(c.parts[0]);
      } else {
        return;
      }
      if (t[k + 1].isPunct(')')) break;
      if (!t[k + 1].isPunct(',')) return;
    }
    k += 2;
    if (k + 1 >= t.size() || !t[k].is("values") || !t[k + 1].isPunct('(')) return;
    std::vector<std::string> valueColumns(out.values.size());
    size_t item = 0;
    int depth = 0;
    for (size_t i = k + 1; i < t.size(); ++i) {
      if (t[i].isPunct('(')) ++depth;
      if (t[i].isPunct(')') && --depth == 0) break;
      if (depth == 1 && t[i].isPunct(',')) ++item;
      // The value has to have the opening parenthesis or a comma before it and a comma or closing
      // parenthesis after it. In values (?1, ?2 + 1) the first gets its column, the second keeps
      // an empty name.
      const bool alone = depth == 1 && t[i - 1].isPunct(i - 1 == k + 1 ? '(' : ',') && i + 1 < t.size() &&
                         (t[i + 1].isPunct(',') || t[i + 1].isPunct(')'));
      if (!alone || t[i].kind != TokenKind::Raw || t[i].text.size() < 2 || t[i].text[0] != '?') continue;
      const size_t parameter = static_cast<size_t>(std::atol(t[i].text.c_str() + 1));
      if (item >= columns.size() || parameter == 0 || parameter > valueColumns.size()) return;
      valueColumns[parameter - 1] = columns[item];
    }
    // With more or fewer values than columns the pairing means nothing, so none of it is kept.
    if (item + 1 != columns.size()) return;
    out.valueColumns = std::move(valueColumns);
  }

  // Reads a literal in its first form or in the form the steps before gave it: a Raw token that
  // starts with X' is a blob, one that starts with a quote is text. The quoted type name in
  // ctlib_convert counts as text too, and has no place in the source.
  static bool literalValue(const Token& tok, SqlValue& value) {
    if (tok.kind == TokenKind::String) {
      value = SqlValue::ofText(tok.text);
      return true;
    }
    if (tok.kind == TokenKind::Number) {
      // As SQLite reads the literal: an integer when it has neither point nor exponent and fits.
      if (tok.text.find_first_of(".eE") == std::string::npos) {
        // strtoll sets errno on overflow but does not clear it. A whole number beyond 64 bits
        // falls through and becomes a real.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(tok.text.c_str(), &end, 10);
        if (errno == 0 && end != nullptr && *end == '\0') {
          value = SqlValue::ofInteger(v);
          return true;
        }
      }
      value = SqlValue::ofReal(std::strtod(tok.text.c_str(), nullptr));
      return true;
    }
    if (tok.kind == TokenKind::Raw && tok.text.size() >= 3 && tok.text[0] == 'X' && tok.text[1] == '\'') {
      std::string bytes;
      // The digits lie between X' and the closing quote and come in pairs, as an odd count was
      // padded before: X'0aff' is read at 2 and 4.
      for (size_t k = 2; k + 1 < tok.text.size() - 1; k += 2) {
        bytes += static_cast<char>(std::stoi(tok.text.substr(k, 2), nullptr, 16));
      }
      value = SqlValue::ofBlob(std::move(bytes));
      return true;
    }
    if (tok.kind == TokenKind::Raw && tok.text.size() >= 2 && tok.text[0] == '\'') {
      // A long number kept as its text.
      value = SqlValue::ofText(tok.text.substr(1, tok.text.size() - 2));
      return true;
    }
    return false;
  }

  // "FOR UPDATE [OF columns]" and "FOR READ ONLY" end a cursor's SELECT.
  void takeForClause() {
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].isPunct('(')) ++depth;
      if (t[i].isPunct(')')) --depth;
      if (depth != 0 || !t[i].is("for") || i + 1 >= t.size()) continue;
      if (t[i + 1].is("update")) {
        // forClause is 1 for UPDATE and 2 for READ ONLY, and stays at its default without a
        // clause.
        out.forClause = 1;
      } else if (t[i + 1].is("read") && i + 2 < t.size() && t[i + 2].is("only")) {
        out.forClause = 2;
      } else {
        continue;
      }
      t.resize(i);
      return;
    }
  }

  // A SELECT of the rows of one table (no join, grouping, DISTINCT, UNION or aggregate) can
  // carry each row's rowid, for cursor updates and text pointers.
  void noteRowidForm() {
    // Leaves rowidSql unset when the rows of the result are not rows of one table. The plain
    // out.sql is not affected.
    if (t.size() < 4 || t[1].is("distinct")) return;
    static const char* const aggregates[] = {"count", "sum", "avg", "min", "max"};
    size_t from = 0;
    int depth = 0;
    for (size_t i = 1; i < t.size(); ++i) {
      if (t[i].isPunct('(')) ++depth;
      if (t[i].isPunct(')')) --depth;
      if (depth != 0) continue;
      if (t[i].is("union") || t[i].is("group") || t[i].is("having") || t[i].is("join") || t[i].is("into") ||
          t[i].is("intersect") || t[i].is("except")) {
        return;
      }
      if (from == 0 && t[i].is("from")) from = i;
      // An aggregate before FROM folds many rows into one, which has no rowid. A column called
      // count is not followed by a parenthesis and passes.
      if (from == 0 && t[i].kind == TokenKind::Word && i + 1 < t.size() && t[i + 1].isPunct('(')) {
        for (const char* a : aggregates) {
          if (t[i].is(a)) return;
        }
      }
    }
    if (from == 0 || from + 1 >= t.size()) return;
    const Token& table = t[from + 1];
    if (!objectOf(table, out.rowidTable, out.rowidSchema)) return;
    std::string qualifier = table.kind == TokenKind::Name ? table.text : nameText(table.text);
    size_t after = from + 2;
    // A word after the table that starts no known clause is its alias. Once a table has an alias,
    // SQLite knows it by that name alone, so the rowid has to be qualified with it.
    if (after < t.size() && (t[after].kind == TokenKind::Word || t[after].kind == TokenKind::QuotedName) &&
        !t[after].is("where") && !t[after].is("order") && !t[after].is("holdlock") && !t[after].is("noholdlock")) {
      qualifier = nameText(t[after].text);
      ++after;
    }
    while (after < t.size() && (t[after].is("holdlock") || t[after].is("noholdlock"))) ++after;
    // Something else here, such as a comma before a second table, means more than this method
    // follows, so what objectOf noted is taken back.
    if (after < t.size() && !t[after].is("where") && !t[after].is("order")) {
      out.rowidTable.clear();
      out.rowidSchema.clear();
      return;
    }
    // The rowid becomes the last column, so the others keep their positions: select a from t u
    // becomes select a , u._rowid_ from t u.
    std::vector<Token> withRowid(t.begin(), t.begin() + from);
    withRowid.push_back(makeToken(TokenKind::Punct, ",", t[from].line));
    withRowid.push_back(makeToken(TokenKind::Raw, qualifier + "._rowid_", t[from].line));
    withRowid.insert(withRowid.end(), t.begin() + from, t.end());
    out.rowidSql = render(withRowid);
  }

  // GRANT privileges ON object [(columns)] TO grantees; REVOKE ... FROM grantees. Privileges: ALL
  // [PRIVILEGES] or a list of SELECT, INSERT, DELETE, UPDATE, REFERENCES, EXECUTE, each of which
  // may carry the columns; grantees: names or PUBLIC. Checked against the catalog when it runs.
  bool translatePrivilege() {
    static const char* const privileges[] = {"select", "insert", "delete", "update", "references", "execute"};
    out.revoke = t[0].is("revoke");
    size_t k = 1;
    // Reads a column list if one starts at k and moves k past it. No list is fine and gives true;
    // an empty list, or one not closed, gives false. Columns after a privilege and after the
    // object go into the same list.
    auto columnList = [&]() {
      // (a, b, ...) at t[k]
      if (k >= t.size() || !t[k].isPunct('(')) return true;
      ++k;
      for (;;) {
        if (k >= t.size() || (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::QuotedName)) return false;
        out.privilegeColumns.push_back(t[k++].text);
        if (k < t.size() && t[k].isPunct(',')) {
          ++k;
          continue;
        }
        if (k < t.size() && t[k].isPunct(')')) {
          ++k;
          return true;
        }
        return false;
      }
    };
    if (k < t.size() && t[k].is("all")) {
      out.privileges.push_back("all");
      ++k;
      if (k < t.size() && t[k].is("privileges")) ++k;
    } else {
      for (;;) {
        if (k >= t.size() || t[k].kind != TokenKind::Word) return syntax(t[k < t.size() ? k : 0]);
        bool known = false;
        for (const char* p : privileges) known = known || t[k].is(p);
        if (!known) return syntax(t[k]);
        out.privileges.push_back(lower(t[k++].text));
        if (!columnList()) return syntax(t[k < t.size() ? k : 0]);
        if (k < t.size() && t[k].isPunct(',')) {
          ++k;
          continue;
        }
        break;
      }
    }
    if (k >= t.size() || !t[k].is("on")) return syntax(t[k < t.size() ? k : 0]);
    if (++k >= t.size() || !setTable(t[k])) return syntax(t[k < t.size() ? k : 0]);
    ++k;
    if (!columnList()) return syntax(t[k < t.size() ? k : 0]);
    if (k >= t.size() || !t[k].is(out.revoke ? "from" : "to")) return syntax(t[k < t.size() ? k : 0]);
    for (++k;;) {
      if (k >= t.size() || (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::QuotedName)) {
        return syntax(t[k < t.size() ? k : 0]);
      }
      out.grantees.push_back(t[k++].text);
      if (k < t.size() && t[k].isPunct(',')) {
        ++k;
        continue;
      }
      break;
    }
    // Nothing may follow the grantees, so WITH GRANT OPTION is a syntax error.
    if (k != t.size()) return syntax(t[k]);
    out.kind = Statement::Kind::Grant;
    out.ddl = true;
    return true;
  }

  // EXEC[UTE] [db.][owner.]name[;n] [[@p =] literal [, ...]]
  bool translateExec() {
    size_t k = 1;
    // Collects the procedure's name as written, without resolving it. A semicolon belongs to it
    // when a number follows, so exec pubs..p;2 gives pubs..p;2, and the first token of another
    // kind starts the arguments.
    while (k < t.size() && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName || t[k].isPunct('.') ||
                            (t[k].isPunct(';') && k + 1 < t.size() && t[k + 1].kind == TokenKind::Number) ||
                            (k > 1 && t[k - 1].isPunct(';') && t[k].kind == TokenKind::Number))) {
      out.argument += tokenText(t[k++]);
    }
    if (out.argument.empty()) return syntax(t[std::min<size_t>(1, t.size() - 1)]);
    while (k < t.size()) {
      Statement::Argument argument;
      if (k + 1 < t.size() && t[k].kind == TokenKind::Variable && t[k + 1].isOperator("=")) {
        argument.name = t[k].text;
        k += 2;
      }
      bool negative = false;
      if (k < t.size() && t[k].isOperator("-")) {
        negative = true;
        ++k;
      }
      if (k >= t.size()) return syntax(t.back());
      if (t[k].is("null")) {
        ++k;
      } else if (t[k].kind == TokenKind::Hex) {
        // Written as the blob literal that literalValue reads, since mapSimpleTokens does not run
        // for EXEC.
        Token hex = makeToken(TokenKind::Raw, "X'" + std::string(t[k].text.size() % 2 != 0 ? "0" : "") + t[k].text + "'",
                              t[k].line);
        if (!literalValue(hex, argument.value)) return syntax(t[k]);
        ++k;
      } else if (!literalValue(t[k], argument.value)) {
        return syntax(t[k]);
      } else {
        // The minus is a token of its own, so it is applied after the number is read; before a
        // string it is an error.
        if (negative && t[k].kind != TokenKind::Number) return syntax(t[k]);
        if (negative && argument.value.kind == SqlValue::Kind::Integer) argument.value.integer = -argument.value.integer;
        if (negative && argument.value.kind == SqlValue::Kind::Real) argument.value.real = -argument.value.real;
        ++k;
      }
      out.arguments.push_back(std::move(argument));
      if (k < t.size() && !t[k].isPunct(',')) return syntax(t[k]);
      ++k;
    }
    out.kind = Statement::Kind::Exec;
    return true;
  }

  bool translateSet() {
    // set transaction isolation level N | read uncommitted | read committed | repeatable read | serializable
    if (t.size() >= 5 && t[1].is("transaction") && t[2].is("isolation") && t[3].is("level")) {
      // -1 means not recognized and gives the syntax error below. The words map to 0 for read
      // uncommitted, 1 for read committed, 2 for repeatable read and 3 for serializable.
      int level = -1;
      if (t.size() == 5 && t[4].kind == TokenKind::Number) {
        level = std::atoi(t[4].text.c_str());
        // The length of one rules out 10, 1.5 and 01, of which atoi would read the last two as 1.
        if (t[4].text.size() != 1 || level > 3) level = -1;
      } else if (t.size() == 6 && t[4].is("read") && t[5].is("uncommitted")) {
        level = 0;
      } else if (t.size() == 6 && t[4].is("read") && t[5].is("committed")) {
        level = 1;
      } else if (t.size() == 6 && t[4].is("repeatable") && t[5].is("read")) {
        level = 2;
      } else if (t.size() == 5 && t[4].is("serializable")) {
        level = 3;
      }
      if (level < 0) return syntax(t[4]);
      out.kind = Statement::Kind::SetIsolation;
      out.number = level;
      return true;
    }
    if (t.size() == 3 && t[1].kind == TokenKind::Word &&
        (t[2].is("on") || t[2].is("off") || t[2].kind == TokenKind::Number)) {
      out.kind = Statement::Kind::SetOption;
      out.argument = lower(t[1].text);
      if (t[2].kind == TokenKind::Number) out.number = std::atoi(t[2].text.c_str());
      return true;
    }
    return syntax(t.size() > 1 ? t[1] : t[0]);
  }

  // Chooses by the first words and fills the matching fields of out. Statements about the session,
  // transactions, rights and procedures are settled without SQL text; what is left goes to
  // translateSql.
  bool run() {
    if (t.empty()) {
      out.kind = Statement::Kind::Empty;
      return true;
    }
    const Token& first = t[0];
    out.line = first.line;
    if (first.is("use")) {
      if (t.size() != 2 || (t[1].kind != TokenKind::Word && t[1].kind != TokenKind::QuotedName)) {
        return syntax(t.size() > 1 ? t[1] : first);
      }
      out.kind = Statement::Kind::Use;
      out.argument = t[1].text;
      return true;
    }
    // Accepts the optional TRAN or TRANSACTION, or WORK where allowed, then an optional name, and
    // is true when nothing is left. So commit, commit tran and commit tran t1 pass.
    auto transactionWords = [&](size_t from, bool allowWork) {
      size_t k = from;
      if (k < t.size() && (t[k].is("tran") || t[k].is("transaction") || (allowWork && t[k].is("work")))) ++k;
      if (k < t.size() && t[k].kind == TokenKind::Word) ++k;
      return k == t.size();
    };
    if (first.is("begin")) {
      if (t.size() < 2 || !(t[1].is("tran") || t[1].is("transaction")) || !transactionWords(1, false)) {
        return syntax(t.size() > 1 ? t[1] : first);
      }
      out.kind = Statement::Kind::Begin;
      return true;
    }
    if (first.is("commit") || first.is("rollback")) {
      // When the words do not fit there is at least one token after the verb, so t[1] exists.
      if (!transactionWords(1, true)) return syntax(t[1]);
      out.kind = first.is("commit") ? Statement::Kind::Commit : Statement::Kind::Rollback;
      return true;
    }
    if (first.is("set")) return translateSet();
    if (first.is("grant") || first.is("revoke")) return resolveNames() && translatePrivilege();
    if (first.is("exec") || first.is("execute")) return translateExec();
    if (t.size() >= 3 && (first.is("create") || first.is("drop")) && (t[1].is("proc") || t[1].is("procedure"))) {
      // The server reads the procedure itself (procedure.h).
      out.kind = first.is("create") ? Statement::Kind::CreateProcedure : Statement::Kind::DropProcedure;
      out.text = sourceText;
      out.ddl = true;
      // For DROP the rest of the tokens is the procedure's name, joined without spaces, so p;2
      // stays as it was.
      for (size_t k = 2; k < t.size() && first.is("drop"); ++k) out.argument += tokenText(t[k]);
      return true;
    }
    return translateSql();
  }
};

}  // namespace

// Reads a type name with an optional length or precision and scale. decimal(10, 2) gives 10 and 2,
// and next is the token after the parenthesis; -1 stands for a number not given. On failure next
// is left alone.
bool parseTypeAt(const std::vector<Token>& t, size_t i, TypeDecl& type, size_t& next) {
  if (i >= t.size() || t[i].kind != TokenKind::Word) return false;
  std::string name = t[i].text;
  size_t j = i + 1;
  if (lower(name) == "double" && j < t.size() && t[j].is("precision")) ++j;
  int first = -1, second = -1;
  if (j < t.size() && t[j].isPunct('(')) {
    if (j + 2 < t.size() && t[j + 1].kind == TokenKind::Number && t[j + 2].isPunct(')')) {
      first = std::atoi(t[j + 1].text.c_str());
      j += 3;
    } else if (j + 4 < t.size() && t[j + 1].kind == TokenKind::Number && t[j + 2].isPunct(',') &&
               t[j + 3].kind == TokenKind::Number && t[j + 4].isPunct(')')) {
      first = std::atoi(t[j + 1].text.c_str());
      second = std::atoi(t[j + 3].text.c_str());
      j += 5;
    } else {
      return false;
    }
  }
  if (!canonicalType(name, first, second, type)) return false;
  next = j;
  return true;
}

std::string tokenText(const Token& t) {
  switch (t.kind) {
    case TokenKind::QuotedName: return quoteIdentifier(t.text);
    case TokenKind::String: return quoteString(t.text);
    case TokenKind::Hex: return "0x" + t.text;
    case TokenKind::GlobalVariable: return "@@" + t.text;
    default: return t.text;
  }
}

// Cuts a batch into statements. The whole text is tokenized first, so a token error anywhere in it
// adds no statements at all, and a semicolon or go inside a string or comment cuts nothing.
bool splitBatch(const std::string& text, std::vector<StatementSource>& out, CompileError& error) {
  std::vector<Token> tokens;
  TokenizeError tokenError;
  if (!tokenize(text, tokens, tokenError)) {
    error.number = 102;
    error.severity = 15;
    error.text = "Incorrect syntax near '" + tokenError.near + "'.";
    error.line = tokenError.line;
    return false;
  }
  StatementSource current;
  // Closes the current statement; one without tokens is dropped, so two semicolons in a row add
  // nothing. The text is cut from the source by byte positions, from the first token's start to
  // the last one's end, so comments between them are kept.
  auto finish = [&]() {
    if (!current.tokens.empty()) {
      current.line = current.tokens.front().line;
      const size_t begin = current.tokens.front().begin;
      current.text = text.substr(begin, current.tokens.back().end - begin);
      out.push_back(std::move(current));
    }
    current = StatementSource();
  };
  // A procedure's body holds statements of its own: it runs to the end of the batch.
  auto inProcedure = [&]() {
    return current.tokens.size() >= 2 && current.tokens[0].is("create") &&
           (current.tokens[1].is("proc") || current.tokens[1].is("procedure"));
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tok = tokens[i];
    // "p;2" names a group of a procedure, in EXEC and DROP PROCEDURE.
    const bool group = tok.isPunct(';') && i > 0 && i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Number &&
                       tokens[i + 1].line == tok.line &&
                       (tokens[i - 1].kind == TokenKind::Word || tokens[i - 1].kind == TokenKind::QuotedName) &&
                       !current.tokens.empty() &&
                       (current.tokens[0].is("exec") || current.tokens[0].is("execute") ||
                        (current.tokens[0].is("drop") && current.tokens.size() >= 2 &&
                         (current.tokens[1].is("proc") || current.tokens[1].is("procedure"))));
    // Inside CREATE PROCEDURE a semicolon is part of the body; the batch separator go still ends
    // it.
    if (tok.isPunct(';') && !inProcedure() && !group) {
      finish();
      continue;
    }
    // "go" alone on its line, or "^go" as the phrase book writes the separator.
    bool caret = tok.isOperator("^") && i + 1 < tokens.size() && tokens[i + 1].is("go") &&
                 tokens[i + 1].line == tok.line;
    size_t last = caret ? i + 1 : i;
    // The token before has to be on an earlier line and the one after on a later line, so a column
    // or alias called go within a line does not split the batch.
    bool aloneOnLine = (tok.is("go") || caret) && (i == 0 || tokens[i - 1].line < tok.line) &&
                       (last + 1 == tokens.size() || tokens[last + 1].line > tok.line);
    if (aloneOnLine) {
      finish();
      i = last;
      continue;
    }
    // The token is moved out, so its text can no longer be relied on in tokens; what is read of
    // earlier tokens above is their kind and line, which a move leaves intact.
    current.tokens.push_back(std::move(tokens[i]));
  }
  finish();
  return true;
}

bool translate(const StatementSource& source, const TranslationContext& context, Statement& out,
               CompileError& error) {
  out = Statement();
  out.line = source.line;
  // The Translator copies the tokens, so source keeps them as read, and TranslationCache can still
  // take its shape from it.
  Translator translator{context, out, error, source.tokens, source.text};
  return translator.run();
}

}  // namespace ctlib
