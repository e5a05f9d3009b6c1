/*
 * Turns one Oracle statement into SQLite SQL or a description of what to do, by rewriting its
 * token list instead of building a syntax tree. The first words choose the path. Queries and row
 * changes go through a pass over single tokens, then a rewrite of their SELECT blocks, and are
 * rendered to text at the end; that order matters, because the block stage looks for words the
 * first pass puts in, such as EXCEPT. DDL becomes a list of SQLite statements with the column
 * types to record. Results gather in one Translation, and a Failure ends the work at the first
 * problem.
 */
#include "translator.h"

#include <decimal_text.h>
#include <ocidfn.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "dictionary.h"

namespace oci7 {

// The parameter that rewritten ROWID expressions refer to. Its @ keeps it apart from a program's
// own placeholders, which begin with a colon.
const char* const kRowidObjectParameter = "@OCI7_OBJECT";

namespace {

using Tokens = std::vector<Token>;
// Means no position for a token index, and as an `end` argument the end of the list.
const size_t npos = static_cast<size_t>(-1);

// With `spanOf` the new token takes the source position of the one it replaces, so that itemName
// can still find the text as written. Without it the length is 0, which itemName takes as no
// position.
Token makeToken(TokenKind kind, const std::string& text, const Token* spanOf = nullptr) {
    Token t{kind, text, 0, 0};
    if (spanOf) {
        t.offset = spanOf->offset;
        t.length = spanOf->length;
    }
    return t;
}
Token word(const std::string& w, const Token* spanOf = nullptr) { return makeToken(TokenKind::Word, w, spanOf); }
Token symbol(const std::string& s, const Token* spanOf = nullptr) { return makeToken(TokenKind::Symbol, s, spanOf); }

// Keywords are words too, so FROM or SELECT also passes as a name; callers that care must test for
// them first.
bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }

// The index of the ")" closing the "(" at `open`, or npos.
size_t matching(const Tokens& t, size_t open, size_t end = npos) {
    // t[open] must be the opening parenthesis, as the depth is counted from it. For `( A ( B ) )`
    // with `open` at 0 the depth goes 1, 2, 1, 0 and the result is 5.
    if (end == npos) end = t.size();
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")") && --depth == 0) return i;
    }
    return npos;
}

// Oracle's outer-join mark (+) arrives as three tokens, since the tokenizer has no symbol for it.
bool isOuterMark(const Tokens& t, size_t i) {
    return i + 2 < t.size() && t[i].isSymbol("(") && t[i + 1].isSymbol("+") && t[i + 2].isSymbol(")");
}

std::string quoteName(const std::string& name) { return "\"" + name + "\""; }

// Text of one token for SQLite. Unquoted names with '$' or '#' are quoted so SQLite reads
// them as one name.
std::string tokenText(const Token& t) {
    // Unquoted words are upper-cased by the tokenizer, so V$X becomes "V$X" and still names the
    // same thing.
    if (t.kind == TokenKind::Word && t.text.find_first_of("$#") != std::string::npos) return quoteName(t.text);
    return sqliteText(t);
}

// Joins tokens with blanks except around points, before commas and closing parentheses, and inside
// an opening one: COUNT ( * ) > 1 gives COUNT(*) > 1. The blank between other symbols is needed:
// two minus signs written together would start a comment.
std::string render(const Tokens& t, size_t b = 0, size_t e = npos) {
    if (e == npos) e = t.size();
    std::string out;
    for (size_t i = b; i < e; ++i) {
        if (i > b) {
            const Token& prev = t[i - 1];
            const Token& cur = t[i];
            bool tight = cur.isSymbol(",") || cur.isSymbol(")") || cur.isSymbol(".") || prev.isSymbol("(") ||
                         prev.isSymbol(".") || (cur.isSymbol("(") && isName(prev));
            if (!tight) out += ' ';
        }
        out += tokenText(t[i]);
    }
    return out;
}

// Copies [b, e); b must not exceed e, nor e the size.
Tokens slice(const Tokens& t, size_t b, size_t e) { return Tokens(t.begin() + b, t.begin() + e); }

// Splits [b, e) at depth-0 commas.
std::vector<Tokens> splitCommas(const Tokens& t, size_t b, size_t e) {
    // `A, F(B, C), D` gives three parts, as the comma inside the call is at depth 1. An empty
    // range gives no part; two commas in a row give an empty one, which callers test for.
    std::vector<Tokens> parts;
    int depth = 0;
    size_t start = b;
    for (size_t i = b; i < e; ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].isSymbol(",")) {
            parts.push_back(slice(t, start, i));
            start = i + 1;
        }
    }
    if (start < e) parts.push_back(slice(t, start, e));
    return parts;
}

// Words inside parentheses do not count, so an OR within a nested condition is not found.
bool hasTopLevelWord(const Tokens& t, const char* w) {
    int depth = 0;
    for (const Token& tok : t) {
        if (tok.isSymbol("(")) ++depth;
        else if (tok.isSymbol(")")) --depth;
        else if (depth == 0 && tok.isWord(w)) return true;
    }
    return false;
}

// The first parenthesis must be closed by the very last token: `(A) OR (B)` starts and ends with
// parentheses but is not wrapped, as the first closes at index 2. A lone outer-join mark is no
// wrapping either.
bool wrapped(const Tokens& t) {
    return t.size() >= 2 && t.front().isSymbol("(") && matching(t, 0) == t.size() - 1 &&
           !(t.size() == 3 && isOuterMark(t, 0));
}

// ---- Generic token passes ------------------------------------------------------------------

// Words after which a "-" is a sign, not a subtraction.
bool signMayFollow(const Token& t) {
    static const std::set<std::string> kWords = {"SELECT", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE",
                                                 "CASE", "BETWEEN", "IS", "LIKE", "ON", "HAVING", "DISTINCT",
                                                 "ALL", "DEFAULT", "BY", "RETURN"};
    // After a symbol other than a closing parenthesis an operand is still to come, so a minus
    // there is a sign: `= -5`. After a name, a number or `)` it subtracts.
    if (t.kind == TokenKind::Symbol) return !t.isSymbol(")");
    return t.kind == TokenKind::Word && kWords.count(t.text) != 0;
}

// SQLite reads numeric literals as doubles, which keep 15 digits. A literal with more is given
// as its text (still a number token, so that describe types it as one), which exact columns
// keep whole and arithmetic reads as a number; a sign before it goes into the text.
void keepLiteralExact(const Token& literal, Tokens& out) {
    // A literal that a double holds goes through unchanged.
    if (decimaltext::heldByDouble(literal.text.data(), literal.text.size())) {
        out.push_back(literal);
        return;
    }
    std::string text = literal.text;
    size_t count = out.size();
    // In `X = -N` the minus is a sign and moves into the quoted text; left outside, it would make
    // SQLite convert the text to a double and lose digits. In `X - N` the token before the minus
    // is a name, so the subtraction stays.
    if (count >= 1 && out[count - 1].isSymbol("-") && (count == 1 || signMayFollow(out[count - 2]))) {
        text = "-" + text;
        out.pop_back();
    }
    out.push_back(makeToken(TokenKind::Number, sqlLiteral(text), &literal));
}

// The operands for which a comparison with ROWID can be turned into a search by row number.
bool isRowidOperand(const Token& t) { return t.kind == TokenKind::Placeholder || t.kind == TokenKind::String; }

// Whether a token may follow a complete operand of a comparison (so that the operand is one
// token, not the start of a longer expression).
bool endsOperand(const Tokens& t, size_t i) {
    // In `ROWID = :1 AND ...` the word AND ends the operand; in `ROWID = :1 || X` the symbol shows
    // that the expression goes on.
    if (i >= t.size()) return true;
    const Token& x = t[i];
    return x.isSymbol(")") || x.isSymbol(",") || x.kind == TokenKind::Word;
}

// The rewriting of single tokens, with what it learns on the way. One object serves one statement:
// `literals` and `usesRowid` carry over from call to call, including the nested calls for CAST, so
// that parameter numbers do not repeat.
struct Passes {
    const TranslationContext& context;
    std::set<std::string>& catalogNames;
    bool usesRowid = false;
    int literals = 0;

    // ROWID at t[i] (the qualifier, if any, is already in `out`): the row number compared with a
    // ROWID value, or the ROWID's text. Returns the index of the last token used.
    size_t rowid(const Tokens& t, size_t i, Tokens& out) {
        usesRowid = true;
        const Token& tok = t[i];
        Token object = makeToken(TokenKind::Placeholder, kRowidObjectParameter, &tok);
        // Writes rowid = OCI7_ROWID_ROW(value, @OCI7_OBJECT). Comparing the row number itself lets
        // SQLite go straight to the row instead of making a text for each one.
        auto rowOf = [&](const Token& value) {
            out.push_back(word("rowid", &tok));
            out.push_back(symbol("=", &tok));
            out.push_back(word("OCI7_ROWID_ROW", &tok));
            out.push_back(symbol("(", &tok));
            out.push_back(value);
            out.push_back(symbol(",", &tok));
            out.push_back(object);
            out.push_back(symbol(")", &tok));
        };
        size_t n = out.size();
        // run has copied the qualifier already, so for A.ROWID the output ends with A and a point.
        bool qualified = n >= 2 && out[n - 1].isSymbol(".");
        // `A.ROWID = :1`: the qualifier stays in front and the comparison follows it, giving
        // A.rowid = OCI7_ROWID_ROW(:1, @OCI7_OBJECT). The index returned is that of :1, so run
        // continues behind it.
        if (i + 2 < t.size() && t[i + 1].isSymbol("=") && isRowidOperand(t[i + 2]) && endsOperand(t, i + 3)) {
            rowOf(t[i + 2]);
            return i + 2;
        }
        // The reversed form, `:1 = ROWID`. The operand and the equals sign are in the output
        // already and are taken back. What stands before them must be a word or an opening
        // parenthesis: in `X || :1 = ROWID` the operand is just the tail of a longer expression.
        if (!qualified && n >= 2 && out[n - 1].isSymbol("=") && isRowidOperand(out[n - 2]) &&
            (n == 2 || out[n - 3].kind == TokenKind::Word || out[n - 3].isSymbol("("))) {
            Token value = out[n - 2];
            out.resize(n - 2);
            rowOf(value);
            return i;
        }
        // Elsewhere ROWID is the text form. The qualifier moves from the output into the call:
        // A.ROWID becomes OCI7_ROWID_TEXT(@OCI7_OBJECT, A.rowid).
        Tokens qualifier;
        if (qualified) {
            qualifier.assign(out.end() - 2, out.end());
            out.resize(n - 2);
        }
        out.push_back(word("OCI7_ROWID_TEXT", &tok));
        out.push_back(symbol("(", &tok));
        out.push_back(object);
        out.push_back(symbol(",", &tok));
        out.insert(out.end(), qualifier.begin(), qualifier.end());
        out.push_back(word("rowid", &tok));
        out.push_back(symbol(")", &tok));
        return i;
    }

    // Walks the tokens once, reading neighbours from `t` and writing to `out`. The first rule that
    // fits takes the token and goes on to the next, so the order of the rules decides between
    // them. `t` is replaced at the end alone, so a failure leaves it as it was.
    Failure run(Tokens& t) {
        Tokens out;
        out.reserve(t.size() + 8);
        for (size_t i = 0; i < t.size(); ++i) {
            const Token& tok = t[i];
            // A word beside a point is part of a qualified name, and one before a parenthesis is a
            // call; the rules below use this to leave columns and functions of the same name
            // alone.
            bool afterDot = i > 0 && t[i - 1].isSymbol(".");
            bool beforeDot = i + 1 < t.size() && t[i + 1].isSymbol(".");
            bool beforeParen = i + 1 < t.size() && t[i + 1].isSymbol("(");
            if (tok.isSymbol(";")) return {911, "';' ends no statement of this kind"};
            // Accepts ROWID and A.ROWID. In S.A.ROWID there is a second point three tokens back,
            // and the word goes on as an ordinary name.
            if (tok.isWord("ROWID") && !beforeParen && !beforeDot &&
                (!afterDot || (i >= 2 && isName(t[i - 2]) && !(i >= 3 && t[i - 3].isSymbol("."))))) {
                i = rowid(t, i, out);
                continue;
            }
            // These are written without parentheses in Oracle but are function calls here. With a
            // qualifier, as in T.USER, the word is a column and stays.
            if (tok.kind == TokenKind::Word && !afterDot && !beforeDot && !beforeParen &&
                (tok.text == "SYSDATE" || tok.text == "USER")) {
                out.push_back(word(tok.text == "SYSDATE" ? "OCI7_SYSDATE" : "OCI7_USER", &tok));
                out.push_back(symbol("(", &tok));
                out.push_back(symbol(")", &tok));
                continue;
            }
            // Only the first part of a dotted name can be an owner. The current user's own schema
            // is SQLite's main database, and SYS is mapped to temp.
            if (tok.kind == TokenKind::Word && !afterDot && beforeDot) {
                if (tok.text == context.currentUser) {
                    out.push_back(word("main", &tok));
                    continue;
                }
                if (tok.text == "SYS") {
                    out.push_back(word("temp", &tok));
                    continue;
                }
            }
            // Must come before the rules for empty strings and numbers, which would write the
            // value into the text. Literals are numbered from left to right, and those that
            // boundLiteral refuses fall through to those rules.
            if (context.bindLiterals && boundLiteral(tok)) {
                out.push_back(makeToken(TokenKind::Placeholder, literalParameter(++literals), &tok));
                continue;
            }
            if (tok.kind == TokenKind::String && tok.text.empty()) {
                out.push_back(word("NULL", &tok));  // the server keeps no empty strings
                continue;
            }
            if (tok.isSymbol("/")) {
                // The server divides exactly: SQLite's integer division would cut 9 / 8 to 1.
                out.push_back(symbol("*", &tok));
                // Multiplication and division bind equally, from the left, so A / B is read as (A
                // * 1.0) / B: 9 / 8 gives 1.125.
                out.push_back(makeToken(TokenKind::Number, "1.0", &tok));
                out.push_back(tok);
                continue;
            }
            // From here on the word is EXCEPT, which is what isCompoundWord looks for when it
            // separates the blocks of a compound query.
            if (tok.isWord("MINUS")) {
                out.push_back(word("EXCEPT", &tok));
                continue;
            }
            if (tok.kind == TokenKind::Number) {
                keepLiteralExact(tok, out);
                continue;
            }
            // Only notes the name; the token itself goes on to the rules below. A qualifier other
            // than SYS means an object of some user that merely has the same name. The set keeps a
            // name used twice once.
            if (tok.kind == TokenKind::Word && !beforeParen && context.isCatalog && context.isCatalog(tok.text) &&
                (!afterDot || (i >= 2 && t[i - 2].isWord("SYS")))) {
                catalogNames.insert(tok.text);
            }
            // CAST is handled as a whole, because its type must be read as an Oracle type and not
            // token by token.
            if (tok.isWord("CAST") && beforeParen) {
                size_t close = matching(t, i + 1);
                if (close == npos) return {907, "CAST without ')'"};
                // Find the depth-1 AS and read the type after it.
                int depth = 0;
                // Depth counts from CAST's own parenthesis, so its AS is at depth 1 and that of a
                // nested CAST at depth 2 or more. Without an AS the tokens are copied as they are.
                size_t as = npos;
                for (size_t j = i + 1; j < close; ++j) {
                    if (t[j].isSymbol("(")) ++depth;
                    else if (t[j].isSymbol(")")) --depth;
                    else if (depth == 1 && t[j].isWord("AS")) as = j;
                }
                if (as != npos) {
                    size_t pos = as + 1;
                    OracleType type;
                    if (Failure f = parseOracleType(t, pos, type)) return f;
                    // parseOracleType has moved `pos` past the type; anything left before the
                    // closing parenthesis is an error.
                    if (pos != close) return {907, "CAST type not followed by ')'"};
                    Tokens inner = slice(t, i + 2, as);
                    // The operand gets the same rewriting through a nested call, which continues
                    // this object's literal numbers.
                    if (Failure f = run(inner)) return f;
                    // For precision 5 and scale 2, CAST(X AS ...) becomes OCI7_TO_NUMBER(X, 5, 2).
                    if (type.exactNumber()) {
                        // Rounded and checked as a column of the type would keep it.
                        out.push_back(word("OCI7_TO_NUMBER", &tok));
                        out.push_back(t[i + 1]);
                        out.insert(out.end(), inner.begin(), inner.end());
                        out.push_back(symbol(",", &t[as]));
                        out.push_back(makeToken(TokenKind::Number, std::to_string(type.precision), &t[as]));
                        out.push_back(symbol(",", &t[as]));
                        out.push_back(makeToken(TokenKind::Number, std::to_string(type.scale), &t[as]));
                        out.push_back(t[close]);
                        // The tokens up to the closing parenthesis are used up; the loop goes on
                        // after it.
                        i = close;
                        continue;
                    }
                    out.push_back(tok);
                    out.push_back(t[i + 1]);
                    out.insert(out.end(), inner.begin(), inner.end());
                    out.push_back(word("AS", &t[as]));
                    // Other types are cast to the SQLite type that a column of them is stored in.
                    out.push_back(word(type.storageType(), &t[as]));
                    out.push_back(t[close]);
                    i = close;
                    continue;
                }
            }
            out.push_back(tok);
        }
        t.swap(out);
        return {};
    }
};

// ---- Select blocks -------------------------------------------------------------------------

const char* const kClauseWords[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "CONNECT", "START", "FOR"};

// Whether a token opens the next clause of a SELECT; rewriteBlock asks this at depth 0, so clauses
// of sub-queries do not count.
bool isClauseWord(const Token& t) {
    for (const char* w : kClauseWords)
        if (t.isWord(w)) return true;
    return false;
}

// Splits a condition at its depth-0 ANDs. The one that belongs to a BETWEEN is passed over: `A
// BETWEEN 1 AND 5 AND B = 2` gives `A BETWEEN 1 AND 5` and `B = 2`.
std::vector<Tokens> splitTopAnd(const Tokens& t) {
    std::vector<Tokens> parts;
    int depth = 0;
    bool between = false;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].isWord("BETWEEN")) between = true;
        else if (depth == 0 && t[i].isWord("AND")) {
            if (between) {
                between = false;
            } else {
                parts.push_back(slice(t, start, i));
                start = i + 1;
            }
        }
    }
    // The rest after the last AND is added in any case, so the result has at least one part, an
    // empty one for an empty condition.
    parts.push_back(slice(t, start, t.size()));
    return parts;
}

// Strips enclosing parentheses and splits again until nothing divides: `(A = 1 AND (B = 2 AND C =
// 3))` gives three conditions. The recursion ends at a part that is not wrapped and has no AND of
// its own.
std::vector<Tokens> splitConjuncts(const Tokens& t) {
    if (wrapped(t)) return splitConjuncts(slice(t, 1, t.size() - 1));
    std::vector<Tokens> parts = splitTopAnd(t);
    if (parts.size() == 1) return parts;
    std::vector<Tokens> all;
    for (const Tokens& p : parts) {
        std::vector<Tokens> sub = splitConjuncts(p);
        all.insert(all.end(), sub.begin(), sub.end());
    }
    return all;
}

// One entry of a FROM list. The join conditions stay empty until rewriteOuterJoins moves
// conditions here from the WHERE clause.
struct FromItem {
    Tokens tokens;
    std::string key;  // alias, else the table's name
    FromTable table;
    std::vector<Tokens> joinConditions;
};

// Reads `S.T A` as schema S, table T and alias A. For a sub-query such as `(SELECT ...) V` just
// the alias is found and the table's name stays empty, which callers take as no plain table.
FromItem parseFromItem(const Tokens& item) {
    FromItem f;
    f.tokens = item;
    if (item.empty()) return f;
    size_t n = item.size();
    size_t nameEnd = n;
    // A last name after a point is the table itself, as in S.T, and not an alias.
    if (n >= 2 && isName(item[n - 1]) && !item[n - 2].isSymbol(".")) {
        f.table.alias = item[n - 1].text;
        nameEnd = n - 1;
        if (nameEnd >= 2 && item[nameEnd - 1].isWord("AS")) --nameEnd;
    }
    if (nameEnd == 1 && isName(item[0])) {
        f.table.name = item[0].text;
    } else if (nameEnd == 3 && isName(item[0]) && item[1].isSymbol(".") && isName(item[2])) {
        f.table.schema = item[0].text;
        f.table.name = item[2].text;
    }
    // This is the name by which conditions qualify the table's columns: once an alias is given,
    // the alias and not the table's name.
    f.key = f.table.alias.empty() ? f.table.name : f.table.alias;
    return f;
}

// Looks a table up as it was written: the key for T without an owner is `.T`. The result points
// into the map, so it lasts as long as the map's entry.
const FromTable* findSynonym(const SynonymMap* synonyms, const FromTable& written) {
    if (!synonyms || written.name.empty()) return nullptr;
    std::string key = written.schema + "." + written.name;
    for (const auto& [name, table] : *synonyms)
        if (name == key) return &table;
    return nullptr;
}

// `schema.name AS alias`: the table a synonym stands for, under the synonym's name.
Tokens tableReference(const FromTable& table, const std::string& alias) {
    // The alias is what keeps the rest of the statement valid: columns qualified by the synonym's
    // name still find their table.
    Tokens r;
    r.push_back(table.schema == "main" ? word("main") : makeToken(TokenKind::QuotedName, table.schema));
    r.push_back(symbol("."));
    r.push_back(makeToken(TokenKind::QuotedName, table.name));
    r.push_back(word("AS"));
    r.push_back(makeToken(TokenKind::QuotedName, alias));
    return r;
}

// Puts the tables synonyms stand for into a FROM list.
void substituteSynonyms(Tokens& from, const SynonymMap* synonyms) {
    // With no synonyms the list is left untouched. Otherwise each comma-separated entry is looked
    // up, and a replaced one keeps its written alias, or its written name when it has none.
    if (!synonyms || synonyms->empty()) return;
    Tokens out;
    for (const Tokens& part : splitCommas(from, 0, from.size())) {
        if (!out.empty()) out.push_back(symbol(","));
        FromItem item = parseFromItem(part);
        const FromTable* target = findSynonym(synonyms, item.table);
        if (!target) {
            out.insert(out.end(), part.begin(), part.end());
            continue;
        }
        Tokens replaced = tableReference(*target, item.table.alias.empty() ? item.table.name : item.table.alias);
        out.insert(out.end(), replaced.begin(), replaced.end());
    }
    from.swap(out);
}

bool containsMark(const Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i)
        if (isOuterMark(t, i)) return true;
    return false;
}

// Used where conditions are joined again with AND: without the parentheses an OR inside one of
// them would bind more loosely than the new AND and change the meaning.
Tokens wrapInParens(const Tokens& t) {
    Tokens r;
    r.push_back(symbol("("));
    r.insert(r.end(), t.begin(), t.end());
    r.push_back(symbol(")"));
    return r;
}

// Turns the outer-join marks of one block's WHERE into LEFT JOINs.
Failure rewriteOuterJoins(Tokens& from, Tokens& where, bool& whereEmpty) {
    // For `FROM A, B WHERE A.X = B.X(+) AND A.Y = 1` the result is `FROM A LEFT JOIN B ON (A.X =
    // B.X) WHERE (A.Y = 1)`. `from` and `where` are replaced at the end, so a failure leaves them
    // as they were.
    std::vector<FromItem> items;
    for (const Tokens& part : splitCommas(from, 0, from.size())) items.push_back(parseFromItem(part));
    std::vector<Tokens> kept;
    // Marks the tables that a (+) names; they leave the comma list and become LEFT JOINs.
    std::vector<bool> optional(items.size(), false);
    for (Tokens c : splitConjuncts(where)) {
        // A condition without a mark stays in WHERE even if it names an outer-joined table, and so
        // filters the joined rows afterwards.
        if (!containsMark(c)) {
            kept.push_back(c);
            continue;
        }
        if (hasTopLevelWord(c, "OR") || hasTopLevelWord(c, "IN")) return {1719, "outer join in OR or IN"};
        std::string qualifier;
        Tokens cleaned;
        for (size_t i = 0; i < c.size(); ++i) {
            if (isOuterMark(c, i)) {
                // With the mark at i, the column is at i-1, the point at i-2 and the table at i-3.
                // The qualifier is required because it alone tells which table is the optional
                // one.
                if (i < 3 || !c[i - 2].isSymbol(".") || !isName(c[i - 1]))
                    return {OCI7_INVALID_SQL, "outer-joined column must be qualified by its table"};
                const std::string& q = c[i - 3].text;
                // Several marks in one condition are fine as long as they name the same table,
                // since the condition can go to a single ON.
                if (!qualifier.empty() && qualifier != q) return {1468, "two outer-joined tables in one predicate"};
                qualifier = q;
                // Together with the loop's own step this passes the three tokens of the mark,
                // which is left out of `cleaned`.
                i += 2;
                continue;
            }
            cleaned.push_back(c[i]);
        }
        size_t which = npos;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].key == qualifier) which = k;
        // The qualifier is compared with the alias when there is one, so a table written with an
        // alias is not found by its own name.
        if (which == npos) return {OCI7_INVALID_COLUMN, "outer-joined table " + qualifier + " not in FROM"};
        optional[which] = true;
        items[which].joinConditions.push_back(cleaned);
    }
    Tokens newFrom;
    bool anyBase = false;
    for (size_t k = 0; k < items.size(); ++k) {
        // The other tables come first, still separated by commas, and the LEFT JOINs follow.
        // SQLite joins from left to right, so an ON may then refer to the tables listed before it.
        if (optional[k]) continue;
        if (anyBase) newFrom.push_back(symbol(","));
        newFrom.insert(newFrom.end(), items[k].tokens.begin(), items[k].tokens.end());
        anyBase = true;
    }
    // A LEFT JOIN needs something on its left, so at least one table must be without a mark.
    if (!anyBase) return {1468, "every table of the FROM list is outer-joined"};
    for (size_t k = 0; k < items.size(); ++k) {
        if (!optional[k]) continue;
        newFrom.push_back(word("LEFT"));
        newFrom.push_back(word("JOIN"));
        newFrom.insert(newFrom.end(), items[k].tokens.begin(), items[k].tokens.end());
        newFrom.push_back(word("ON"));
        // The conditions collected for one table are joined by AND into a single ON. There is at
        // least one, as a table becomes optional together with its first condition.
        for (size_t j = 0; j < items[k].joinConditions.size(); ++j) {
            if (j) newFrom.push_back(word("AND"));
            Tokens w = wrapInParens(items[k].joinConditions[j]);
            newFrom.insert(newFrom.end(), w.begin(), w.end());
        }
    }
    Tokens newWhere;
    for (size_t j = 0; j < kept.size(); ++j) {
        if (j) newWhere.push_back(word("AND"));
        Tokens w = wrapInParens(kept[j]);
        newWhere.insert(newWhere.end(), w.begin(), w.end());
    }
    from.swap(newFrom);
    where.swap(newWhere);
    // Tells rewriteBlock to drop the word WHERE too, when the conditions have all moved into ON.
    whereEmpty = where.empty();
    return {};
}

// Result types by function name, used by classify. It runs after Passes, so the names are the
// rewritten ones, such as OCI7_SYSDATE. A function in none of these sets gets no type from them.
const std::set<std::string> kNumberFunctions = {"COUNT", "SUM",  "AVG",   "LENGTH", "INSTR", "MOD",  "TO_NUMBER",
                                                "ABS",   "SIGN", "CEIL",  "FLOOR",  "POWER", "SQRT", "EXP",
                                                "LN",    "LOG",  "ASCII", "VSIZE",  "STDDEV", "VARIANCE"};
const std::set<std::string> kDateFunctions = {"TO_DATE", "OCI7_SYSDATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY"};
// The result of these has the type of their first argument.
const std::set<std::string> kFirstArgFunctions = {"MIN", "MAX", "NVL", "GREATEST", "LEAST", "ROUND", "TRUNC"};
const std::set<std::string> kTextFunctions = {"UPPER", "LOWER", "SUBSTR", "LTRIM",   "RTRIM",   "TRIM",   "LPAD",
                                              "RPAD",  "REPLACE", "TO_CHAR", "RAWTOHEX", "INITCAP", "CHR",
                                              "CONCAT", "TRANSLATE", "SOUNDEX"};

SelectItemHint typed(const OracleType& t) {
    SelectItemHint h;
    h.kind = SelectItemHint::Typed;
    h.type = t;
    return h;
}

// Judges the type of a select item from its tokens alone. Where the item is a column it gives just
// the column's name, since its type depends on the table; where nothing can be told it returns the
// hint in its initial state. Enclosing parentheses are taken off first.
SelectItemHint classify(const Tokens& e) {
    if (wrapped(e)) return classify(slice(e, 1, e.size() - 1));
    SelectItemHint h;
    size_t n = e.size();
    if (n == 0) return h;
    if (n == 1) {
        const Token& t = e[0];
        if (t.kind == TokenKind::Number) return typed(numberType(0, 0));
        if (t.kind == TokenKind::String) {
            OracleType c;
            c.code = CHAR_TYPE;
            // A literal is a CHAR of its own length in bytes, so 'abc' has length 3; the length is
            // at least 1.
            c.length = std::max<int>(1, static_cast<int>(t.text.size()));
            return typed(c);
        }
        // Also covers the empty literal, which Passes has turned into NULL.
        if (t.isWord("NULL")) return typed(varchar2Type(0));
        if (isName(t)) {
            h.kind = SelectItemHint::ColumnRef;
            h.column = t.text;
            return h;
        }
        return h;
    }
    if (n == 2 && (e[0].isSymbol("-") || e[0].isSymbol("+")) && e[1].kind == TokenKind::Number)
        return typed(numberType(0, 0));
    // T.C has three tokens and S.T.C five. The qualifier kept is the table or alias; a schema
    // before it is left out.
    if ((n == 3 || n == 5) && isName(e[n - 1]) && e[n - 2].isSymbol(".") && isName(e[n - 3]) &&
        (n == 3 || (e[1].isSymbol(".") && isName(e[0])))) {
        h.kind = SelectItemHint::ColumnRef;
        h.qualifier = e[n - 3].text;
        h.column = e[n - 1].text;
        return h;
    }
    if (e[0].kind == TokenKind::Word && e[1].isSymbol("(")) {
        // An analytic call F(...) OVER (...) has the type of F(...).
        size_t close = matching(e, 1);
        // Just the part up to the call's closing parenthesis is judged; the window after OVER does
        // not change the type.
        if (close != npos && close + 1 < n && e[close + 1].isWord("OVER")) return classify(slice(e, 0, close + 1));
    }
    // The call must span the whole expression: in `LENGTH(A) + 1` the parenthesis closes before
    // the end, and the operators below decide.
    if (e[0].kind == TokenKind::Word && e[1].isSymbol("(") && matching(e, 1) == n - 1) {
        const std::string& f = e[0].text;
        std::vector<Tokens> args = splitCommas(e, 2, n - 1);
        if (kNumberFunctions.count(f)) return typed(numberType(0, 0));
        if (kDateFunctions.count(f)) return typed(dateType());
        if (kTextFunctions.count(f)) return typed(varchar2Type(kExpressionTextSize));
        if (kFirstArgFunctions.count(f) && !args.empty()) return classify(args[0]);
        // DECODE(X, 1, 'one', ...) has the type of its first result, which is the third argument.
        if (f == "DECODE" && args.size() >= 3) return classify(args[2]);
        if (f == "HEXTORAW") {
            OracleType r;
            r.code = RAW_TYPE;
            r.length = kExpressionTextSize;
            return typed(r);
        }
        if (f == "OCI7_USER") return typed(varchar2Type(30));
        if (f == "OCI7_ROWID_TEXT") return typed(rowidType());
        return h;
    }
    int depth = 0;
    bool arithmetic = false;
    // Looks at the operators at depth 0. A || settles the type at once, while arithmetic is only
    // remembered, because a || may still follow: `A + 1 || B` is text.
    for (const Token& t : e) {
        if (t.isSymbol("(")) ++depth;
        else if (t.isSymbol(")")) --depth;
        else if (depth == 0 && t.isSymbol("||")) return typed(varchar2Type(kExpressionTextSize));
        else if (depth == 0 && (t.isSymbol("+") || t.isSymbol("-") || t.isSymbol("*") || t.isSymbol("/")))
            arithmetic = true;
        else if (depth == 0 && t.isWord("CASE")) return h;
    }
    if (arithmetic) return typed(numberType(0, 0));
    return h;
}

// Accepts C, T.C and S.T.C. Such an item needs no made-up name, as its name is its last part.
bool isSimpleColumnRef(const Tokens& e) {
    size_t n = e.size();
    if (n == 1) return isName(e[0]);
    if (n == 3) return isName(e[0]) && e[1].isSymbol(".") && isName(e[2]);
    if (n == 5) return isName(e[0]) && e[1].isSymbol(".") && isName(e[2]) && e[3].isSymbol(".") && isName(e[4]);
    return false;
}

// The name the server gives an expression item: its text as written, upper case outside
// literals and quoted names, blanks removed.
std::string itemName(const Tokens& e, const std::string& source) {
    // Finds the stretch of source the item covers, from its tokens' positions. Tokens made without
    // a position are passed over. For `sal * 12` the name is SAL*12.
    size_t begin = npos;
    size_t end = 0;
    for (const Token& t : e) {
        if (t.length == 0) continue;
        begin = std::min(begin, t.offset);
        end = std::max(end, t.offset + t.length);
    }
    // With no positions, or a span beyond the text, nothing can be cut out and a fixed name is
    // used.
    if (begin == npos || end > source.size()) return "EXPR";
    std::string name;
    char quote = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = source[i];
        // Inside quotes blanks and case are kept: `'ab c' || x` gives 'ab c'||X. The double quotes
        // around names are left out.
        if (quote) {
            if (c == quote) quote = 0;
            if (c != '"') name += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            if (c == '\'') name += c;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.empty() ? "EXPR" : name;
}

const std::set<std::string> kAggregateFunctions = {"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV", "VARIANCE"};

// Finds an aggregate call such as COUNT(*) among the items. Its result row is made from many rows,
// so rewriteBlock adds no row number then.
bool hasAggregate(const Tokens& items) {
    int depth = 0;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i].isSymbol("(")) ++depth;
        else if (items[i].isSymbol(")")) --depth;
        else if (depth == 0 && items[i].kind == TokenKind::Word && kAggregateFunctions.count(items[i].text) &&
                 items[i + 1].isSymbol("("))
            return true;
    }
    return false;
}

// Rewrites one SELECT block: its synonyms, outer joins and item names. For nested queries and the
// later blocks of a compound `hintsOut` is null, and then neither item names nor the row number
// are added.
struct BlockRewriter {
    const std::string& source;
    Translation* hintsOut;  // set for the first block of a query
    bool alone = false;     // the query is this block alone (no UNION, INTERSECT or EXCEPT)
    const SynonymMap* synonyms = nullptr;

    // Records a hint for each select item, in order, and gives unnamed expressions the name the
    // server would give them, as AS "name", so that the column's name does not depend on SQLite.
    // Columns and stars are left as written.
    Failure rewriteItems(Tokens& items) {
        std::vector<Tokens> parts = splitCommas(items, 0, items.size());
        Tokens out;
        for (size_t k = 0; k < parts.size(); ++k) {
            Tokens& p = parts[k];
            size_t n = p.size();
            if (n == 0) return {936, "empty select item"};
            SelectItemHint hint;
            // A star is the item * or ends in a point and *, as T.* does; it stands for several
            // columns and can have no alias.
            bool star = p.back().isSymbol("*") && (n == 1 || p[n - 2].isSymbol("."));
            bool hasAlias = false;
            size_t exprEnd = n;
            static const std::set<std::string> kNotAlias = {"END", "NULL", "TRUE", "FALSE"};
            // A trailing name may be an alias. Not one is the last part of T.C, nor a word that
            // itself ends an expression, such as the END of a CASE.
            if (!star && n >= 2 && isName(p[n - 1]) && !p[n - 2].isSymbol(".") &&
                !(p[n - 1].kind == TokenKind::Word && kNotAlias.count(p[n - 1].text))) {
                const Token& before = p[n - 2];
                if (before.isWord("AS")) {
                    hasAlias = true;
                    exprEnd = n - 2;
                } else if (isName(before) || before.isSymbol(")") || before.kind == TokenKind::String ||
                           before.kind == TokenKind::Number) {
                    hasAlias = true;
                    exprEnd = n - 1;
                }
            }
            Tokens expr = slice(p, 0, exprEnd);
            if (star) hint.kind = SelectItemHint::Star;
            else hint = classify(expr);
            if (hasAlias) hint.name = p[n - 1].text;
            else if (!star && isSimpleColumnRef(expr)) hint.name = expr.back().text;
            // The alias goes into the statement and the same text into the hint, so both carry one
            // name.
            if (!star && !hasAlias && !isSimpleColumnRef(expr)) {
                hint.name = itemName(expr, source);
                p.push_back(word("AS"));
                p.push_back(makeToken(TokenKind::QuotedName, hint.name));
            }
            if (hintsOut) hintsOut->items.push_back(hint);
            if (k) out.push_back(symbol(","));
            out.insert(out.end(), p.begin(), p.end());
        }
        items.swap(out);
        return {};
    }

    // Takes the block apart into items, FROM and WHERE, changes these, and puts it together again
    // with the other clauses copied. Tokens that do not start with SELECT, such as the head of an
    // INSERT, pass unchanged.
    Failure rewriteBlock(Tokens& b) {
        if (b.empty() || !b[0].isWord("SELECT")) return {};
        size_t itemsBegin = 1;
        bool distinct = false;
        // Steps over the word, and remembers only DISTINCT, since ALL changes nothing.
        if (itemsBegin < b.size() && (b[itemsBegin].isWord("DISTINCT") || b[itemsBegin].isWord("ALL")))
            distinct = b[itemsBegin++].isWord("DISTINCT");
        // UNIQUE is Oracle's other word for DISTINCT, and SQLite knows just the latter.
        if (itemsBegin < b.size() && b[itemsBegin].isWord("UNIQUE")) b[itemsBegin].text = "DISTINCT", ++itemsBegin, distinct = true;
        // Depth-0 clause positions.
        std::vector<size_t> clauses;
        int depth = 0;
        for (size_t i = itemsBegin; i < b.size(); ++i) {
            if (b[i].isSymbol("(")) ++depth;
            else if (b[i].isSymbol(")")) --depth;
            else if (depth == 0 && isClauseWord(b[i])) clauses.push_back(i);
        }
        // The positions were collected in ascending order, so the first one beyond `at` is where
        // that clause ends; the last clause ends with the block.
        auto clauseEnd = [&](size_t at) {
            for (size_t c : clauses)
                if (c > at) return c;
            return b.size();
        };
        size_t fromAt = npos;
        size_t whereAt = npos;
        for (size_t c : clauses)
            if (b[c].isWord("FROM") && fromAt == npos) fromAt = c;
        for (size_t c : clauses) {
            if (!b[c].isWord("WHERE") || whereAt != npos) continue;
            // Clauses out of order are left for SQLite to refuse.
            if (fromAt != npos && c < fromAt) return {};
            whereAt = c;
        }
        // Without a FROM the items reach to the first clause there is, or to the end of the block.
        size_t itemsEnd = fromAt != npos ? fromAt : (clauses.empty() ? b.size() : clauses.front());
        Tokens items = slice(b, itemsBegin, itemsEnd);
        Tokens from;
        size_t fromEnd = fromAt;
        if (fromAt != npos) {
            fromEnd = clauseEnd(fromAt);
            from = slice(b, fromAt + 1, fromEnd);
            // Done before the tables are recorded and the outer joins rewritten, so both see the
            // real table, under the alias the conditions use.
            substituteSynonyms(from, synonyms);
            // The tables are recorded while the list is still separated by commas; after the
            // outer-join rewrite it could no longer be split this way.
            if (hintsOut) {
                for (const Tokens& part : splitCommas(from, 0, from.size()))
                    hintsOut->fromTables.push_back(parseFromItem(part).table);
            }
        }
        Tokens where;
        size_t whereEnd = whereAt;
        bool whereEmpty = false;
        if (whereAt != npos) {
            whereEnd = clauseEnd(whereAt);
            where = slice(b, whereAt + 1, whereEnd);
            if (containsMark(where)) {
                // The marks would be turned into joins of listed tables, so a list is needed.
                if (fromAt == npos) return {923, "no FROM list for an outer join"};
                if (Failure f = rewriteOuterJoins(from, where, whereEmpty)) return f;
            }
        }
        if (hintsOut) {
            if (Failure f = rewriteItems(items)) return f;
            // A query of one table's rows gets their numbers, for the row identity of each fetch.
            bool grouped = false;
            for (size_t c : clauses)
                grouped = grouped || b[c].isWord("GROUP") || b[c].isWord("HAVING") || b[c].isWord("CONNECT") ||
                          b[c].isWord("START");
            // A row number has a meaning just when a result row is one row of one table: a single
            // FROM entry with a plain name, no DISTINCT, grouping, CONNECT BY or aggregate, and no
            // compound query around it.
            if (alone && !distinct && !grouped && hintsOut->fromTables.size() == 1 &&
                !hintsOut->fromTables[0].name.empty() && !hasAggregate(items)) {
                items.push_back(symbol(","));
                items.push_back(word("rowid"));
                items.push_back(word("AS"));
                items.push_back(makeToken(TokenKind::QuotedName, "OCI7$ROWID"));
                // Tells the reader of the result that the last column was not asked for.
                hintsOut->hiddenRowid = true;
            }
        }
        // Puts the block together again. `pos` is the first token of the old block that has not
        // been copied or replaced yet.
        Tokens out = slice(b, 0, itemsBegin);
        out.insert(out.end(), items.begin(), items.end());
        size_t pos = itemsEnd;
        if (fromAt != npos) {
            // With a FROM clause itemsEnd equals fromAt, so this copies the word FROM itself.
            out.insert(out.end(), b.begin() + static_cast<long>(itemsEnd), b.begin() + static_cast<long>(fromAt) + 1);
            out.insert(out.end(), from.begin(), from.end());
            pos = fromEnd;
        }
        if (whereAt != npos) {
            out.insert(out.end(), b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(whereAt));
            // A WHERE whose conditions went to ON must vanish with its keyword, or SQLite would
            // find a clause without a condition.
            if (!whereEmpty) {
                out.push_back(b[whereAt]);
                out.insert(out.end(), where.begin(), where.end());
            }
            pos = whereEnd;
        }
        // What follows, such as GROUP BY and ORDER BY, is copied unchanged.
        out.insert(out.end(), b.begin() + static_cast<long>(pos), b.end());
        b.swap(out);
        return {};
    }
};

// MINUS is not listed, because Passes has replaced it by EXCEPT before this is asked.
bool isCompoundWord(const Token& t) { return t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("EXCEPT"); }

// Rewrites every SELECT in `q`: nested ones first, then the blocks of the compound at depth 0.
// `hints` receives the first block's item hints.
// `rowNumbers`: a query of one table's rows gets the hidden row number column.
Failure rewriteQueries(Tokens& q, const std::string& source, Translation* hints, bool rowNumbers = false,
                       const SynonymMap* synonyms = nullptr) {
    // Nested sub-queries.
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        // A sub-query is cut out, rewritten by a recursive call without hints, and put back
        // between its parentheses, so the innermost queries are done first.
        if (q[i].isSymbol("(") && q[i + 1].isWord("SELECT")) {
            size_t close = matching(q, i);
            if (close == npos) return {907, "missing ')'"};
            Tokens inner = slice(q, i + 1, close);
            if (Failure f = rewriteQueries(inner, source, nullptr, false, synonyms)) return f;
            q.erase(q.begin() + static_cast<long>(i) + 1, q.begin() + static_cast<long>(close));
            q.insert(q.begin() + static_cast<long>(i) + 1, inner.begin(), inner.end());
            // The rewritten query may have another length; after this step and the loop's own one,
            // `i` stands on the closing parenthesis.
            i += inner.size();
        }
    }
    // Blocks of the compound at depth 0.
    Tokens out;
    int depth = 0;
    size_t start = 0;
    bool first = true;
    bool alone = true;
    // Must be known before the first block is rewritten, since that block decides whether to add
    // the row number; a compound with an extra column in one block would not fit together.
    for (const Token& tok : q) {
        if (tok.isSymbol("(")) ++depth;
        else if (tok.isSymbol(")")) --depth;
        else if (depth == 0 && isCompoundWord(tok)) alone = false;
    }
    depth = 0;
    // Rewrites the block [start, end) and adds it to the output. Just the first block receives
    // `hints`, as a compound query takes its column names from there.
    auto flush = [&](size_t end) -> Failure {
        Tokens block = slice(q, start, end);
        BlockRewriter rewriter{source, first ? hints : nullptr, alone && rowNumbers, synonyms};
        if (Failure f = rewriter.rewriteBlock(block)) return f;
        out.insert(out.end(), block.begin(), block.end());
        first = false;
        return {};
    };
    for (size_t i = 0; i < q.size(); ++i) {
        if (q[i].isSymbol("(")) ++depth;
        else if (q[i].isSymbol(")")) --depth;
        else if (depth == 0 && isCompoundWord(q[i])) {
            if (Failure f = flush(i)) return f;
            out.push_back(q[i]);
            // The ALL of UNION ALL goes with the operator, so that the next block begins with its
            // SELECT.
            if (i + 1 < q.size() && q[i + 1].isWord("ALL")) out.push_back(q[++i]);
            start = i + 1;
        }
    }
    // Nothing follows the last block to end it; a query without compound words is rewritten here
    // as a whole.
    if (Failure f = flush(q.size())) return f;
    q.swap(out);
    return {};
}

// ---- DDL -----------------------------------------------------------------------------------

struct Target {
    std::string schema;  // "main" or a user
    std::string name;
    // The name in SQLite's form, \"schema\".\"name\", with main left unquoted.
    std::string sql() const { return (schema == "main" ? std::string("main") : quoteName(schema)) + "." + quoteName(name); }
};

// Reads [owner.]name at t[pos] and moves `pos` past it, by 3 tokens or by 1. A name without an
// owner belongs to main, the current user's schema.
Failure readTarget(const Tokens& t, size_t& pos, const TranslationContext& c, Target& out) {
    if (pos >= t.size() || !isName(t[pos])) return {903, "object name expected"};
    if (pos + 2 < t.size() && t[pos + 1].isSymbol(".") && isName(t[pos + 2])) {
        const std::string& owner = t[pos].text;
        // The current user's name becomes main; another owner must be a schema that the context
        // knows, otherwise the statement fails as lacking privileges.
        if (owner == c.currentUser) out.schema = "main";
        else if (c.isSchema && c.isSchema(owner)) out.schema = owner;
        else return {OCI7_INSUFFICIENT_PRIVILEGES, "no schema " + owner + " to write to"};
        out.name = t[pos + 2].text;
        pos += 3;
    } else {
        out.schema = "main";
        out.name = t[pos].text;
        ++pos;
    }
    return {};
}

// Exact numbers are rounded to their scale and checked against their precision whatever brings
// them, failing the statement with ORA-01438 otherwise. An INSERT writes each value as what the
// column keeps of it (storeNumbersAtEntry); after a row is updated, or filled with a column's
// default, a trigger writes it back so.
std::string storedNumber(const OracleType& type, const std::string& value) {
    // For a value V with precision 7 and scale 2 this gives OCI7_STORE_NUMBER(V, 7, 2).
    return "OCI7_STORE_NUMBER(" + value + ", " + std::to_string(type.precision) + ", " + std::to_string(type.scale) + ")";
}

// The triggers of an exact number column: after an insert ("$I", for a column with a default,
// which no INSERT writes) and after an update ("$U").
const char* const kNumberTriggerSuffixes[] = {"$I", "$U"};

// Creating and dropping both take the name from here, so they agree: column C of table T has
// OCI7$NUM$T$C$U for updates.
Target numberTrigger(const Target& table, const std::string& column, const char* suffix) {
    return Target{table.schema, "OCI7$NUM$" + table.name + "$" + column + suffix};
}

// Gives no trigger for a column that is not an exact number. Otherwise there is an update trigger,
// and an insert trigger too if the column has a default.
std::vector<std::string> numberTriggers(const Target& table, const ColumnDefinition& def) {
    std::vector<std::string> sql;
    if (!def.type.exactNumber()) return sql;
    const std::string column = quoteName(def.name);
    // The trigger acts just when the column would keep something else than what was written, so a
    // value it has put right does not call for another change. COLLATE BINARY compares the texts
    // exactly instead of by the column's own collation.
    std::string when = "NEW." + column + " IS NOT " + storedNumber(def.type, "NEW." + column) + " COLLATE BINARY";
    if (def.type.keptAsInteger()) {
        // An integer within the precision is kept as it is: only other values need the function.
        const std::string limit(static_cast<size_t>(def.type.precision), '9');
        when = "NEW." + column + " IS NOT NULL AND (typeof(NEW." + column + ") <> 'integer' OR NEW." + column +
               " NOT BETWEEN -" + limit + " AND " + limit + ")";
    }
    const std::string body = " ON " + quoteName(table.name) + " FOR EACH ROW WHEN " + when + " BEGIN UPDATE " +
                             quoteName(table.name) + " SET " + column + " = " + storedNumber(def.type, column) +
                             " WHERE rowid = NEW.rowid; END";
    const std::string events[] = {"INSERT", "UPDATE OF " + column};
    // Index 0 is the insert trigger. Without a default it is skipped, because storeNumbersAtEntry
    // has already dealt with the values an INSERT brings.
    for (size_t i = def.hasDefault ? 0 : 1; i < 2; ++i)
        sql.push_back("CREATE TRIGGER " + numberTrigger(table, def.name, kNumberTriggerSuffixes[i]).sql() + " AFTER " +
                      events[i] + body);
    return sql;
}

// The words that can follow a column's type or default; columnDefinition uses them to find where a
// DEFAULT expression ends.
bool isColumnConstraintWord(const Token& t) {
    return t.isWord("CONSTRAINT") || t.isWord("NOT") || t.isWord("NULL") || t.isWord("PRIMARY") ||
           t.isWord("UNIQUE") || t.isWord("CHECK") || t.isWord("REFERENCES");
}

// The columns an INSERT writes, from `pos` (just after the table's name): those of its column
// list, else all of the table's; `pos` moves past the list. Null for a name the table does not
// record (SQLite reports it). False when the list cannot be read.
bool insertTargets(const Tokens& t, size_t& pos, const std::vector<ColumnDefinition>& columns,
                   std::vector<const ColumnDefinition*>& out) {
    // The entries of `out` are in the order of the values and point into `columns`, which must
    // therefore outlive them.
    out.clear();
    // A parenthesis followed by SELECT opens the query of the INSERT and not a column list.
    if (pos < t.size() && t[pos].isSymbol("(") && !(pos + 1 < t.size() && t[pos + 1].isWord("SELECT"))) {
        size_t close = matching(t, pos);
        if (close == npos) return false;
        for (const Tokens& n : splitCommas(t, pos + 1, close)) {
            if (n.size() != 1 || !isName(n[0])) return false;
            // Stays null when no recorded column has this name; the entry is still added, so that
            // targets and values keep the same positions.
            const ColumnDefinition* def = nullptr;
            for (const ColumnDefinition& c : columns)
                if (c.name == n[0].text) def = &c;
            out.push_back(def);
        }
        pos = close + 1;
        return true;
    }
    for (const ColumnDefinition& c : columns) out.push_back(&c);
    return true;
}

// `value` written as what an exact number column of `type` keeps of it.
Tokens storedNumberTokens(const Tokens& value, const OracleType& type) {
    // The token form of storedNumber, for values that stand in a statement still to be rendered.
    Tokens out{word("OCI7_STORE_NUMBER"), symbol("(")};
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(symbol(","));
    out.push_back(makeToken(TokenKind::Number, std::to_string(type.precision)));
    out.push_back(symbol(","));
    out.push_back(makeToken(TokenKind::Number, std::to_string(type.scale)));
    out.push_back(symbol(")"));
    return out;
}

// The rows of an INSERT ... SELECT, named 1 to n so that each can be written as its column keeps it.
const char kInsertedRows[] = "OCI7$ROWS";

// Writes each value an INSERT brings for an exact number column (t[pos] just after the table's
// name) as what the column keeps of it: VALUES (...) in place; the rows of a query through
// WITH "OCI7$ROWS" ("1", ...) AS (query) INSERT ... SELECT ... FROM "OCI7$ROWS". As no trigger
// would round what another form brings, a table with such columns takes no other form (nor does
// the server); a statement whose values do not match its columns is left to SQLite to refuse.
Failure storeNumbersAtEntry(Tokens& t, size_t pos, const std::vector<ColumnDefinition>& columns) {
    std::vector<const ColumnDefinition*> targets;
    auto exact = [](const ColumnDefinition* c) { return c && c->type.exactNumber(); };
    // Nothing is changed for a table without exact number columns, nor when no columns are
    // recorded for it.
    if (std::none_of(columns.begin(), columns.end(), [&](const ColumnDefinition& c) { return exact(&c); })) return {};
    if (!insertTargets(t, pos, columns, targets)) return {OCI7_INVALID_COLUMN, "column list expected"};
    // The table has such a column, but this INSERT does not write it.
    if (std::none_of(targets.begin(), targets.end(), exact)) return {};
    // `pos` now stands after the column list. With precision 5 and scale 2, VALUES (1.239) becomes
    // VALUES (OCI7_STORE_NUMBER(1.239, 5, 2)).
    if (pos + 1 < t.size() && t[pos].isWord("VALUES") && t[pos + 1].isSymbol("(")) {
        size_t close = matching(t, pos + 1);
        if (close == npos) return {907, "missing ')'"};
        if (close + 1 != t.size()) return {OCI7_NOT_PROPERLY_ENDED, "unexpected text after the values"};
        std::vector<Tokens> values = splitCommas(t, pos + 2, close);
        // Left as it is: values and columns cannot be paired, and SQLite reports the mismatch.
        if (values.size() != targets.size()) return {};
        Tokens written;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) written.push_back(symbol(","));
            Tokens v = exact(targets[i]) ? storedNumberTokens(values[i], targets[i]->type) : values[i];
            written.insert(written.end(), v.begin(), v.end());
        }
        // Replaces what is between the parentheses; the parentheses themselves stay.
        t.erase(t.begin() + static_cast<long>(pos + 2), t.begin() + static_cast<long>(close));
        t.insert(t.begin() + static_cast<long>(pos + 2), written.begin(), written.end());
        return {};
    }
    // The query may stand bare or in parentheses; the three positions mark its first token, its
    // end, and where the text after it goes on.
    size_t queryBegin = pos;
    size_t queryEnd = t.size();
    size_t after = t.size();
    if (pos + 1 < t.size() && t[pos].isSymbol("(") && t[pos + 1].isWord("SELECT")) {
        size_t close = matching(t, pos);
        if (close == npos) return {907, "missing ')'"};
        queryBegin = pos + 1;
        queryEnd = close;
        after = close + 1;
    } else if (pos >= t.size() || !t[pos].isWord("SELECT")) {
        return {926, "VALUES or a query expected"};
    }
    // For two columns, the second exact with precision 5 and scale 2, this builds WITH
    // "OCI7$ROWS"("1", "2") AS (query) INSERT INTO T SELECT "1", OCI7_STORE_NUMBER("2", 5, 2) FROM
    // "OCI7$ROWS".
    Tokens out{word("WITH"), makeToken(TokenKind::QuotedName, kInsertedRows), symbol("(")};
    Tokens items{word("SELECT")};
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i) out.push_back(symbol(","));
        if (i) items.push_back(symbol(","));
        // Columns are named by position, from 1, so the names of the query's own items do not
        // matter and may repeat.
        Tokens name{makeToken(TokenKind::QuotedName, std::to_string(i + 1))};
        out.push_back(name[0]);
        Tokens v = exact(targets[i]) ? storedNumberTokens(name, targets[i]->type) : name;
        items.insert(items.end(), v.begin(), v.end());
    }
    out.push_back(symbol(")"));
    out.push_back(word("AS"));
    out.push_back(symbol("("));
    out.insert(out.end(), t.begin() + static_cast<long>(queryBegin), t.begin() + static_cast<long>(queryEnd));
    out.push_back(symbol(")"));
    // The head of the INSERT with its column list, up to `pos`, goes behind the WITH clause.
    out.insert(out.end(), t.begin(), t.begin() + static_cast<long>(pos));
    out.insert(out.end(), items.begin(), items.end());
    out.push_back(word("FROM"));
    out.push_back(makeToken(TokenKind::QuotedName, kInsertedRows));
    out.insert(out.end(), t.begin() + static_cast<long>(after), t.end());
    t.swap(out);
    return {};
}

// The table an INSERT, UPDATE or DELETE writes: the name at t[pos], with its owner.
FromTable dmlTable(const Tokens& t, size_t pos, const TranslationContext& context) {
    // Unlike readTarget this refuses no owner. A schema left empty means that none was written,
    // from which callers know that the name took 1 token and not 3.
    FromTable table;
    if (pos >= t.size() || !isName(t[pos])) return table;
    if (pos + 2 < t.size() && t[pos + 1].isSymbol(".") && isName(t[pos + 2])) {
        const std::string& owner = t[pos].text;
        table.schema = owner == context.currentUser ? "main" : owner == "SYS" ? "temp" : owner;
        table.name = t[pos + 2].text;
    } else {
        table.name = t[pos].text;
    }
    return table;
}

// Turns DDL into SQLite statements and definitions in `out`. Each method is given the position
// where its own part begins and must account for the tokens up to the end; `passes` is shared with
// the rest of the statement.
struct DdlTranslator {
    const std::string& source;
    const TranslationContext& context;
    Passes& passes;
    Translation& out;

    // A column definition "NAME type [constraints]" as SQLite DDL; records the type.
    Failure columnDefinition(const Tokens& e, std::string& sql) {
        // Builds the column's SQL in the order SQLite expects: name, storage type, collation, the
        // written constraints, then the server's own checks.
        if (e.empty() || !isName(e[0])) return {OCI7_INVALID_COLUMN, "column name expected"};
        ColumnDefinition def;
        def.name = e[0].text;
        size_t pos = 1;
        if (Failure f = parseOracleType(e, pos, def.type)) return f;
        Tokens rest = slice(e, pos, e.size());
        Tokens rendered;
        for (size_t i = 0; i < rest.size(); ++i) {
            // NOT NULL and PRIMARY KEY both make the recorded type not nullable; the words
            // themselves still go into the SQL.
            if (rest[i].isWord("NOT") && i + 1 < rest.size() && rest[i + 1].isWord("NULL")) def.type.nullable = false;
            if (rest[i].isWord("PRIMARY")) def.type.nullable = false;
            if (rest[i].isWord("DEFAULT")) {
                def.hasDefault = true;
                size_t j = i + 1;
                int depth = 0;
                // The default reaches to the next constraint word outside parentheses: in `DEFAULT
                // 0 NOT NULL` the expression is 0.
                while (j < rest.size() && !(depth == 0 && isColumnConstraintWord(rest[j]))) {
                    if (rest[j].isSymbol("(")) ++depth;
                    else if (rest[j].isSymbol(")")) --depth;
                    ++j;
                }
                Tokens expr = slice(rest, i + 1, j);
                if (expr.empty()) return {936, "DEFAULT without a value"};
                if (Failure f = passes.run(expr)) return f;
                rendered.push_back(rest[i]);
                // SQLite takes a default that is more than a plain literal only in parentheses,
                // and a literal may have them too.
                Tokens w = wrapInParens(expr);
                rendered.insert(rendered.end(), w.begin(), w.end());
                // The loop's own step then lands on the constraint word that ended the expression.
                i = j - 1;
                continue;
            }
            rendered.push_back(rest[i]);
        }
        if (Failure f = passes.run(rendered)) return f;
        sql = quoteName(def.name) + " " + def.type.storageType();
        if (*def.type.collation()) sql += std::string(" COLLATE ") + def.type.collation();
        if (!rendered.empty()) sql += " " + render(rendered);
        // The server's own checks keep stored values true to the declared type.
        const std::string column = quoteName(def.name);
        // The limit counts bytes. SQLite's length() counts characters of a text, so the value is
        // cast to a blob first.
        if (int limit = def.type.byteLimit()) {
            sql += " CONSTRAINT " + quoteName("OCI7$LEN$" + def.name) + " CHECK (length(CAST(" + column +
                   " AS BLOB)) <= " + std::to_string(limit) + ")";
        }
        // A number column without exact storage must not keep text that SQLite could not convert;
        // typeof shows what was really stored.
        if (def.type.code == NUMBER_TYPE && !def.type.exactNumber()) {
            sql += " CONSTRAINT " + quoteName("OCI7$NUM$" + def.name) + " CHECK (typeof(" + column +
                   ") IN ('integer', 'real', 'null'))";
        }
        // NULL passes; another value must be accepted by OCI7_DATE_TEXT.
        if (def.type.code == DATE_TYPE) {
            sql += " CONSTRAINT " + quoteName("OCI7$DATE$" + def.name) + " CHECK (" + column + " IS NULL OR OCI7_DATE_TEXT(" +
                   column + "))";
        }
        // Recorded last, after the definition has been read without a failure; alterTable relies
        // on the newest entry being this column.
        out.addedColumns.push_back(def);
        return {};
    }

    Failure createTable(const Tokens& t, size_t pos) {
        // Produces the CREATE TABLE statement followed by the triggers of its number columns.
        Target target;
        if (Failure f = readTarget(t, pos, context, target)) return f;
        if (pos < t.size() && t[pos].isWord("AS")) return {OCI7_INVALID_SQL, "CREATE TABLE ... AS SELECT is not supported"};
        if (pos >= t.size() || !t[pos].isSymbol("(")) return {906, "missing '(' after the table name"};
        size_t close = matching(t, pos);
        if (close == npos) return {907, "missing ')'"};
        if (close + 1 != t.size()) return {922, "unexpected text after the column list"};
        std::vector<std::string> elements;
        for (const Tokens& e : splitCommas(t, pos + 1, close)) {
            if (e.empty()) return {OCI7_INVALID_COLUMN, "empty column definition"};
            const Token& first = e[0];
            // An element starting with one of these words is a constraint on the table and is
            // passed on after the token pass; the others are column definitions.
            if (first.isWord("CONSTRAINT") || first.isWord("PRIMARY") || first.isWord("UNIQUE") ||
                first.isWord("CHECK") || first.isWord("FOREIGN")) {
                Tokens c = e;
                if (Failure f = passes.run(c)) return f;
                elements.push_back(render(c));
                continue;
            }
            std::string sql;
            if (Failure f = columnDefinition(e, sql)) return f;
            elements.push_back(sql);
        }
        // A list of constraints alone records no column and is refused.
        if (out.addedColumns.empty()) return {OCI7_INVALID_COLUMN, "a table needs a column"};
        std::string sql = "CREATE TABLE " + target.sql() + " (";
        for (size_t i = 0; i < elements.size(); ++i) sql += (i ? ", " : "") + elements[i];
        sql += ")";
        out.statements.push_back(sql);
        // The triggers follow the table in the list, since SQLite can create one only on a table
        // that exists.
        for (const ColumnDefinition& c : out.addedColumns)
            for (std::string& trigger : numberTriggers(target, c)) out.statements.push_back(std::move(trigger));
        out.ddlSchema = target.schema;
        out.ddlTable = target.name;
        out.forgetTypes = true;
        out.ddlObjectType = "TABLE";
        return {};
    }

    Failure createView(const Tokens& t, size_t pos, bool replace) {
        // Translates the view's query as any other and also works out the types of its columns.
        Target target;
        if (Failure f = readTarget(t, pos, context, target)) return f;
        std::string columns;
        std::vector<std::string> names;
        if (pos < t.size() && t[pos].isSymbol("(")) {
            size_t close = matching(t, pos);
            if (close == npos) return {907, "missing ')'"};
            for (const Tokens& c : splitCommas(t, pos + 1, close)) {
                if (c.size() != 1 || !isName(c[0])) return {OCI7_INVALID_COLUMN, "bad view column"};
                columns += (columns.empty() ? "" : ", ") + quoteName(c[0].text);
                // The names are kept apart from the SQL text, because they replace the names of
                // the query's items when the types are recorded below.
                names.push_back(c[0].text);
            }
            columns = " (" + columns + ")";
            pos = close + 1;
        }
        if (pos >= t.size() || !t[pos].isWord("AS")) return {905, "missing AS"};
        size_t end = t.size();
        // SQLite has no WITH CHECK OPTION or WITH READ ONLY, so these three words are left out of
        // the query and of the recorded text.
        if (end >= 3 && t[end - 1].isWord("OPTION") && t[end - 2].isWord("CHECK") && t[end - 3].isWord("WITH")) end -= 3;
        else if (end >= 3 && t[end - 1].isWord("ONLY") && t[end - 2].isWord("READ") && t[end - 3].isWord("WITH")) end -= 3;
        Tokens query = slice(t, pos + 1, end);
        if (query.empty() || !(query[0].isWord("SELECT") || query[0].isSymbol("("))) return {OCI7_INVALID_SQL, "view body is no query"};
        if (Failure f = passes.run(query)) return f;
        // Takes the item hints and tables of the query, so that `out` does not look like a query's
        // translation. Without `rowNumbers` the view gets no hidden column.
        Translation scratch;
        if (Failure f = rewriteQueries(query, source, &scratch)) return f;
        // SQLite has no CREATE OR REPLACE VIEW; dropping the old view first does the same.
        if (replace) out.statements.push_back("DROP VIEW IF EXISTS " + target.sql());
        out.statements.push_back("CREATE VIEW " + target.sql() + columns + " AS " + render(query));
        out.ddlSchema = target.schema;
        out.ddlTable = target.name;
        out.forgetTypes = true;
        out.ddlObjectType = "VIEW";
        // The query as it was written, cut from the source between the word after AS and the last
        // token kept.
        out.ddlText = source.substr(t[pos + 1].offset, t[end - 1].offset + t[end - 1].length - t[pos + 1].offset);
        // Expression columns have no origin SQLite could name, so their types are recorded.
        for (size_t i = 0; i < scratch.items.size(); ++i) {
            const SelectItemHint& h = scratch.items[i];
            std::string name = i < names.size() ? names[i] : h.name;
            // A star has no name and stands for several columns, so no type is recorded for it
            // here.
            if (name.empty()) continue;
            if (h.kind == SelectItemHint::Typed) out.addedColumns.push_back({name, h.type});
            // The type of a plain column must be looked up in the tables of the query, which go
            // along in `fromTables`.
            if (h.kind == SelectItemHint::ColumnRef) out.viewColumnRefs.emplace_back(name, h);
        }
        out.fromTables = scratch.fromTables;
        return {};
    }

    Failure createIndex(const Tokens& t, size_t pos, bool unique) {
        // Reads two names, the index and its table, before the column list.
        Target index;
        if (Failure f = readTarget(t, pos, context, index)) return f;
        if (pos >= t.size() || !t[pos].isWord("ON")) return {969, "missing ON keyword"};
        ++pos;
        Target table;
        if (Failure f = readTarget(t, pos, context, table)) return f;
        if (pos >= t.size() || !t[pos].isSymbol("(")) return {906, "missing '('"};
        size_t close = matching(t, pos);
        if (close == npos) return {907, "missing ')'"};
        Tokens columns = slice(t, pos + 1, close);
        if (Failure f = passes.run(columns)) return f;
        // In SQLite an index lives in the database of its table, and ON takes the table's name
        // without a schema. A table in another schema therefore decides where the index goes.
        std::string schema = table.schema != "main" ? table.schema : index.schema;
        Target placed{schema, index.name};
        out.statements.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + placed.sql() + " ON " +
                                 quoteName(table.name) + " (" + render(columns) + ")");
        out.ddlSchema = placed.schema;
        out.ddlTable = placed.name;
        out.ddlObjectType = "INDEX";
        return {};
    }

    Failure drop(const Tokens& t, size_t pos) {
        // `pos` stands on the word after DROP, which is both checked here and written into the
        // SQL.
        if (pos >= t.size()) return {950, "invalid DROP option"};
        std::string what = t[pos].text;
        ++pos;
        Target target;
        if (Failure f = readTarget(t, pos, context, target)) return f;
        // The words are accepted and left out, as SQLite's DROP TABLE does not know them.
        if (what == "TABLE" && pos + 1 < t.size() && t[pos].isWord("CASCADE") && t[pos + 1].isWord("CONSTRAINTS"))
            pos += 2;
        if (what == "TABLE" || what == "VIEW") out.forgetTypes = true;
        else if (what != "INDEX") return {950, "invalid DROP option"};
        out.ddlSchema = target.schema;
        out.ddlTable = target.name;
        out.ddlObjectType = what;
        out.ddlDrops = true;
        if (pos != t.size()) return {933, "unexpected text after the name"};
        out.statements.push_back("DROP " + what + " " + target.sql());
        return {};
    }

    // [OR REPLACE] [PUBLIC] SYNONYM [owner.]name FOR [owner.]object, or (DROP) [PUBLIC] SYNONYM name.
    Failure synonym(const Tokens& t, size_t pos, bool create) {
        // Fills the definition and sets the action instead of writing SQL; createSynonym and
        // dropSynonym take that definition.
        SynonymDefinition& d = out.synonym;
        if (create && pos + 1 < t.size() && t[pos].isWord("OR") && t[pos + 1].isWord("REPLACE")) {
            d.replace = true;
            pos += 2;
        }
        if (pos < t.size() && t[pos].isWord("PUBLIC")) {
            d.isPublic = true;
            ++pos;
        }
        if (pos >= t.size() || !t[pos].isWord("SYNONYM")) return {OCI7_INVALID_SQL, "SYNONYM expected"};
        ++pos;
        Target name;
        // Tested before the name is read, because readTarget would accept an owner.
        if (d.isPublic && pos + 1 < t.size() && t[pos + 1].isSymbol(".")) return {OCI7_NOT_PROPERLY_ENDED, "a public synonym has no owner"};
        if (Failure f = readTarget(t, pos, context, name)) return f;
        d.schema = name.schema;
        d.name = name.name;
        if (create) {
            if (pos >= t.size() || !t[pos].isWord("FOR")) return {905, "missing FOR"};
            ++pos;
            if (pos >= t.size() || !isName(t[pos])) return {903, "object name expected"};
            // The first name is taken as the object; if a point and another name follow, it turns
            // out to be the owner. Without them the owner stays empty, and createSynonym fills it
            // in.
            d.targetName = t[pos++].text;
            if (pos + 1 < t.size() && t[pos].isSymbol(".") && isName(t[pos + 1])) {
                d.targetOwner = d.targetName;
                d.targetName = t[pos + 1].text;
                pos += 2;
            }
            // An @ after the object would name a database link.
            if (pos < t.size() && t[pos].isSymbol("@")) return {2019, "no remote databases here"};
        }
        if (pos != t.size()) return {OCI7_NOT_PROPERLY_ENDED, "unexpected text after the synonym"};
        out.action = create ? Translation::Action::CreateSynonym : Translation::Action::DropSynonym;
        return {};
    }

    // GRANT / REVOKE of object privileges (t[0] says which).
    Failure privilege(const Tokens& t) {
        // Reads privileges, object and grantees in that order; GRANT and REVOKE differ in the word
        // before the grantees and in their endings.
        bool grant = t[0].isWord("GRANT");
        PrivilegeStatement& p = out.privilege;
        size_t on = npos;
        int depth = 0;
        // The ON must be outside parentheses, where a privilege may list columns. The search ends
        // at the first one.
        for (size_t i = 1; i < t.size() && on == npos; ++i) {
            if (t[i].isSymbol("(")) ++depth;
            else if (t[i].isSymbol(")")) --depth;
            else if (depth == 0 && t[i].isWord("ON")) on = i;
        }
        // System privileges and roles are not kept by this server.
        if (on == npos || on == 1) return {990, "missing or invalid privilege"};
        std::vector<Tokens> items = splitCommas(t, 1, on);
        for (const Tokens& item : items) {
            if (item.empty() || item[0].kind != TokenKind::Word) return {990, "missing or invalid privilege"};
            // ALL, with or without PRIVILEGES, must be the only entry and takes no columns.
            if (item[0].isWord("ALL")) {
                if (items.size() != 1 || item.size() > 2 || (item.size() == 2 && !item[1].isWord("PRIVILEGES")))
                    return {990, "missing or invalid privilege"};
                p.all = true;
                continue;
            }
            PrivilegeStatement::Privilege priv{item[0].text, {}};
            if (item.size() > 1) {
                // `UPDATE (A, B)` has its list at index 1, and the parenthesis must close at the
                // entry's last token.
                if (!item[1].isSymbol("(") || matching(item, 1) != item.size() - 1) return {990, "missing or invalid privilege"};
                for (const Tokens& c : splitCommas(item, 2, item.size() - 1)) {
                    if (c.size() != 1 || !isName(c[0])) return {OCI7_INVALID_COLUMN, "column name expected"};
                    priv.columns.push_back(c[0].text);
                }
            }
            p.privileges.push_back(priv);
        }
        size_t pos = on + 1;
        if (pos >= t.size() || !isName(t[pos])) return {903, "object name expected"};
        p.object = dmlTable(t, pos, context);
        // An empty schema means the object was written as one token; with an owner it took three.
        pos += p.object.schema.empty() ? 1 : 3;
        if (pos >= t.size() || !t[pos].isWord(grant ? "TO" : "FROM")) return {905, grant ? "missing TO" : "missing FROM"};
        // Reads grantees until no comma follows; a comma must be followed by another name.
        for (++pos;;) {
            if (pos >= t.size() || t[pos].kind != TokenKind::Word) return {987, "missing or invalid grantee"};
            p.grantees.push_back(t[pos++].text);
            if (pos < t.size() && t[pos].isSymbol(",")) {
                ++pos;
                continue;
            }
            break;
        }
        if (grant && pos + 2 < t.size() && t[pos].isWord("WITH") && t[pos + 1].isWord("GRANT") && t[pos + 2].isWord("OPTION")) {
            p.grantOption = true;
            pos += 3;
        }
        // The words are accepted after a REVOKE, and nothing is recorded for them.
        if (!grant && pos + 1 < t.size() && t[pos].isWord("CASCADE") && t[pos + 1].isWord("CONSTRAINTS")) pos += 2;
        if (pos != t.size()) return {OCI7_NOT_PROPERLY_ENDED, "unexpected text after the grantees"};
        out.action = grant ? Translation::Action::Grant : Translation::Action::Revoke;
        return {};
    }

    // DROP (col, ...) or DROP COLUMN col: the columns go with their checks and triggers.
    Failure dropColumns(const Tokens& t, size_t pos, const Target& target) {
        // The form with COLUMN takes a single name, the one in parentheses a list; both end up in
        // `names` and are checked alike.
        std::vector<Tokens> names;
        if (pos < t.size() && t[pos].isWord("COLUMN")) {
            names.push_back(slice(t, pos + 1, t.size()));
        } else if (pos < t.size() && t[pos].isSymbol("(")) {
            size_t close = matching(t, pos);
            if (close == npos || close + 1 != t.size()) return {907, "missing ')'"};
            names = splitCommas(t, pos + 1, close);
        } else {
            return {905, "DROP needs COLUMN or a list of columns"};
        }
        for (const Tokens& n : names) {
            if (n.size() != 1 || !isName(n[0])) return {OCI7_INVALID_COLUMN, "column name expected"};
            const std::string& column = n[0].text;
            // The triggers go first, because SQLite refuses to drop a column that a trigger still
            // uses. IF EXISTS is needed as a column may have one of them, both or none.
            for (const char* suffix : kNumberTriggerSuffixes)
                out.statements.push_back("DROP TRIGGER IF EXISTS " + numberTrigger(target, column, suffix).sql());
            out.statements.push_back("ALTER TABLE " + target.sql() + " DROP COLUMN " + quoteName(column));
            out.droppedColumns.push_back(column);
        }
        return {};
    }

    Failure alterTable(const Tokens& t, size_t pos) {
        // ADD and DROP are the two forms read here. The target is recorded before the choice, so
        // both forms have it.
        Target target;
        if (Failure f = readTarget(t, pos, context, target)) return f;
        out.ddlSchema = target.schema;
        out.ddlTable = target.name;
        if (pos < t.size() && t[pos].isWord("DROP")) return dropColumns(t, pos + 1, target);
        if (pos >= t.size() || !t[pos].isWord("ADD")) return {OCI7_INVALID_SQL, "only ALTER TABLE ... ADD and DROP are supported"};
        ++pos;
        std::vector<Tokens> defs;
        if (pos < t.size() && t[pos].isSymbol("(")) {
            size_t close = matching(t, pos);
            if (close == npos || close + 1 != t.size()) return {907, "missing ')'"};
            defs = splitCommas(t, pos + 1, close);
        } else {
            // Without parentheses the rest of the statement is one definition.
            defs.push_back(slice(t, pos, t.size()));
        }
        for (const Tokens& d : defs) {
            std::string sql;
            if (Failure f = columnDefinition(d, sql)) return f;
            out.statements.push_back("ALTER TABLE " + target.sql() + " ADD COLUMN " + sql);
            // The entry that columnDefinition has just added for this column.
            const ColumnDefinition& added = out.addedColumns.back();
            for (std::string& trigger : numberTriggers(target, added)) out.statements.push_back(std::move(trigger));
            // A default fills the rows there are: they keep what the column makes of it.
            bool hasDefault = std::any_of(d.begin(), d.end(), [](const Token& x) { return x.isWord("DEFAULT"); });
            if (hasDefault && added.type.exactNumber()) {
                const std::string column = quoteName(added.name);
                // With scale 2 and a default of 1.239 the rows already there would hold 1.239, as
                // ADD COLUMN fires no trigger. The UPDATE writes the kept value, and its WHERE
                // leaves out rows that need no change.
                out.statements.push_back("UPDATE " + target.sql() + " SET " + column + " = " +
                                         storedNumber(added.type, column) + " WHERE " + column + " IS NOT " +
                                         storedNumber(added.type, column) + " COLLATE BINARY");
            }
        }
        out.ddlSchema = target.schema;
        out.ddlTable = target.name;
        return {};
    }
};

// Takes "FOR UPDATE [OF col, ...] [NOWAIT]" off the end of a query.
Failure stripForUpdate(Tokens& t, Translation& out) {
    // SQLite has no FOR UPDATE, so the clause is cut off the tokens and kept as flags and a column
    // list for the caller.
    int depth = 0;
    const size_t n = t.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        if (depth != 0 || !t[i].isWord("FOR") || !t[i + 1].isWord("UPDATE")) continue;
        size_t pos = i + 2;
        if (pos < n && t[pos].isWord("OF")) {
            ++pos;
            while (true) {
                // Reads [table.]column, and goes on as long as a comma follows. The first name is
                // the column unless a point shows it to be the qualifier.
                if (pos >= n || !isName(t[pos])) return {OCI7_INVALID_COLUMN, "column expected after OF"};
                std::string qualifier;
                std::string column = t[pos++].text;
                if (pos + 1 < n && t[pos].isSymbol(".") && isName(t[pos + 1])) {
                    qualifier = column;
                    column = t[pos + 1].text;
                    pos += 2;
                }
                out.forUpdateColumns.emplace_back(qualifier, column);
                if (pos < n && t[pos].isSymbol(",")) {
                    ++pos;
                    continue;
                }
                break;
            }
        }
        if (pos < n && t[pos].isWord("NOWAIT")) {
            out.nowait = true;
            ++pos;
        }
        // The clause must be the last one; an ORDER BY after it is refused here.
        if (pos != n) return {OCI7_NOT_PROPERLY_ENDED, "unexpected text after FOR UPDATE"};
        out.forUpdate = true;
        t.erase(t.begin() + static_cast<long>(i), t.end());
        return {};
    }
    // A query without the clause is left as it is, which is no failure.
    return {};
}

Failure translateBlock(const std::string& source, const Tokens& t, Translation& out) {
    // Divides BEGIN ... END into its statements, which are kept as source text and not translated
    // here.
    if (t[0].isWord("DECLARE")) return {OCI7_PLSQL_ERROR, "declarations in blocks are not supported"};
    size_t end = t.size();
    if (end > 0 && t[end - 1].isSymbol(";")) --end;
    if (end < 2 || !t[end - 1].isWord("END")) return {OCI7_PLSQL_ERROR, "block without END"};
    // `end` is now the index of END itself, which bounds the statements.
    --end;
    // Lists each placeholder once, in the order of first appearance, so a name used twice is one
    // entry.
    for (const Token& tok : t)
        if (tok.kind == TokenKind::Placeholder &&
            std::find(out.placeholders.begin(), out.placeholders.end(), tok.text) == out.placeholders.end())
            out.placeholders.push_back(tok.text);
    size_t start = 1;
    // Runs up to END inclusive, which closes a last statement without a semicolon. For `BEGIN A;
    // B; END;` the statements are tokens 1 and 3; at END `start` equals `i`, and nothing is added.
    for (size_t i = 1; i <= end; ++i) {
        if (i == end || t[i].isSymbol(";")) {
            if (i > start) {
                // The statement NULL does nothing and is left out.
                if (!(i == start + 1 && t[start].isWord("NULL"))) {
                    BlockStatement statement;
                    statement.isCall = parseCall(slice(t, start, i), source, statement.call);
                    // Cuts the statement from the source, without its semicolon, from the start of
                    // its first token to the end of its last, so case and spacing stay as written.
                    size_t from = t[start].offset;
                    size_t to = t[i - 1].offset + t[i - 1].length;
                    statement.sql = source.substr(from, to - from);
                    out.block.push_back(statement);
                }
            } else if (i != end) {
                return {OCI7_PLSQL_ERROR, "empty statement in block"};
            }
            start = i + 1;
        }
    }
    return {};
}

}  // namespace

// Ordinals start at 1, as Passes counts up before it asks for the name.
std::string literalParameter(int ordinal) { return kLiteralParameterPrefix + std::to_string(ordinal); }

// An empty string is not bound, because it must become NULL in the text. Nor is a number with more
// digits than a double holds, which keepLiteralExact writes as text.
bool boundLiteral(const Token& t) {
    if (t.kind == TokenKind::String) return !t.text.empty();
    return t.kind == TokenKind::Number && decimaltext::heldByDouble(t.text.data(), t.text.size());
}

// Decides by the first few words alone, so the rest of the statement may still be wrong. The
// helper `w` answers false beyond the end, so short statements need no length tests. 0 means a
// statement this server does not know.
int functionCodeOf(const std::vector<Token>& t) {
    auto w = [&](size_t i, const char* s) { return i < t.size() && t[i].isWord(s); };
    if (t.empty()) return 0;
    // An opening parenthesis can only begin a query here, such as `(SELECT ...) UNION ...`.
    if (w(0, "SELECT") || w(0, "WITH") || t[0].isSymbol("(")) return OCI7_FT_SELECT;
    if (w(0, "INSERT")) return OCI7_FT_INSERT;
    if (w(0, "UPDATE")) return OCI7_FT_UPDATE;
    if (w(0, "DELETE")) return OCI7_FT_DELETE;
    if (w(0, "BEGIN") || w(0, "DECLARE")) return OCI7_FT_PLSQL;
    if (w(0, "COMMIT")) return OCI7_FT_COMMIT;
    if (w(0, "ROLLBACK")) return OCI7_FT_ROLLBACK;
    if (w(0, "SAVEPOINT")) return OCI7_FT_SAVEPOINT;
    if (w(0, "LOCK")) return OCI7_FT_LOCK_TABLE;
    if (w(0, "EXPLAIN")) return OCI7_FT_EXPLAIN;
    if (w(0, "GRANT")) return OCI7_FT_GRANT;
    if (w(0, "REVOKE")) return OCI7_FT_REVOKE;
    if (w(0, "TRUNCATE")) return OCI7_FT_TRUNCATE;
    if (w(0, "SET") && w(1, "TRANSACTION")) return OCI7_FT_SET_TRANSACTION;
    if (w(0, "ALTER")) return w(1, "SESSION") ? OCI7_FT_ALTER_SESSION : w(1, "TABLE") ? OCI7_FT_ALTER_TABLE : 0;
    if (w(0, "DROP")) {
        if (w(1, "TABLE")) return OCI7_FT_DROP_TABLE;
        if (w(1, "VIEW")) return OCI7_FT_DROP_VIEW;
        if (w(1, "INDEX")) return OCI7_FT_DROP_INDEX;
        if (w(1, "SYNONYM") || (w(1, "PUBLIC") && w(2, "SYNONYM"))) return OCI7_FT_DROP_SYNONYM;
        if (w(1, "PROCEDURE") || w(1, "FUNCTION")) return OCI7_FT_DROP_PROCEDURE;
        return 0;
    }
    if (w(0, "CREATE")) {
        size_t i = 1;
        // Optional words are stepped over, so that `i` stands on the word naming the kind of
        // object, or on UNIQUE or PUBLIC before it.
        if (w(i, "OR") && w(i + 1, "REPLACE")) i += 2;
        if (w(i, "FORCE") || w(i, "NOFORCE")) ++i;
        if (w(i, "TABLE")) return OCI7_FT_CREATE_TABLE;
        if (w(i, "VIEW")) return OCI7_FT_CREATE_VIEW;
        if (w(i, "INDEX") || (w(i, "UNIQUE") && w(i + 1, "INDEX"))) return OCI7_FT_CREATE_INDEX;
        if (w(i, "SYNONYM") || (w(i, "PUBLIC") && w(i + 1, "SYNONYM"))) return OCI7_FT_CREATE_SYNONYM;
        if (w(i, "PROCEDURE") || w(i, "FUNCTION")) return OCI7_FT_CREATE_PROCEDURE;
        return 0;
    }
    return 0;
}

// `out` is reset first, so nothing of an earlier translation remains in it, whether this one
// succeeds or fails.
Failure translate(const std::string& sql, const TranslationContext& context, Translation& out) {
    out = Translation();
    Tokens t;
    if (Failure f = tokenize(sql, t)) {
        // A procedure is made whatever its body holds: what cannot be read makes it invalid.
        tokenize(sql, t, true);
        // The lenient reading serves to recognize the statement. For other kinds the failure of
        // the strict reading is returned.
        if (functionCodeOf(t) != OCI7_FT_CREATE_PROCEDURE) return f;
    }
    if (t.empty()) return {OCI7_INVALID_SQL, "empty statement"};
    out.functionCode = functionCodeOf(t);
    std::set<std::string> catalogNames;
    // One object for the whole statement, shared with the DDL translator, so the numbering of
    // literals and the catalog names run on through its parts.
    Passes passes{context, catalogNames};
    // The names are collected in a set while the tokens are rewritten, and copied out once the
    // statement has succeeded.
    auto finish = [&]() {
        out.catalogNames.assign(catalogNames.begin(), catalogNames.end());
        return Failure{};
    };
    DdlTranslator ddl{sql, context, passes, out};
    auto w = [&](size_t i, const char* s) { return i < t.size() && t[i].isWord(s); };

    switch (out.functionCode) {
        case OCI7_FT_SELECT: {
            out.kind = StatementKind::Query;
            // First, because the later steps pass on what they do not know, and SQLite would
            // refuse the clause.
            if (Failure f = stripForUpdate(t, out)) return f;
            if (Failure f = passes.run(t)) return f;
            // After the token pass, as it relies on its words; this fills in the item hints, the
            // tables, and the hidden row number where one is possible.
            if (Failure f = rewriteQueries(t, sql, &out, true, &context.synonyms)) return f;
            out.usesRowidObject = passes.usesRowid;
            if (!out.fromTables.empty()) out.rowidTable = out.fromTables[0];
            out.sql = render(t);
            return finish();
        }
        case OCI7_FT_INSERT:
        case OCI7_FT_UPDATE:
        case OCI7_FT_DELETE: {
            out.kind = StatementKind::Dml;
            if (out.functionCode == OCI7_FT_INSERT && !w(1, "INTO")) return {925, "INSERT needs INTO"};
            // Oracle allows DELETE without FROM and SQLite does not. With the word put in, the
            // table is at index 2 for INSERT and DELETE alike.
            if (out.functionCode == OCI7_FT_DELETE && !w(1, "FROM")) t.insert(t.begin() + 1, word("FROM"));
            size_t targetAt = out.functionCode == OCI7_FT_UPDATE ? 1 : 2;
            // Read before the token pass, which replaces the owner's name by main or temp;
            // synonyms are looked up by the table as dmlTable gives it here.
            out.dmlTable = dmlTable(t, targetAt, context);
            if (const FromTable* target = findSynonym(&context.synonyms, out.dmlTable)) {
                // The written name takes one token or, with an owner, three; the whole of it is
                // replaced.
                size_t end = targetAt + (out.dmlTable.schema.empty() ? 1 : 3);
                Tokens replaced = tableReference(*target, out.dmlTable.name);
                t.erase(t.begin() + static_cast<long>(targetAt), t.begin() + static_cast<long>(end));
                t.insert(t.begin() + static_cast<long>(targetAt), replaced.begin(), replaced.end());
                // From here on the translation speaks of the real table, so row identities and
                // column types are those of the synonym's target.
                out.dmlTable = *target;
            }
            if (Failure f = passes.run(t)) return f;
            out.usesRowidObject = passes.usesRowid;
            out.rowidTable = out.dmlTable;
            if (out.functionCode == OCI7_FT_INSERT) {
                int depth = 0;
                for (size_t i = 0; i < t.size(); ++i) {
                    if (t[i].isSymbol("(")) ++depth;
                    else if (t[i].isSymbol(")")) --depth;
                    else if (depth == 0 && t[i].isWord("SELECT")) {
                        Tokens query = slice(t, i, t.size());
                        if (Failure f = rewriteQueries(query, sql, nullptr, false, &context.synonyms)) return f;
                        t.erase(t.begin() + static_cast<long>(i), t.end());
                        t.insert(t.end(), query.begin(), query.end());
                        break;
                    }
                }
            }
            // Reaches the sub-queries in parentheses, as in the WHERE of an UPDATE or among the
            // values of an INSERT.
            if (Failure f = rewriteQueries(t, sql, nullptr, false, &context.synonyms)) return f;
            if (out.functionCode == OCI7_FT_INSERT && context.tableColumns) {
                std::vector<ColumnDefinition> columns;
                context.tableColumns(out.dmlTable, columns, out.columnTypesSource);
                // A qualified name shows by the point after its first token. The alias that a
                // synonym's replacement brings is passed as well, so that the position is just
                // before the column list or the values.
                size_t afterTable = targetAt + (targetAt + 1 < t.size() && t[targetAt + 1].isSymbol(".") ? 3 : 1);
                if (afterTable + 1 < t.size() && t[afterTable].isWord("AS") && isName(t[afterTable + 1])) afterTable += 2;
                // Notes that the SQL was written with recorded types in hand, so it depends on
                // them.
                out.usesColumnTypes = !columns.empty();
                if (Failure f = storeNumbersAtEntry(t, afterTable, columns)) return f;
            }
            out.sql = render(t);
            return finish();
        }
        case OCI7_FT_CREATE_TABLE:
        case OCI7_FT_CREATE_VIEW:
        case OCI7_FT_CREATE_INDEX: {
            out.kind = StatementKind::Ddl;
            size_t pos = 1;
            bool replace = false;
            // Skips OR REPLACE as two words; only the view's translation uses the flag.
            if (w(pos, "OR")) replace = true, pos += 2;
            if (w(pos, "FORCE") || w(pos, "NOFORCE")) ++pos;
            Failure f;
            if (out.functionCode == OCI7_FT_CREATE_TABLE) f = ddl.createTable(t, pos + 1);
            else if (out.functionCode == OCI7_FT_CREATE_VIEW) f = ddl.createView(t, pos + 1, replace);
            else if (w(pos, "UNIQUE")) f = ddl.createIndex(t, pos + 2, true);
            else f = ddl.createIndex(t, pos + 1, false);
            if (f) return f;
            return finish();
        }
        case OCI7_FT_CREATE_PROCEDURE:
            out.kind = StatementKind::Ddl;
            out.action = Translation::Action::CreateProcedure;
            // Works from the source text and not from the tokens, which may come from the lenient
            // reading.
            if (Failure f = parseProcedure(sql, out.procedure)) return f;
            return finish();
        case OCI7_FT_DROP_PROCEDURE: {
            out.kind = StatementKind::Ddl;
            out.action = Translation::Action::DropProcedure;
            out.dropped.isFunction = w(1, "FUNCTION");
            // The name follows DROP and the word PROCEDURE or FUNCTION.
            size_t pos = 2;
            Target target;
            if (Failure f = readTarget(t, pos, context, target)) return f;
            if (pos != t.size()) return {OCI7_NOT_PROPERLY_ENDED, "unexpected text after the name"};
            out.dropped.schema = target.schema;
            out.dropped.name = target.name;
            return finish();
        }
        case OCI7_FT_GRANT:
        case OCI7_FT_REVOKE:
            out.kind = StatementKind::Ddl;
            if (Failure f = ddl.privilege(t)) return f;
            return finish();
        case OCI7_FT_CREATE_SYNONYM:
        case OCI7_FT_DROP_SYNONYM:
            out.kind = StatementKind::Ddl;
            if (Failure f = ddl.synonym(t, 1, out.functionCode == OCI7_FT_CREATE_SYNONYM)) return f;
            return finish();
        case OCI7_FT_DROP_TABLE:
        case OCI7_FT_DROP_VIEW:
        case OCI7_FT_DROP_INDEX:
            out.kind = StatementKind::Ddl;
            if (Failure f = ddl.drop(t, 1)) return f;
            return finish();
        case OCI7_FT_ALTER_TABLE:
            out.kind = StatementKind::Ddl;
            if (Failure f = ddl.alterTable(t, 2)) return f;
            return finish();
        case OCI7_FT_TRUNCATE: {
            out.kind = StatementKind::Ddl;
            if (!w(1, "TABLE")) return {OCI7_INVALID_SQL, "TRUNCATE needs TABLE"};
            size_t pos = 2;
            Target target;
            if (Failure f = readTarget(t, pos, context, target)) return f;
            // SQLite has no TRUNCATE, so the rows are deleted. The statement from
            // markDeletedRowsStatement is put first, while they are still there.
            out.statements.push_back(markDeletedRowsStatement(target.schema, target.name));
            out.statements.push_back("DELETE FROM " + target.sql());
            return finish();
        }
        case OCI7_FT_COMMIT:
            out.kind = StatementKind::Commit;
            return finish();
        // A rollback of the whole transaction leaves `sql` empty; with TO it names the savepoint,
        // where both WORK and SAVEPOINT may be left out.
        case OCI7_FT_ROLLBACK: {
            out.kind = StatementKind::Rollback;
            size_t pos = 1;
            if (w(pos, "WORK")) ++pos;
            if (w(pos, "TO")) {
                ++pos;
                if (w(pos, "SAVEPOINT")) ++pos;
                if (pos >= t.size() || !isName(t[pos])) return {OCI7_INVALID_SQL, "savepoint name expected"};
                out.sql = "ROLLBACK TO " + quoteName(t[pos].text);
            }
            return finish();
        }
        case OCI7_FT_SAVEPOINT:
            out.kind = StatementKind::Savepoint;
            if (t.size() != 2 || !isName(t[1])) return {OCI7_INVALID_SQL, "savepoint name expected"};
            // The name is quoted in the same way as in ROLLBACK TO, so the two meet.
            out.sql = "SAVEPOINT " + quoteName(t[1].text);
            return finish();
        case OCI7_FT_LOCK_TABLE: {
            out.kind = StatementKind::LockTable;
            size_t pos = 2;
            if (!w(1, "TABLE")) return {OCI7_INVALID_SQL, "LOCK needs TABLE"};
            Target target;
            if (Failure f = readTarget(t, pos, context, target)) return f;
            out.lockTable = target.sql();
            // The lock mode between the table and the end is not read; just a last word NOWAIT
            // counts.
            out.nowait = t.back().isWord("NOWAIT");
            return finish();
        }
        // These are accepted, and no SQL is made for them.
        case OCI7_FT_EXPLAIN:
        case OCI7_FT_SET_TRANSACTION:
        case OCI7_FT_ALTER_SESSION:
            out.kind = StatementKind::NoOp;
            return finish();
        case OCI7_FT_PLSQL:
            out.kind = StatementKind::Block;
            return translateBlock(sql, t, out);
        // Reached for function code 0, when functionCodeOf has not recognized the first words.
        default:
            return {OCI7_INVALID_SQL, "statement not supported by this server"};
    }
}

}  // namespace oci7
