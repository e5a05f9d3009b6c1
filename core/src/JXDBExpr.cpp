/*
 * Builds SQL expressions as trees of shared nodes and writes them out as text. The constructors
 * and operators only assemble nodes; nothing is evaluated, and no SQL exists until Renderer walks
 * the tree with a phrase book that supplies the words and patterns of the server's dialect. Nodes
 * are filled in before they are shared as const, so several expressions can use the same subtree.
 * A null expression has no node and renders as nothing. A rendering failure travels up as false,
 * with its reason in a JXDBStatus.
 */
#include "JXDBExpr.h"

#include <algorithm>

#include "JXDBColumn.h"
#include "JXDBExprNode.h"
#include "JXDBSchema.h"
#include "JXDBSqlName.h"
#include "JXDBSqlText.h"
#include "JXDBStatusRecord.h"
#include "JXDBValue.h"
#include "JXMessage.h"

namespace {

typedef JXDBPhraseBook Book;

// Returns a non-const node so that the caller can fill it in; treat it as fixed once a JXDBExpr
// holds it.
std::shared_ptr<JXDBExprNode> makeNode(JXDBExprNode::Kind kind)
{
    return std::make_shared<JXDBExprNode>(kind);
}

JXDBExpr withOperands(JXDBExprNode::Kind kind, Book::JXDBPhraseKey key, std::vector<JXDBExpr> operands)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(kind);
    node->key_ = key;
    node->operands_ = std::move(operands);
    return JXDBExpr(std::shared_ptr<const JXDBExprNode>(node));
}

// Operands up to the last one given; an empty one after them ends the list.
std::vector<JXDBExpr> givenOperands(const JXDBExpr& op0, const JXDBExpr& op1, const JXDBExpr& op2,
                                    const JXDBExpr& op3)
{
    // Only trailing nulls are dropped, so positions are kept: (a, null, b, null) gives a list of
    // three with an empty second operand.
    std::vector<JXDBExpr> ops{op0, op1, op2, op3};
    while (!ops.empty() && ops.back().isNull())
        ops.pop_back();
    return ops;
}

JXDBCriterion comparison(Book::JXDBPhraseKey key, const JXDBExpr& left, const JXDBExpr& right)
{
    return JXDBCriterion(withOperands(JXDBExprNode::Comparison, key, {left, right}));
}

// A null criterion is neutral here: combining it with x gives x itself. A caller can start from an
// empty criterion and add conditions in a loop without treating the first one specially.
JXDBCriterion logical(Book::JXDBPhraseKey key, const JXDBCriterion& left, const JXDBCriterion& right)
{
    if (left.isNull())
        return right;
    if (right.isNull())
        return left;
    return JXDBCriterion(withOperands(JXDBExprNode::Logical, key, {left, right}));
}

JXDBExpr arithmetic(Book::JXDBPhraseKey key, const JXDBExpr& left, const JXDBExpr& right)
{
    return withOperands(JXDBExprNode::Arithmetic, key, {left, right});
}

// Appends to the caller's string as it walks, so after a false return the string may hold half a
// statement and must be discarded. It keeps references to the book and the status, and so must not
// outlive the call that made it.
class Renderer {
public:
    Renderer(const Book& book, int qualify, JXDBStatus& status) : book_(book), qualify_(qualify), status_(status) {}

    // A null expression succeeds and adds nothing; the node overload below expects a real pointer.
    bool render(const JXDBExpr& expr, JXCString& sql) { return expr.isNull() || render(expr.node().get(), sql); }

    bool render(const JXDBExprNode* node, JXCString& sql)
    {
        switch (node->kind_) {
        case JXDBExprNode::ColumnRef:
            // The table prefix needs both the request to qualify and a known table; otherwise the
            // bare column name is written.
            if (qualify_ && !node->table_.isNull()) {
                if (!jxdbAppendSqlName(sql, node->table_, JXDBQualifiedName, status_))
                    return false;
                sql.append(book_[Book::Dot]);
            }
            return jxdbAppendSqlName(sql, node->text_, JXDBSimpleName, status_);
        case JXDBExprNode::TextConstant:
            // Goes through the literal writer of JXDBValue, so text constants and text values are
            // written by the same rules.
            return JXDBValue(node->text_).appendLiteral(sql, book_, status_);
        case JXDBExprNode::ValueItem:
            if (node->literal_)
                return node->value_.appendLiteral(sql, book_, status_);
            // A non-literal value goes in exactly as its text reads, without quoting, so whoever
            // builds one with literal 0 must supply finished SQL.
            sql.append(node->value_.asString());
            return true;
        case JXDBExprNode::ColumnList:
            for (size_t i = 0; i < node->names_.size(); ++i) {
                // The separator goes before each name but the first, so one name gets none and an
                // empty list writes nothing.
                if (i)
                    sql.append(book_[Book::Comma]).append(book_[Book::Space]);
                if (!jxdbAppendSqlName(sql, node->names_[i], JXDBSimpleName, status_))
                    return false;
            }
            return true;
        case JXDBExprNode::PatternText:
            return substitute(node->text_.data(), node->operands_, sql);
        case JXDBExprNode::PhraseItem:
            return substitute(book_[node->key_], node->operands_, sql);
        case JXDBExprNode::Comparison:
            return comparison(node, sql);
        case JXDBExprNode::Logical:
            // Both sides get their own parentheses, so the tree's structure survives the server's
            // precedence rules. With the usual words, a == 1 && (b == 2 || c == 3) gives (a = 1)
            // AND ((b = 2) OR (c = 3)).
            return group(node->operands_[0], sql) && space(sql) && word(node->key_, sql) && space(sql) &&
                   group(node->operands_[1], sql);
        case JXDBExprNode::Negation:
            return word(Book::Not, sql) && group(node->operands_[0], sql);
        case JXDBExprNode::Arithmetic:
            // Modulo comes from a pattern and not from an infix word, which lets a dialect write
            // it as a function call.
            if (node->key_ == Book::Modulo)
                return substitute(book_[Book::Modulo], node->operands_, sql);
            // The whole operation is wrapped, so (a + b) * c keeps its order as ((a + b) * c).
            sql.append(book_[Book::GroupOpen]);
            if (!infix(node->operands_[0], node->key_, node->operands_[1], sql))
                return false;
            sql.append(book_[Book::GroupClose]);
            return true;
        case JXDBExprNode::Minus:
            // The parentheses also keep two minus signs apart: a double negation written as --x
            // would start a comment in SQL.
            return word(Book::Negate, sql) && group(node->operands_[0], sql);
        case JXDBExprNode::LikeItem:
            // "x LIKE NULL" matches nothing, as "x = NULL" does: test for null instead.
            if (!node->operands_[1].isNull() && node->operands_[1].node()->isNullLiteral())
                return substitute(book_[Book::IsNull], {node->operands_[0]}, sql);
            return infix(node->operands_[0], Book::Like, node->operands_[1], sql);
        case JXDBExprNode::InItem: {
            if (!render(node->operands_[0], sql))
                return false;
            sql.append(book_[Book::Space]).append(book_[Book::InList]).append(book_[Book::Space]);
            // Raw text is a list the library wrote whole, parentheses included.
            const JXDBExpr& list = node->operands_[1];
            // A literal value is not whole, so a single 5 still gets the list brackets around it.
            bool whole = !list.isNull() && list.node()->kind_ == JXDBExprNode::ValueItem && !list.node()->literal_;
            if (whole)
                return render(list, sql);
            sql.append(book_[Book::ListOpen]);
            if (!render(list, sql))
                return false;
            sql.append(book_[Book::ListClose]);
            return true;
        }
        case JXDBExprNode::Alias: {
            // The alias is operand 0 and the expression operand 1; the phrase book's pattern
            // decides which is written first.
            JXCString operands[2];
            if (!jxdbAppendSqlName(operands[0], node->text_, JXDBSimpleName, status_) ||
                !render(node->operands_[0], operands[1]))
                return false;
            jxdbSubstituteOperands(book_[Book::ColumnAlias], operands, 2, sql);
            return true;
        }
        }
        return true;
    }

private:
    // Rewrites only equality and inequality against a null literal. Ordering comparisons such as x
    // < NULL are written as they stand.
    bool comparison(const JXDBExprNode* node, JXCString& sql)
    {
        const JXDBExpr& left = node->operands_[0];
        const JXDBExpr& right = node->operands_[1];
        // An expression without a node is different from one that holds a NULL literal; only the
        // latter counts here.
        bool leftNull = !left.isNull() && left.node()->isNullLiteral();
        bool rightNull = !right.isNull() && right.node()->isNullLiteral();
        if ((node->key_ == Book::Equal || node->key_ == Book::NotEqual) && (leftNull || rightNull)) {
            // "x = NULL" is never true: write the test for null instead.
            const JXDBExpr& tested = rightNull ? left : right;
            if (node->key_ == Book::Equal)
                return substitute(book_[Book::IsNull], {tested}, sql);
            // Inequality is the same null test negated, so the book needs only one phrase: x !=
            // NULL becomes NOT (x IS NULL) with the usual words.
            sql.append(book_[Book::Not]).append(book_[Book::GroupOpen]);
            if (!substitute(book_[Book::IsNull], {tested}, sql))
                return false;
            sql.append(book_[Book::GroupClose]);
            return true;
        }
        return infix(left, node->key_, right, sql);
    }

    bool infix(const JXDBExpr& left, Book::JXDBPhraseKey key, const JXDBExpr& right, JXCString& sql)
    {
        // The chain stops at the first failure, so the right side is not rendered after the left
        // has failed. The helpers space and word return true just to fit into it.
        return render(left, sql) && space(sql) && word(key, sql) && space(sql) && render(right, sql);
    }

    bool group(const JXDBExpr& expr, JXCString& sql)
    {
        sql.append(book_[Book::GroupOpen]);
        if (!render(expr, sql))
            return false;
        sql.append(book_[Book::GroupClose]);
        return true;
    }

    bool space(JXCString& sql)
    {
        sql.append(book_[Book::Space]);
        return true;
    }

    bool word(Book::JXDBPhraseKey key, JXCString& sql)
    {
        sql.append(book_[key]);
        return true;
    }

    // Each operand is rendered into its own string before the pattern is filled, so a failing
    // operand adds nothing to sql. At most four operands are used, the same limit as
    // givenOperands.
    bool substitute(const char* pattern, const std::vector<JXDBExpr>& operands, JXCString& sql)
    {
        JXCString texts[4];
        unsigned count = static_cast<unsigned>(std::min<size_t>(operands.size(), 4));
        for (unsigned i = 0; i < count; ++i)
            if (!render(operands[i], texts[i]))
                return false;
        jxdbSubstituteOperands(pattern, texts, count, sql);
        return true;
    }

    const Book& book_;
    int qualify_;
    JXDBStatus& status_;
};

// Walks the tree depth first and adds each table once, in order of first appearance. Names already
// in the vector count as seen, so one vector can gather tables from several expressions.
void collect(const JXDBExprNode* node, std::vector<JXCString>& tables)
{
    if (node->kind_ == JXDBExprNode::ColumnRef && !node->table_.isNull() &&
        std::find(tables.begin(), tables.end(), node->table_) == tables.end())
        tables.push_back(node->table_);
    for (const JXDBExpr& operand : node->operands_)
        if (!operand.isNull())
            collect(operand.node().get(), tables);
}

} // namespace

// A null node counts as success and leaves sql as it was. On failure sql may already hold part of
// the text.
bool jxdbRenderExpr(const JXDBExprNode* node, const JXDBPhraseBook& book, int qualify, JXCString& sql,
                    JXDBStatus& status)
{
    return !node || Renderer(book, qualify, status).render(node, sql);
}

JXDBExpr::JXDBExpr() = default;

JXDBExpr::JXDBExpr(const JXDBColumn& column)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::ColumnRef);
    // The names are taken now, so rendering later needs only the node and not the column object.
    node->text_ = column.name();
    node->table_ = column.tableName();
    node_ = node;
}

// Plain text becomes a quoted constant, not a column name or raw SQL; use a JXDBColumn or pattern
// for those.
JXDBExpr::JXDBExpr(const char* text) : JXDBExpr(JXCString(text)) {}

JXDBExpr::JXDBExpr(const JXCString& text)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::TextConstant);
    node->text_ = text;
    node_ = node;
}

JXDBExpr::JXDBExpr(int number) : JXDBExpr(JXDBValue(number), 1) {}

// A nonzero literal writes the value as a SQL literal; 0 inserts its text unchanged.
JXDBExpr::JXDBExpr(const JXDBValue& value, int literal)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::ValueItem);
    node->value_ = value;
    node->literal_ = literal ? 1 : 0;
    node_ = node;
}

JXDBExpr::JXDBExpr(const JXDBSchema& columns)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::ColumnList);
    // Keeps only the column names, so a list is always written unqualified and adds nothing to
    // collectTables.
    for (unsigned i = 0; i < columns.entries(); ++i)
        node->names_.push_back(columns[i].name());
    node_ = node;
}

JXDBExpr::JXDBExpr(JXDBPhraseBook::JXDBPhraseKey key, const JXDBExpr& op0, const JXDBExpr& op1,
                   const JXDBExpr& op2, const JXDBExpr& op3)
    : JXDBExpr(withOperands(JXDBExprNode::PhraseItem, key, givenOperands(op0, op1, op2, op3)))
{
}

// Like the phrase constructor, but the pattern text comes from the caller and is the same for
// every dialect.
JXDBExpr JXDBExpr::pattern(const JXCString& pattern, const JXDBExpr& op0, const JXDBExpr& op1,
                           const JXDBExpr& op2, const JXDBExpr& op3)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::PatternText);
    node->text_ = pattern;
    node->operands_ = givenOperands(op0, op1, op2, op3);
    return JXDBExpr(std::shared_ptr<const JXDBExprNode>(node));
}

// Renders into a local status first, so the caller's status is touched only on failure. With a
// null status the reason is lost, and an empty string can then mean either an error or a null
// expression.
JXCString JXDBExpr::asString(const JXDBPhraseBook& book, int qualify, JXDBStatus* status) const
{
    JXDBStatus local;
    JXCString sql;
    if (jxdbRenderExpr(node_.get(), book, qualify, sql, local))
        return sql;
    if (status)
        jxdbRecordError(*status, local);
    return JXCString();
}

void JXDBExpr::collectTables(std::vector<JXCString>& tables) const
{
    if (node_)
        collect(node_.get(), tables);
}

// These operators return a criterion node, not a truth value, so they cannot be used to test
// whether two JXDBExpr objects are equal.
JXDBCriterion operator==(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::Equal, left, right); }
JXDBCriterion operator!=(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::NotEqual, left, right); }
JXDBCriterion operator<(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::LessThan, left, right); }
JXDBCriterion operator>(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::GreaterThan, left, right); }
JXDBCriterion operator<=(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::LessOrEqual, left, right); }
JXDBCriterion operator>=(const JXDBExpr& left, const JXDBExpr& right) { return comparison(JXDBPhraseBook::GreaterOrEqual, left, right); }

// Overloaded && and || do not short-circuit in C++: both sides are always built.
JXDBCriterion operator&&(const JXDBCriterion& left, const JXDBCriterion& right) { return logical(JXDBPhraseBook::And, left, right); }
JXDBCriterion operator||(const JXDBCriterion& left, const JXDBCriterion& right) { return logical(JXDBPhraseBook::Or, left, right); }

JXDBCriterion operator!(const JXDBCriterion& criterion)
{
    return JXDBCriterion(withOperands(JXDBExprNode::Negation, JXDBPhraseBook::Not, {criterion}));
}

JXDBExpr operator+(const JXDBExpr& left, const JXDBExpr& right) { return arithmetic(JXDBPhraseBook::Add, left, right); }
JXDBExpr operator-(const JXDBExpr& left, const JXDBExpr& right) { return arithmetic(JXDBPhraseBook::Subtract, left, right); }
JXDBExpr operator*(const JXDBExpr& left, const JXDBExpr& right) { return arithmetic(JXDBPhraseBook::Multiply, left, right); }
JXDBExpr operator/(const JXDBExpr& left, const JXDBExpr& right) { return arithmetic(JXDBPhraseBook::Divide, left, right); }
JXDBExpr operator%(const JXDBExpr& left, const JXDBExpr& right) { return arithmetic(JXDBPhraseBook::Modulo, left, right); }

JXDBExpr operator-(const JXDBExpr& operand)
{
    return withOperands(JXDBExprNode::Minus, JXDBPhraseBook::Negate, {operand});
}

// The alias must be a simple name; it is checked when the expression is rendered, not here.
JXDBExpr jxdbName(const JXCString& alias, const JXDBExpr& expression)
{
    std::shared_ptr<JXDBExprNode> node = makeNode(JXDBExprNode::Alias);
    node->text_ = alias;
    node->operands_ = {expression};
    return JXDBExpr(std::shared_ptr<const JXDBExprNode>(node));
}

JXDBExpr jxdbCurrentUser()
{
    // With no operands given, the list is trimmed to empty and the phrase is written by itself.
    return JXDBExpr(JXDBPhraseBook::CurrentUser);
}
