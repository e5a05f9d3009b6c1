/*
 * Parses procedure and function definitions into steps of plain SQL, and call statements into a
 * name and its arguments. The code works on token ranges [b, e) and cuts text out of the source by
 * token offsets, so spelling and spacing survive. For a definition, Reader reads the parameters
 * before the body, because body statements look their names up in that list. Once the object's
 * name is known, problems are recorded in the definition instead of returned as errors, and the
 * first one is kept.
 */
#include "plsql.h"

#include <ocidfn.h>

#include <cstdlib>
#include <set>

namespace oci7 {

namespace {

using Tokens = std::vector<Token>;
const size_t npos = static_cast<size_t>(-1);

bool isName(const Token& t) { return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName; }

// Finds the ")" that closes the "(" at index open, or npos if it is not closed before end. open
// must point at the "(" itself, since that token brings the depth to 1. For the tokens of
// "(a(b))", indices 0 to 5, open 0 gives 5 and open 2 gives 4.
size_t matching(const Tokens& t, size_t open, size_t end) {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")") && --depth == 0) return i;
    }
    return npos;
}

// Ranges [begin, end) of t[b, e) between depth-0 `separator` symbols.
std::vector<std::pair<size_t, size_t>> split(const Tokens& t, size_t b, size_t e, const char* separator) {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t start = b;
    for (size_t i = b; i < e; ++i) {
        if (t[i].isSymbol("(")) ++depth;
        else if (t[i].isSymbol(")")) --depth;
        else if (depth == 0 && t[i].isSymbol(separator)) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    // The last range is added even when empty, so there is at least one part: "a;b;" gives three,
    // the last one empty. Callers must deal with empty ranges themselves.
    parts.emplace_back(start, e);
    return parts;
}

// Cuts from the start of the first token to the end of the last, keeping the spaces and comments
// in between. The tokens must come from this same source, or the offsets point at the wrong text.
std::string textOf(const std::string& source, const Tokens& t, size_t b, size_t e) {
    if (b >= e) return std::string();
    size_t from = t[b].offset;
    size_t to = t[e - 1].offset + t[e - 1].length;
    return source.substr(from, to - from);
}

int number(const Token& t) { return std::atoi(t.text.c_str()); }

// A parameter or return type: the type names of PL/SQL, optionally with a size.
bool parseType(const Tokens& t, size_t& pos, size_t end, PlsqlType& out) {
    // On failure out stays untouched, but pos may have moved past the name.
    if (pos >= end || t[pos].kind != TokenKind::Word) return false;
    const std::string name = t[pos++].text;
    PlsqlType r;
    auto next = [&](const char* w) { return pos < end && t[pos].isWord(w); };
    if (name == "VARCHAR2" || name == "VARCHAR" || name == "STRING") {
        r.code = VARCHAR2_TYPE;
    } else if (name == "CHAR" || name == "CHARACTER") {
        r.code = CHAR_TYPE;
    } else if (name == "NUMBER") {
        // The braces fill code, length, precision and scale in that order. Precision 0 stands for
        // a NUMBER without limits.
        r = {NUMBER_TYPE, 22, 0, 0};
    } else if (name == "DECIMAL" || name == "DEC" || name == "NUMERIC" || name == "INTEGER" || name == "INT" ||
               name == "SMALLINT" || name == "BINARY_INTEGER" || name == "PLS_INTEGER" || name == "NATURAL" ||
               name == "POSITIVE") {
        // These names all start as NUMBER(38,0); a size in parentheses, read below, replaces the
        // precision and scale, so DECIMAL(10,2) ends as 10 and 2.
        r = {NUMBER_TYPE, 22, 38, 0};
    } else if (name == "FLOAT") {
        r = {NUMBER_TYPE, 22, 126, -127};
    } else if (name == "REAL") {
        r = {NUMBER_TYPE, 22, 63, -127};
    } else if (name == "DOUBLE" && next("PRECISION")) {
        ++pos;
        r = {NUMBER_TYPE, 22, 126, -127};
    } else if (name == "DATE") {
        r = {DATE_TYPE, OCI7_DATE_SIZE, 0, 0};
    } else if (name == "LONG") {
        // next only looks ahead, so RAW still has to be stepped over on the following line.
        r = {next("RAW") ? LONGRAW_TYPE : LONG_TYPE, 32760, 0, 0};
        if (r.code == LONGRAW_TYPE) ++pos;
    } else if (name == "RAW") {
        r.code = RAW_TYPE;
    } else if (name == "ROWID") {
        r.code = ROWID_TYPE;
    } else if (name == "MLSLABEL") {
        r.code = MLSLABEL_TYPE;
    } else if (name == "SYS_REFCURSOR") {
        r.code = CURSOR_TYPE;
    } else {
        return false;
    }
    if (pos < end && t[pos].isSymbol("(")) {
        size_t close = matching(t, pos, end);
        // The parentheses must hold something, and it must start with a number. "()" has close at
        // pos + 1 and is refused.
        if (close == npos || close < pos + 2 || t[pos + 1].kind != TokenKind::Number) return false;
        int size = number(t[pos + 1]);
        if (r.code == NUMBER_TYPE && r.scale != -127) {
            r.precision = size;
            // For "(10,2)" the tokens at pos to pos + 4 are "(", "10", ",", "2", ")", which gives
            // scale 2. For "(10)" the scale is 0.
            r.scale = close == pos + 4 && t[pos + 2].isSymbol(",") ? number(t[pos + 3]) : 0;
        } else if (r.code == NUMBER_TYPE) {
            // FLOAT(b) replaces the precision only, because scale -127 is what marks the type as
            // FLOAT.
            r.precision = size;
        } else {
            r.length = size;
        }
        pos = close + 1;
    }
    out = r;
    return true;
}

// Fills one ProcedureDefinition from the tokens of one CREATE text. It holds references to all
// three, so it must not outlive them, and the order of out.parameters must stay fixed once the
// body is read, since steps refer to parameters by index.
struct Reader {
    const std::string& source;
    const Tokens& t;
    ProcedureDefinition& out;

    // Returns false so that callers can write "return fail(...)". A later problem does not replace
    // the first one recorded.
    bool fail(const std::string& problem) {
        out.runnable = false;
        if (out.problem.empty()) out.problem = problem;
        return false;
    }

    // Gives the position in out.parameters, which is also the number in the placeholder, or -1 if
    // no parameter has the name.
    int parameterIndex(const std::string& name) const {
        for (size_t i = 0; i < out.parameters.size(); ++i)
            if (out.parameters[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // The text of t[b, e) with every parameter named in it replaced by its placeholder.
    std::string withParameters(size_t b, size_t e) const {
        if (b >= e) return std::string();
        std::string text;
        // The position of the first character not yet copied. The text between two replaced names
        // is copied as it was written.
        size_t at = t[b].offset;
        for (size_t i = b; i < e; ++i) {
            const Token& tok = t[i];
            // A name next to a dot belongs to a qualified name such as T.ID, and one followed by
            // "(" is a function call, so both stay as they are. Quoted names are not replaced
            // either.
            bool qualified = (i > b && t[i - 1].isSymbol(".")) || (i + 1 < e && t[i + 1].isSymbol("."));
            bool called = i + 1 < e && t[i + 1].isSymbol("(");
            if (tok.kind != TokenKind::Word || qualified || called) continue;
            int index = parameterIndex(tok.text);
            if (index < 0) continue;
            // With X as parameter 0, "X + 1" becomes ":OCI7_P0 + 1".
            text += source.substr(at, tok.offset - at) + parameterPlaceholder(static_cast<size_t>(index));
            at = tok.offset + tok.length;
        }
        size_t end = t[e - 1].offset + t[e - 1].length;
        return text + source.substr(at, end - at);
    }

    // Reads the list between the parentheses at open and close, adding the parameters in the order
    // written. An empty list "()" fails, because split returns one empty range for it.
    bool parameters(size_t open, size_t close) {
        for (auto [b, e] : split(t, open + 1, close, ",")) {
            if (b >= e || !isName(t[b])) return fail("parameter name expected");
            ProcedureParameter p;
            p.name = t[b].text;
            size_t pos = b + 1;
            bool in = pos < e && t[pos].isWord("IN");
            if (in) ++pos;
            bool outMode = pos < e && t[pos].isWord("OUT");
            if (outMode) ++pos;
            if (pos < e && t[pos].isWord("NOCOPY")) ++pos;
            // Mode words are read in the order IN, OUT, so "IN OUT" gives InOut, "OUT" alone gives
            // Out, and neither word gives In.
            p.mode = outMode ? (in ? ParameterMode::InOut : ParameterMode::Out) : ParameterMode::In;
            if (!parseType(t, pos, e, p.type)) return fail("type of " + p.name + " not known");
            if (pos < e && (t[pos].isWord("DEFAULT") || t[pos].isSymbol(":="))) {
                if (pos + 1 >= e || p.mode != ParameterMode::In) return fail("bad default of " + p.name);
                // The default runs to the end of the range, as split has already ended it at the
                // next comma outside parentheses. A default such as F(1,2) therefore stays whole.
                p.defaultValue = textOf(source, t, pos + 1, e);
                pos = e;
            }
            if (pos != e) return fail("unexpected text in parameter " + p.name);
            // Must come before push_back, or the parameter would find itself.
            if (parameterIndex(p.name) >= 0) return fail("duplicate parameter " + p.name);
            out.parameters.push_back(p);
        }
        return true;
    }

    // Checks that the token names a parameter the body may write to and adds its index to the
    // step. IN parameters are refused.
    bool target(size_t at, BodyStep& step, bool cursor) {
        if (at >= t.size() || t[at].kind != TokenKind::Word) return fail("a parameter expected");
        int index = parameterIndex(t[at].text);
        if (index < 0) return fail(t[at].text + " is no parameter");
        const ProcedureParameter& p = out.parameters[static_cast<size_t>(index)];
        if (p.mode == ParameterMode::In) return fail(p.name + " cannot be assigned to");
        // Works both ways: OPEN refuses a parameter that is not a cursor, and assignment or INTO
        // refuses one that is.
        if ((p.type.code == CURSOR_TYPE) != cursor) return fail(p.name + " is of the wrong type");
        step.targets.push_back(index);
        return true;
    }

    // Turns one statement, without its ";", into a BodyStep. The range must not be empty, since
    // the first token is read at once. The step is added only after the whole statement has been
    // accepted, so after a failure out.steps holds just the statements before it.
    bool statement(size_t b, size_t e) {
        static const std::set<std::string> kSqlWords = {"INSERT", "UPDATE", "DELETE", "COMMIT", "ROLLBACK"};
        BodyStep step;
        const Token& first = t[b];
        if (e == b + 1 && first.isWord("NULL")) {
            step.kind = BodyStep::Null;
        } else if (first.isWord("OPEN")) {
            step.kind = BodyStep::Open;
            if (!target(b + 1, step, true)) return false;
            if (b + 3 >= e || !t[b + 2].isWord("FOR") || !t[b + 3].isWord("SELECT")) return fail("OPEN needs FOR SELECT");
            step.sql = withParameters(b + 3, e);
        } else if (b + 1 < e && t[b + 1].isSymbol(":=")) {
            step.kind = BodyStep::Assign;
            if (!target(b, step, false)) return false;
            if (b + 2 >= e) return fail("assignment without a value");
            // Wrapping the expression in a query lets the SQL engine evaluate it. With Y as
            // parameter 1, "X := Y + 1" gives "SELECT :OCI7_P1 + 1 FROM DUAL" and X as the target.
            step.sql = "SELECT " + withParameters(b + 2, e) + " FROM DUAL";
        } else if (first.isWord("RETURN")) {
            step.kind = BodyStep::Return;
            // A function must return a value and a procedure must not. A bare RETURN leaves sql
            // empty.
            if (out.isFunction != (e > b + 1)) return fail("RETURN does not fit a " + std::string(out.isFunction ? "function" : "procedure"));
            if (e > b + 1) step.sql = "SELECT " + withParameters(b + 1, e) + " FROM DUAL";
        } else if (first.isWord("SELECT")) {
            step.kind = BodyStep::SelectInto;
            size_t into = npos;
            size_t from = npos;
            int depth = 0;
            // Looks for the first INTO outside parentheses and then the first FROM after it.
            // Counting depth skips the FROM of a subquery in the INTO or select list.
            for (size_t i = b; i < e; ++i) {
                if (t[i].isSymbol("(")) ++depth;
                else if (t[i].isSymbol(")")) --depth;
                else if (depth == 0 && into == npos && t[i].isWord("INTO")) into = i;
                else if (depth == 0 && into != npos && t[i].isWord("FROM")) {
                    from = i;
                    break;
                }
            }
            if (into == npos || from == npos) return fail("SELECT without INTO");
            for (auto [tb, te] : split(t, into + 1, from, ","))
                if (te != tb + 1 || !target(tb, step, false)) return fail("INTO takes parameters");
            // Leaving out the INTO part makes an ordinary query: "SELECT A, B INTO X, Y FROM T"
            // becomes "SELECT A, B FROM T", with X and Y as targets in that order.
            step.sql = withParameters(b, into) + " " + withParameters(from, e);
        } else if (first.kind == TokenKind::Word && kSqlWords.count(first.text)) {
            step.kind = BodyStep::Sql;
            step.sql = withParameters(b, e);
        } else if (first.isWord("RAISE_APPLICATION_ERROR") && b + 1 < e && t[b + 1].isSymbol("(") &&
                   matching(t, b + 1, e) == e - 1) {
            // Reached only if the closing parenthesis is the last token. The arguments become one
            // row: (-20001, 'no') gives "SELECT -20001, 'no' FROM DUAL".
            step.kind = BodyStep::RaiseError;
            step.sql = "SELECT " + withParameters(b + 2, e - 1) + " FROM DUAL";
        } else {
            return fail("statement not of the subset: " + first.text);
        }
        out.steps.push_back(step);
        return true;
    }

    // BEGIN statement; ... END [name] [;]
    bool body(size_t pos) {
        if (pos >= t.size() || !t[pos].isWord("BEGIN")) return fail("declarations are not of the subset");
        // "BEGIN NULL; END;" splits into "NULL", "END" and an empty part. The empty parts at the
        // end are dropped, then END is taken off, and what remains are the statements.
        auto parts = split(t, pos + 1, t.size(), ";");
        // The last part is empty (after END's ';') or END itself.
        while (!parts.empty() && parts.back().first == parts.back().second) parts.pop_back();
        if (parts.empty()) return fail("body without END");
        auto [eb, ee] = parts.back();
        parts.pop_back();
        // END may be followed by one name at most, and it must be that of the procedure, without
        // its owner.
        if (!t[eb].isWord("END") || ee > eb + 2 || (ee == eb + 2 && t[eb + 1].text != out.name))
            return fail("body without END");
        if (parts.empty()) return fail("a body needs a statement");
        for (auto [b, e] : parts) {
            if (b == e) return fail("empty statement");
            // These words are looked for anywhere in the statement, not just at its start.
            // Splitting at ";" would cut a nested block into pieces, some of which could pass for
            // statements.
            for (size_t i = b; i < e; ++i)
                if (t[i].isWord("BEGIN") || t[i].isWord("EXCEPTION") || t[i].isWord("IF") || t[i].isWord("LOOP") ||
                    t[i].isWord("DECLARE"))
                    return fail(t[i].text + " is not of the subset");
            if (!statement(b, e)) return false;
        }
        return true;
    }
};

}  // namespace

// The index counts from 0, so the first parameter is ":OCI7_P0". Code that binds the values of a
// step must use these same names.
std::string parameterPlaceholder(size_t index) { return ":OCI7_P" + std::to_string(index); }

// Resets out, then reads kind, name, parameters, return type and body in turn. An error is
// returned only until the name has been read; after that the result is success, and callers must
// look at out.runnable.
Failure parseProcedure(const std::string& sql, ProcedureDefinition& out) {
    out = ProcedureDefinition();
    Tokens t;
    bool readable = !tokenize(sql, t);
    // Text that failed the first pass is read again with the third argument set, so that the kind
    // and name may still be found and the object stored.
    if (!readable) tokenize(sql, t, true);
    // Token 0 is taken to be CREATE and is not tested here.
    size_t pos = 1;
    if (pos + 1 < t.size() && t[pos].isWord("OR") && t[pos + 1].isWord("REPLACE")) {
        out.replace = true;
        pos += 2;
    }
    if (pos >= t.size() || !(t[pos].isWord("PROCEDURE") || t[pos].isWord("FUNCTION"))) return {901, "invalid CREATE command"};
    out.isFunction = t[pos].isWord("FUNCTION");
    out.source = sql.substr(t[pos].offset);
    ++pos;
    if (pos >= t.size() || !isName(t[pos])) return {OCI7_INVALID_SQL, "procedure name expected"};
    out.name = t[pos++].text;
    // The first name turns out to be the owner when a dot and a second name follow: "A.B" gives
    // owner A and name B.
    if (pos + 1 < t.size() && t[pos].isSymbol(".") && isName(t[pos + 1])) {
        out.owner = out.name;
        out.name = t[pos + 1].text;
        pos += 2;
    }
    // Set before the rest is read; from here on Reader::fail is what clears it, so a new check
    // must report through it.
    out.runnable = true;
    Reader reader{sql, t, out};
    // What the server cannot run is stored all the same, as an invalid object.
    auto invalid = [&](const char* problem) {
        reader.fail(problem);
        return Failure{};
    };
    if (!readable) return invalid("text the server cannot read");
    if (pos < t.size() && t[pos].isSymbol("(")) {
        size_t close = matching(t, pos, t.size());
        if (close == npos) return invalid("missing ')'");
        // The parameter reader has already recorded the problem, so success is returned for the
        // object to be kept as invalid.
        if (!reader.parameters(pos, close)) return {};
        pos = close + 1;
    }
    if (out.isFunction) {
        if (pos >= t.size() || !t[pos].isWord("RETURN")) return invalid("a function needs RETURN");
        ++pos;
        if (!parseType(t, pos, t.size(), out.returnType) || out.returnType.code == CURSOR_TYPE)
            return invalid("return type not known");
    }
    if (pos >= t.size() || !(t[pos].isWord("IS") || t[pos].isWord("AS"))) return invalid("IS or AS expected");
    reader.body(pos + 1);
    if (out.runnable && out.isFunction) {
        // One RETURN step anywhere is enough, as the accepted statements have no branches that
        // could pass it by.
        bool returns = false;
        for (const BodyStep& s : out.steps) returns = returns || s.kind == BodyStep::Return;
        if (!returns) reader.fail("a function must RETURN");
    }
    return {};
}

// Returning false means that the statement is no call, which is not an error in itself; out may
// then be partly filled.
bool parseCall(const Tokens& t, const std::string& source, ProcedureCall& out) {
    out = ProcedureCall();
    size_t pos = 0;
    if (t.size() >= 2 && t[0].kind == TokenKind::Placeholder && t[1].isSymbol(":=")) {
        out.returnPlaceholder = t[0].text;
        pos = 2;
    }
    // A lone COMMIT would otherwise look like a call without arguments. Quoted names are not
    // tested against this list, so an object may bear one of these words as its quoted name.
    static const std::set<std::string> kStatementWords = {"SELECT", "INSERT", "UPDATE", "DELETE", "COMMIT", "ROLLBACK",
                                                          "SAVEPOINT", "LOCK", "NULL", "SET", "EXPLAIN", "TRUNCATE",
                                                          "CREATE", "DROP", "ALTER", "GRANT", "REVOKE", "WITH"};
    if (pos >= t.size() || !isName(t[pos]) || (t[pos].kind == TokenKind::Word && kStatementWords.count(t[pos].text)))
        return false;
    out.name = t[pos++].text;
    if (pos + 1 < t.size() && t[pos].isSymbol(".") && isName(t[pos + 1])) {
        out.owner = out.name;
        out.name = t[pos + 1].text;
        pos += 2;
    }
    if (pos == t.size()) return true;
    // The parenthesis must close at the last token, so "P(1) + 2" is no call.
    if (!t[pos].isSymbol("(") || matching(t, pos, t.size()) != t.size() - 1) return false;
    // Handled before split, which would return one empty range that the loop rejects.
    if (pos + 2 == t.size()) return true;  // P()
    for (auto [b, e] : split(t, pos + 1, t.size() - 1, ",")) {
        if (b == e) return false;
        CallArgument a;
        // Named arguments need at least one token after "=>". Moving b leaves just the actual
        // value in the range.
        if (e > b + 2 && isName(t[b]) && t[b + 1].isSymbol("=>")) {
            a.formal = t[b].text;
            b += 2;
        }
        // A single placeholder is kept apart from other SQL. In "P(:001, B => :002 + 1)" the first
        // argument has placeholder ":001", the second formal "B" and expression ":002 + 1".
        if (e == b + 1 && t[b].kind == TokenKind::Placeholder) a.placeholder = t[b].text;
        else a.expression = textOf(source, t, b, e);
        out.arguments.push_back(a);
    }
    return true;
}

}  // namespace oci7
