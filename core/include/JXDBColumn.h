#ifndef JXDBCOLUMN_H
#define JXDBCOLUMN_H

#include "JXCString.h"
#include "JXDBValue.h"

class JXDBAssignment;
class JXDBCriterion;
class JXDBExpr;

// A column description: name, core value type, the server's native type code, storage length,
// precision, scale, nullability and, for a stored-procedure parameter, its direction. A column
// named through a table (JXDBTable::operator[]) also knows its table's name, so that it can stand in
// expressions; building such a column never reaches a server.
class JXDBColumn {
public:
    // Direction of a stored-procedure parameter.
    enum ParamType { NoParamType = 0, In = 1, Out = 2, InOut = 3 };

    // A column without a name, of no type.
    JXDBColumn();
    JXDBColumn(const JXCString& name, JXDBValue::ValueType type = JXDBValue::NoType, unsigned storageLength = 0,
               int nativeType = 0, int precision = 0, int scale = 0, int nullAllowed = 1,
               ParamType paramType = NoParamType);

    const JXCString& name() const noexcept { return name_; }
    JXDBValue::ValueType type() const noexcept { return type_; }
    int nativeType() const noexcept { return nativeType_; }
    unsigned storageLength() const noexcept { return storageLength_; }
    int precision() const noexcept { return precision_; }
    int scale() const noexcept { return scale_; }
    int nullAllowed() const noexcept { return nullAllowed_; }
    ParamType paramType() const noexcept { return paramType_; }
    // The name of the table the column was named through; empty for a free column.
    const JXCString& tableName() const noexcept { return tableName_; }

    void setName(const JXCString& name) { name_ = name; }
    void setType(JXDBValue::ValueType type) noexcept { type_ = type; }
    void setNativeType(int nativeType) noexcept { nativeType_ = nativeType; }
    void setStorageLength(unsigned length) noexcept { storageLength_ = length; }
    void setPrecision(int precision) noexcept { precision_ = precision; }
    void setScale(int scale) noexcept { scale_ = scale; }
    void setNullAllowed(int nullAllowed) noexcept { nullAllowed_ = nullAllowed; }
    void setParamType(ParamType paramType) noexcept { paramType_ = paramType; }
    void setTableName(const JXCString& tableName) { tableName_ = tableName; }

    // Criteria on this column (rendered with the phrases Like, InList, LeftOuterJoin and
    // RightOuterJoin; in an outer join this column is operand %0, `other` operand %1). in() puts
    // its list between ListOpen and ListClose, except raw text (JXDBExpr(value, 0)), which is
    // written as it stands and brings its own parentheses: in(raw "('U', 'S')") is "x IN ('U', 'S')".
    // like() with a null value, as a comparison with one, is written "x IS NULL".
    JXDBCriterion like(const JXDBExpr& pattern) const;
    JXDBCriterion in(const JXDBExpr& list) const;
    JXDBCriterion leftOuterJoin(const JXDBColumn& other) const;
    JXDBCriterion rightOuterJoin(const JXDBColumn& other) const;

    // An assignment of an updater: this column set to `value` (written as its literal) or to
    // `expression` (written as expression text).
    JXDBAssignment assign(const JXDBValue& value) const;
    JXDBAssignment assign(const JXDBExpr& expression) const;

    // Same name, compared with `cmp` (tables are not compared).
    bool isSameColumn(const JXDBColumn& other, JXCString::caseCompare cmp = JXCString::exact) const {
        return name_.isEqual(other.name_, cmp);
    }

private:
    JXCString name_;
    JXCString tableName_;
    JXDBValue::ValueType type_;
    unsigned storageLength_;
    int nativeType_;
    int precision_;
    int scale_;
    int nullAllowed_;
    ParamType paramType_;
};

#endif
