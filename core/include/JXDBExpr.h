#ifndef JXDBEXPR_H
#define JXDBEXPR_H

#include <memory>
#include <vector>

#include "JXCString.h"
#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"

class JXDBColumn;
class JXDBExprNode;
class JXDBSchema;
class JXDBValue;

// An SQL expression under construction: a column, a constant, a value, a column list, a pattern
// with operands, or an operator applied to other expressions. Expressions are immutable values;
// copies share their parts. The SQL text is written only by asString, with the words, patterns and
// literal formats of a phrase book, so one expression serves every server.
//
// Safety: constants and values built with literal flag 1 are written as literals (quotes doubled,
// see JXDBValue); a value built with flag 0 and the text of a pattern are written verbatim and are
// trusted SQL, for names and words that a library itself put together. Operands of a pattern are
// substituted in one pass: text that an operand brings in is never searched for %0 to %3 again.
// The names a caller hands in (a column's name and its table's, the names of a column list, an
// alias) pass the core's SQL name check (JXDBSqlName.h) when they are written; naming itself
// checks nothing.
class JXDBExpr {
public:
    // The empty expression (renders as nothing; an empty criterion is not valid).
    JXDBExpr();
    // A reference to a column (qualified with its table's name where the caller asks for it).
    JXDBExpr(const JXDBColumn& column);
    // A string constant, written as a string literal.
    JXDBExpr(const char* text);
    JXDBExpr(const JXCString& text);
    // An integer constant, written with the book's IntLiteral format.
    JXDBExpr(int number);
    // A value: with `literal` 1 written as the value's SQL literal (a null value as the null word),
    // with `literal` 0 as the value's plain text, unquoted (trusted SQL).
    JXDBExpr(const JXDBValue& value, int literal);
    // A column list: the names joined by Comma and Space, never qualified.
    explicit JXDBExpr(const JXDBSchema& columns);
    // The phrase `key` of the book, used as a pattern with up to four operands (a word when it has
    // no %0 to %3), e.g. JXDBExpr(JXDBPhraseBook::Upper, column).
    explicit JXDBExpr(JXDBPhraseBook::JXDBPhraseKey key, const JXDBExpr& op0 = JXDBExpr(),
                      const JXDBExpr& op1 = JXDBExpr(), const JXDBExpr& op2 = JXDBExpr(),
                      const JXDBExpr& op3 = JXDBExpr());

    // A pattern text (trusted SQL) whose %0 to %3 stand for the operands' texts, e.g.
    // JXDBExpr::pattern("%0%1%2", open, columns, close). A %n without an operand, and a % not
    // followed by a digit 0 to 3, stay as they are.
    static JXDBExpr pattern(const JXCString& pattern, const JXDBExpr& op0 = JXDBExpr(),
                            const JXDBExpr& op1 = JXDBExpr(), const JXDBExpr& op2 = JXDBExpr(),
                            const JXDBExpr& op3 = JXDBExpr());

    // True for the empty expression.
    bool isNull() const noexcept { return !node_; }

    // The SQL text with `book`. With `qualify` 1 column references carry their table's name
    // (table + Dot + column), with 0 they are bare names. A value that has no SQL literal (a NUL
    // byte in a text, a non-finite number) makes the whole text empty and, when `status` is given,
    // records TypeConversion there (setError, so an earlier error stays); a name written that is
    // not an SQL name does the same with InvalidUsage naming it. A column's name must be one part,
    // its table's name may be qualified (up to four parts).
    JXCString asString(const JXDBPhraseBook& book, int qualify = 1, JXDBStatus* status = nullptr) const;

    // Adds to `tables`, in order of first use and each once, the names of the tables whose columns
    // the expression refers to (for the FROM list of a selector).
    void collectTables(std::vector<JXCString>& tables) const;

    // The parts, for the core's own rendering.
    const std::shared_ptr<const JXDBExprNode>& node() const noexcept { return node_; }
    explicit JXDBExpr(std::shared_ptr<const JXDBExprNode> node) : node_(std::move(node)) {}

private:
    std::shared_ptr<const JXDBExprNode> node_;
};

// A condition: the result of comparisons, LIKE, IN, outer joins and their combinations with && and
// ||. The empty criterion (default) is not valid and means "no condition".
class JXDBCriterion : public JXDBExpr {
public:
    JXDBCriterion() = default;
    // Any expression used as a condition.
    explicit JXDBCriterion(const JXDBExpr& expression) : JXDBExpr(expression) {}
    // False for the empty criterion.
    bool isValid() const noexcept { return !isNull(); }
};

// Comparisons (phrases Equal, NotEqual, LessThan, GreaterThan, LessOrEqual, GreaterOrEqual). A
// comparison of an expression with a null value is written with IsNull: == as "x IS NULL", != as
// Not + "(x IS NULL)".
JXDBCriterion operator==(const JXDBExpr& left, const JXDBExpr& right);
JXDBCriterion operator!=(const JXDBExpr& left, const JXDBExpr& right);
JXDBCriterion operator<(const JXDBExpr& left, const JXDBExpr& right);
JXDBCriterion operator>(const JXDBExpr& left, const JXDBExpr& right);
JXDBCriterion operator<=(const JXDBExpr& left, const JXDBExpr& right);
JXDBCriterion operator>=(const JXDBExpr& left, const JXDBExpr& right);
// Both sides in groups: "(a) AND (b)", "(a) OR (b)"; an empty side gives the other side alone.
JXDBCriterion operator&&(const JXDBCriterion& left, const JXDBCriterion& right);
JXDBCriterion operator||(const JXDBCriterion& left, const JXDBCriterion& right);
// Not + "(c)".
JXDBCriterion operator!(const JXDBCriterion& criterion);

// Arithmetic (phrases Add, Subtract, Multiply, Divide, written "(a + b)"; Modulo and Negate as the
// book writes them).
JXDBExpr operator+(const JXDBExpr& left, const JXDBExpr& right);
JXDBExpr operator-(const JXDBExpr& left, const JXDBExpr& right);
JXDBExpr operator*(const JXDBExpr& left, const JXDBExpr& right);
JXDBExpr operator/(const JXDBExpr& left, const JXDBExpr& right);
JXDBExpr operator%(const JXDBExpr& left, const JXDBExpr& right);
JXDBExpr operator-(const JXDBExpr& operand);

// A select-list item named `alias` (phrase ColumnAlias, %0 the alias, %1 the expression). The alias
// must be a one-part SQL name; another text makes the expression unwritable (InvalidUsage).
JXDBExpr jxdbName(const JXCString& alias, const JXDBExpr& expression);
// The server's current user (phrase CurrentUser).
JXDBExpr jxdbCurrentUser();

#endif
