#ifndef JXDBEXPRNODE_H
#define JXDBEXPRNODE_H

// The parts of an expression and their rendering; private to the core.

#include <vector>

#include "JXCString.h"
#include "JXDBExpr.h"
#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

class JXDBExprNode {
public:
    enum Kind {
        ColumnRef,    // text = column name, table = table name
        TextConstant, // text, written as a string literal
        ValueItem,    // value, literal flag
        ColumnList,   // names
        PatternText,  // text with operands
        PhraseItem,   // key with operands
        Comparison,   // key, operands[0] op operands[1]
        Logical,      // key And / Or of operands[0], operands[1]
        Negation,     // Not of operands[0]
        Arithmetic,   // key of operands[0], operands[1]
        Minus,        // Negate of operands[0]
        LikeItem,     // operands[0] Like operands[1]
        InItem,       // operands[0] InList (operands[1])
        Alias         // text = alias, operands[0]
    };

    explicit JXDBExprNode(Kind kind) : kind_(kind) {}

    Kind kind_;
    JXCString text_;
    JXCString table_;
    JXDBValue value_;
    int literal_ = 1;
    std::vector<JXCString> names_;
    JXDBPhraseBook::JXDBPhraseKey key_ = JXDBPhraseBook::NoOp;
    std::vector<JXDBExpr> operands_;

    // True for a value written as the null literal (comparisons with it become IS NULL).
    bool isNullLiteral() const { return kind_ == ValueItem && literal_ && value_.isNull(); }
};

// Writes `node` to `sql`; false (with the reason in `status`) when a value has no literal.
bool jxdbRenderExpr(const JXDBExprNode* node, const JXDBPhraseBook& book, int qualify, JXCString& sql,
                    JXDBStatus& status);

#endif
