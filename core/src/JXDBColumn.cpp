/*
 * Describes a column and builds the parts of a statement that start from it. Patterns, lists and
 * outer joins become a node with two operands, this column on the left and the argument on the
 * right. The node holds only a phrase-book key, so no SQL text is written here. Assignments go
 * straight to JXDBAssignment.
 */
#include "JXDBColumn.h"

#include "JXDBAssignment.h"
#include "JXDBExpr.h"
#include "JXDBExprNode.h"

namespace {

// The node is filled while still mutable and then handed over as a pointer to const, so the
// expression cannot alter it through that pointer. Operand order matters: the left one is stored
// first.
JXDBCriterion twoColumnPhrase(JXDBExprNode::Kind kind, JXDBPhraseBook::JXDBPhraseKey key, const JXDBExpr& left,
                              const JXDBExpr& right)
{
    std::shared_ptr<JXDBExprNode> node = std::make_shared<JXDBExprNode>(kind);
    node->key_ = key;
    node->operands_ = {left, right};
    return JXDBCriterion(JXDBExpr(std::shared_ptr<const JXDBExprNode>(node)));
}

} // namespace

JXDBColumn::JXDBColumn() : JXDBColumn(JXCString()) {}

JXDBColumn::JXDBColumn(const JXCString& name, JXDBValue::ValueType type, unsigned storageLength, int nativeType,
                       int precision, int scale, int nullAllowed, ParamType paramType)
    : name_(name), type_(type), storageLength_(storageLength), nativeType_(nativeType), precision_(precision),
      scale_(scale), nullAllowed_(nullAllowed), paramType_(paramType)
{
}

JXDBCriterion JXDBColumn::like(const JXDBExpr& pattern) const
{
    return twoColumnPhrase(JXDBExprNode::LikeItem, JXDBPhraseBook::Like, JXDBExpr(*this), pattern);
}

JXDBCriterion JXDBColumn::in(const JXDBExpr& list) const
{
    return twoColumnPhrase(JXDBExprNode::InItem, JXDBPhraseBook::InList, JXDBExpr(*this), list);
}

JXDBCriterion JXDBColumn::leftOuterJoin(const JXDBColumn& other) const
{
    // Both outer joins use the same node kind, so the key alone tells left from right; this column
    // stays the first operand in either.
    return twoColumnPhrase(JXDBExprNode::PhraseItem, JXDBPhraseBook::LeftOuterJoin, JXDBExpr(*this), JXDBExpr(other));
}

JXDBCriterion JXDBColumn::rightOuterJoin(const JXDBColumn& other) const
{
    return twoColumnPhrase(JXDBExprNode::PhraseItem, JXDBPhraseBook::RightOuterJoin, JXDBExpr(*this),
                           JXDBExpr(other));
}

JXDBAssignment JXDBColumn::assign(const JXDBValue& value) const
{
    return JXDBAssignment(*this, value);
}

JXDBAssignment JXDBColumn::assign(const JXDBExpr& expression) const
{
    // Choosing this overload makes JXDBAssignment keep an expression, for which updateSize is 0.
    return JXDBAssignment(*this, expression);
}
