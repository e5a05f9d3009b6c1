/*
 * Pairs a column with its new content, either a value or an expression, with hasValue_ telling
 * which of the two members counts.
 */
#include "JXDBAssignment.h"

JXDBAssignment::JXDBAssignment(const JXDBColumn& column, const JXDBValue& value)
    : column_(column), value_(value), hasValue_(true)
{
}

JXDBAssignment::JXDBAssignment(const JXDBColumn& column, const JXDBExpr& expression)
    : column_(column), expression_(expression), hasValue_(false)
{
}

JXCollectable* JXDBAssignment::newSpecies() const
{
    // There is no empty state to build, so a fresh object holds an unnamed column and a default
    // value.
    return new JXDBAssignment(JXDBColumn(), JXDBValue());
}

JXCollectable* JXDBAssignment::copy() const
{
    return new JXDBAssignment(*this);
}

JXDBAssignment::~JXDBAssignment() = default;

// Size in bytes of the value to be written. 0 is kept for expressions; a null, an empty string and
// an empty blob count as 1.
unsigned JXDBAssignment::updateSize() const noexcept
{
    if (!hasValue_)
        return 0;
    if (value_.isNull())
        return 1;
    switch (value_.type()) {
    case JXDBValue::String:
        return (value_.stringData() && value_.stringData()->length() > 0)
                   ? static_cast<unsigned>(value_.stringData()->length())
                   : 1;
    case JXDBValue::Blob:
        return (value_.blobData() && value_.blobData()->length() > 0) ? value_.blobData()->length() : 1;
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
        return 1;
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
        return 2;
    // Long counts as 4 here whatever sizeof(long) is on the platform. Types not listed count as 8.
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
    case JXDBValue::Float:
        return 4;
    default:
        return 8;
    }
}
