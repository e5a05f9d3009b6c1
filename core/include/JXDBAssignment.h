#ifndef JXDBASSIGNMENT_H
#define JXDBASSIGNMENT_H

#include "JXCollectable.h"
#include "JXDBColumn.h"
#include "JXDBExpr.h"
#include "JXDBValue.h"

// One "column = ..." of an updater: the column and either a value, written as its literal, or an
// expression, written as expression text. Kept in the updater's JXOrdered list.
class JXDBAssignment : public JXCollectable {
public:
    // The column set to `value`.
    JXDBAssignment(const JXDBColumn& column, const JXDBValue& value);
    // The column set to `expression`.
    JXDBAssignment(const JXDBColumn& column, const JXDBExpr& expression);

    JXCollectable* newSpecies() const override;
    JXCollectable* copy() const override;
    ~JXDBAssignment() override;

    const JXDBColumn& column() const noexcept { return column_; }
    // The value (a null value of no type for an expression assignment).
    const JXDBValue& value() const noexcept { return value_; }
    // The expression (empty for a value assignment).
    const JXDBExpr& expression() const noexcept { return expression_; }
    // Above 0 the assignment writes its value, at 0 its expression: the byte length of a String or
    // Blob value (at least 1, so an empty text still counts as a value), the size in bytes of any
    // other value, 0 for an expression assignment.
    unsigned updateSize() const noexcept;

private:
    JXDBColumn column_;
    JXDBValue value_;
    JXDBExpr expression_;
    bool hasValue_;
};

#endif
