/*
 * Works out the declared type of an SQL expression from its tokens, without running it. fromTables
 * collects the tables of a FROM clause, and expressionType runs a recursive descent parser over
 * the expression: expression calls product, product calls unary, and unary calls primary, which
 * handles literals, columns, variables, function calls and parentheses. Types of columns come from
 * the caller's lookup, and combine merges the types of two operands. Whatever the parser does not
 * understand makes it return false, so that no type is guessed.
 */
#include "server/expression_types.h"

#include <algorithm>

#include "server/outer_join.h"

namespace ctlib {

namespace {

// A closing parenthesis counts as well, because it ends the FROM clause of a subquery.
bool endsFrom(const Token& x) {
  return x.is("where") || x.is("group") || x.is("order") || x.is("having") || x.is("union") || x.is("for") ||
         x.is("intersect") || x.is("except") || x.is("compute") || x.isPunct(';') || x.isPunct(')');
}

// Accepts a table or schema.table, with main as the schema when none is written; a name of three
// or more parts is refused.
bool tableOf(const Token& x, std::string& schema, std::string& table) {
  if (x.kind == TokenKind::Name && !x.parts.empty() && x.parts.size() <= 2) {
    table = x.parts.back();
    schema = x.parts.size() == 2 ? x.parts[0] : "main";
    return true;
  }
  if (x.kind == TokenKind::Word || x.kind == TokenKind::QuotedName) {
    table = x.text;
    schema = "main";
    return true;
  }
  return false;
}

// What an expression is while it is typed: a type, or the NULL literal (which takes the other
// operand's type).
struct Typed {
  bool null = false;
  TypeDecl type;
};

bool isIntegral(const TypeDecl& t) {
  return t.name == "int" || t.name == "smallint" || t.name == "tinyint" || t.name == "bit";
}
bool isExact(const TypeDecl& t) { return t.name == "numeric" || t.name == "decimal"; }
bool isMoney(const TypeDecl& t) { return t.name == "money" || t.name == "smallmoney"; }
bool isApproximate(const TypeDecl& t) { return t.name == "float" || t.name == "real"; }
bool isNumber(const TypeDecl& t) { return isIntegral(t) || isExact(t) || isMoney(t) || isApproximate(t); }

// Gives 0 for bit and for any other type, so it means something only after isIntegral.
int integralRank(const TypeDecl& t) {
  return t.name == "int" ? 3 : t.name == "smallint" ? 2 : t.name == "tinyint" ? 1 : 0;
}

TypeDecl named(const char* name, int first = -1, int second = -1) {
  TypeDecl t;
  canonicalType(name, first, second, t);
  return t;
}

// Limits both values to what the type can hold: numeric(45, 50) becomes numeric(38, 38), and
// numeric(0, 0) becomes numeric(1, 0).
TypeDecl numeric(int precision, int scale) {
  precision = std::min(std::max(precision, 1), 38);
  scale = std::min(std::max(scale, 0), precision);
  return named("numeric", precision, scale);
}

// An integer type as the exact numeric that holds it.
TypeDecl asExact(const TypeDecl& t) {
  // The precisions are the digits of the largest values: 2147483647 has 10, 32767 has 5, 255 has
  // 3. Anything else is taken for bit, so money has to be converted by the caller.
  if (isExact(t)) return t;
  if (t.name == "int") return numeric(10, 0);
  if (t.name == "smallint") return numeric(5, 0);
  if (t.name == "tinyint") return numeric(3, 0);
  return numeric(1, 0);
}

// Callers pass the same object as a and out, so the operands have to be read before out.type is
// overwritten. The order of the tests is the order of precedence: NULL, approximate, integers,
// money, exact.
bool combine(const Typed& a, const Typed& b, char op, Typed& out) {
  if (a.null || b.null) {
    out = a.null ? b : a;
    return true;
  }
  const TypeDecl& x = a.type;
  const TypeDecl& y = b.type;
  if (!isNumber(x) || !isNumber(y)) return false;
  out.null = false;
  if (isApproximate(x) || isApproximate(y)) {
    out.type = named("float");
    return true;
  }
  if (op == '%') {
    if (!isIntegral(x) || !isIntegral(y)) return false;
    out.type = integralRank(x) >= integralRank(y) ? x : y;
    return true;
  }
  if (isIntegral(x) && isIntegral(y)) {
    out.type = integralRank(x) >= integralRank(y) ? x : y;
    if (out.type.name == "bit") out.type = named("int");
    return true;
  }
  // At this point neither operand is approximate and at least one is money.
  if (!isExact(x) && !isExact(y)) {
    // money with money or integers
    out.type = named("money");
    return true;
  }
  const TypeDecl p = isMoney(x) ? numeric(19, 4) : asExact(x);
  const TypeDecl q = isMoney(y) ? numeric(19, 4) : asExact(y);
  const int s1 = p.scale, s2 = q.scale, i1 = p.precision - s1, i2 = q.precision - s2;
  switch (op) {
    case '+':
    case '-': {
      // For numeric(10, 2) + int, the int counts as numeric(10, 0): 8 and 10 digits before the
      // point, so 10 + 1 for a carry + 2 decimals gives numeric(13, 2).
      const int scale = std::max(s1, s2);
      out.type = numeric(std::max(i1, i2) + 1 + scale, scale);
      return true;
    }
    case '*': out.type = numeric(p.precision + q.precision, s1 + s2); return true;
    // Only division is left, as '%' was dealt with above. It keeps at least 6 decimals.
    default: out.type = numeric(38, std::max({s1, s2, 6})); return true;
  }
}

// Parses the tokens from at up to, but not including, end. On success at is just past what was
// parsed; after a false it has no defined place, and the whole expression is given up.
struct Parser {
  const std::vector<Token>& t;
  size_t at;
  size_t end;
  const std::vector<FromTable>& from;
  const ColumnTypeLookup& lookup;
  const std::map<std::string, TypeDecl>* variables;

  bool column(const Token& x, Typed& out) {
    std::string schema, table, name;
    if (x.kind == TokenKind::Word || x.kind == TokenKind::QuotedName ||
        (x.kind == TokenKind::Name && x.parts.size() == 1)) {
      name = x.kind == TokenKind::Name ? x.parts[0] : x.text;
      // An unqualified name takes its type from the first table in FROM order that has such a
      // column.
      for (const FromTable& f : from) {
        if (lookup(f.schema, f.table, name, out.type)) return true;
      }
      return false;
    }
    if (x.kind != TokenKind::Name || x.parts.size() < 2) return false;
    name = x.parts.back();
    if (x.parts.size() == 3) return lookup(x.parts[0], x.parts[1], name, out.type);
    for (const FromTable& f : from) {
      // A table with an alias is reached through the alias alone; its own name counts only when it
      // has none.
      if (x.parts[0] == f.alias || (f.alias.empty() && x.parts[0] == f.table)) {
        return lookup(f.schema, f.table, name, out.type);
      }
    }
    return false;
  }

  bool literal(const Token& x, Typed& out) {
    std::string digits = x.text;
    if (x.kind == TokenKind::Raw && digits.size() >= 2 && digits[0] == '\'') {
      digits = digits.substr(1, digits.size() - 2);  // a long number kept as its text
    } else if (x.kind != TokenKind::Number) {
      return false;
    }
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.erase(0, 1);
    if (digits.find_first_of("eE") != std::string::npos) {
      out.type = named("float");
      return true;
    }
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    // Leading zeros do not count as digits: 007.50 leaves "7" with scale 2, so numeric(3, 2). For
    // 0 nothing is left, and the precision is raised to 1.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    const int scale = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    const int precision = std::max<int>(1, static_cast<int>(whole.size()) + scale);
    // Nine digits always fit into an int, whose limit is 2147483647. From ten digits on the
    // literal becomes numeric, even where the value would still fit.
    if (scale == 0 && whole.size() <= 9) {
      out.type = named("int");
    } else {
      out.type = numeric(precision, scale);
    }
    return true;
  }

  bool call(const Token& f, Typed& out) {
    // at is just past '('
    const size_t close = closingParen(t, at - 1);
    if (close >= end) return false;
    std::vector<std::pair<size_t, size_t>> args;
    int depth = 0;
    size_t start = at;
    // Only commas outside inner parentheses separate arguments: round(coalesce(a, 0), 2) has two,
    // not three.
    for (size_t k = at; k < close; ++k) {
      if (t[k].isPunct('(')) ++depth;
      if (t[k].isPunct(')')) --depth;
      if (depth == 0 && t[k].isPunct(',')) {
        args.push_back({start, k});
        start = k + 1;
      }
    }
    if (start < close) args.push_back({start, close});
    at = close + 1;
    auto argument = [&](size_t n, Typed& type) {
      if (n >= args.size()) return false;
      // Each argument gets a parser limited to its own tokens and must use them all up, so a
      // partly understood argument counts as unknown.
      Parser inner{t, args[n].first, args[n].second, from, lookup, variables};
      return inner.expression(type) && inner.at == args[n].second;
    };
    // Answered before any argument is typed, since the * of count(*) is not an expression.
    if (f.is("count")) {
      out.type = named("int");
      return true;
    }
    Typed a;
    if (f.is("min") || f.is("max") || f.is("abs") || f.is("round") || f.is("ceiling") || f.is("floor") ||
        f.is("sign") || f.is("upper") || f.is("lower") || f.is("ltrim") || f.is("rtrim")) {
      if (!argument(0, a) || a.null) return false;
      out = a;
      return true;
    }
    if (f.is("sum") || f.is("avg")) {
      if (!argument(0, a) || a.null || !isNumber(a.type)) return false;
      out.null = false;
      // A sum keeps the scale but gets the full precision of 38: for numeric(10, 2) the result is
      // numeric(38, 2). The same rule serves avg.
      if (isExact(a.type)) {
        out.type = a.type.name == "decimal" ? named("decimal", 38, a.type.scale) : numeric(38, a.type.scale);
      } else if (isMoney(a.type)) {
        out.type = named("money");
      } else if (isApproximate(a.type)) {
        out.type = named("float");
      } else {
        out.type = named("int");
      }
      return true;
    }
    if (f.is("ifnull") || f.is("coalesce")) {
      Typed b;
      if (!argument(0, a)) return false;
      // The first argument decides unless it is the literal NULL; then the second does, and
      // arguments after it are not looked at.
      if (!a.null) {
        out = a;
        return true;
      }
      if (!argument(1, b)) return false;
      out = b;
      return true;
    }
    if (f.is("length") || f.is("ctlib_datalength") || f.is("instr")) {
      out.type = named("int");
      return true;
    }
    return false;
  }

  bool primary(Typed& out) {
    if (at >= end) return false;
    const Token& x = t[at];
    if (x.isPunct('(')) {
      ++at;
      if (!expression(out) || at >= end || !t[at].isPunct(')')) return false;
      ++at;
      return true;
    }
    if (x.is("null")) {
      ++at;
      out.null = true;
      return true;
    }
    if (x.kind == TokenKind::Raw && !x.text.empty() && x.text[0] == '@' && variables != nullptr) {
      ++at;
      // The name is looked up in lower case and with its @, so the keys of the map must have that
      // form.
      auto found = variables->find(lower(x.text));
      if (found == variables->end()) return false;
      out.type = found->second;
      return true;
    }
    if (x.kind == TokenKind::String) {
      ++at;
      // An empty string literal is given length 1, the smallest used here.
      out.type = named("varchar", std::max<int>(1, static_cast<int>(x.text.size())));
      return true;
    }
    // Has to come before the column test, which would take the function's name for a column.
    if (x.kind == TokenKind::Word && at + 1 < end && t[at + 1].isPunct('(')) {
      at += 2;
      return call(x, out);
    }
    ++at;
    return literal(x, out) || column(x, out);
  }

  bool unary(Typed& out) {
    // A sign needs a number or NULL behind it and does not change the type. The recursion allows
    // several signs in a row.
    if (at < end && (t[at].isOperator("-") || t[at].isOperator("+"))) {
      ++at;
      return unary(out) && (out.null || isNumber(out.type));
    }
    return primary(out);
  }

  bool product(Typed& out) {
    if (!unary(out)) return false;
    while (at < end && (t[at].isOperator("*") || t[at].isOperator("/") || t[at].isOperator("%"))) {
      const char op = t[at++].text[0];
      // A new Typed for each operand, so that a NULL seen earlier leaves no mark on it. The result
      // is folded into out from left to right, as a / b / c is evaluated.
      Typed right;
      if (!unary(right) || !combine(out, right, op, out)) return false;
    }
    return true;
  }

  bool expression(Typed& out) {
    if (!product(out)) return false;
    while (at < end && (t[at].isOperator("+") || t[at].isOperator("-"))) {
      const char op = t[at++].text[0];
      Typed right;
      if (!product(right) || !combine(out, right, op, out)) return false;
    }
    return true;
  }
};

}  // namespace

// The index from is that of the FROM word itself. For "from t1 a left join t2 on (a.x = t2.x)
// where" it returns t1 with alias a and t2 without an alias.
std::vector<FromTable> fromTables(const std::vector<Token>& t, size_t from) {
  std::vector<FromTable> tables;
  size_t k = from + 1;
  while (k < t.size() && !endsFrom(t[k])) {
    FromTable table;
    if (t[k].isPunct('(')) {
      // Nothing is recorded for a subquery, so columns that come from it alone have no known type.
      k = closingParen(t, k) + 1;  // a subquery
    } else if (tableOf(t[k], table.schema, table.table)) {
      ++k;
      if (k < t.size() && t[k].is("as")) ++k;
      // The words of a join may directly follow a table name, so they are excluded here; otherwise
      // "t1 left join t2" would give t1 the alias left.
      if (k < t.size() && (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::QuotedName) && !endsFrom(t[k]) &&
          !t[k].is("join") && !t[k].is("left") && !t[k].is("right") && !t[k].is("inner") && !t[k].is("on") &&
          !t[k].is("outer") && !t[k].is("holdlock")) {
        table.alias = t[k++].text;
      }
      tables.push_back(table);
    } else {
      ++k;
    }
    // To the next table: after a comma, or after JOIN (its ON condition is passed over).
    while (k < t.size() && !endsFrom(t[k]) && !t[k].isPunct(',') && !t[k].is("join")) {
      // Jumps over the whole parenthesis, because a comma or a ')' inside an ON condition would
      // otherwise be taken for the next table or the end of the clause.
      if (t[k].isPunct('(')) k = closingParen(t, k);
      ++k;
    }
    if (k < t.size() && (t[k].isPunct(',') || t[k].is("join"))) ++k;
  }
  return tables;
}

bool expressionType(const std::vector<Token>& t, size_t begin, size_t end, const std::vector<FromTable>& from,
                    const ColumnTypeLookup& lookup, TypeDecl& type, const std::map<std::string, TypeDecl>* variables) {
  Parser parser{t, begin, end, from, lookup, variables};
  Typed typed;
  // Tokens left over mean that only the beginning was understood, and a bare NULL has no type of
  // its own. In both cases type is left as it was.
  if (!parser.expression(typed) || parser.at != end || typed.null) return false;
  type = typed.type;
  return true;
}

}  // namespace ctlib
