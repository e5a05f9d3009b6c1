/*
 * Keeps a table's columns in order and finds them by position or name. Positions count from 0, and
 * one past the end is tolerated: reads give an empty column and changes are dropped.
 */
#include "JXDBSchema.h"

const JXDBColumn& JXDBSchema::operator[](unsigned i) const
{
    static const JXDBColumn none;
    return i < columns_.size() ? columns_[i] : none;
}

JXDBColumn& JXDBSchema::operator[](unsigned i)
{
    if (i < columns_.size())
        return columns_[i];
    // Each thread has its own spare column, emptied on every such call. A write to it is lost, and
    // two out-of-range references held in one thread are the same object.
    thread_local JXDBColumn scratch;
    scratch = JXDBColumn();
    return scratch;
}

JXDBColumn JXDBSchema::appendColumn(const JXDBColumn& column)
{
    // The caller gets a copy, not a reference to the stored column; later changes go through
    // replaceColumn, setType or operator[].
    columns_.push_back(column);
    return column;
}

JXDBColumn JXDBSchema::appendColumn(const JXCString& name, JXDBValue::ValueType type, unsigned storageLength,
                                    int nativeType, int precision, int scale, int nullAllowed,
                                    JXDBColumn::ParamType paramType)
{
    return appendColumn(JXDBColumn(name, type, storageLength, nativeType, precision, scale, nullAllowed, paramType));
}

void JXDBSchema::replaceColumn(unsigned i, const JXDBColumn& column)
{
    if (i < columns_.size())
        columns_[i] = column;
}

void JXDBSchema::setType(unsigned i, JXDBValue::ValueType type)
{
    if (i < columns_.size())
        columns_[i].setType(type);
}

int JXDBSchema::index(const JXCString& name, JXCString::caseCompare cmp) const
{
    // With duplicate names the lowest position is returned.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name().isEqual(name, cmp))
            return static_cast<int>(i);
    return -1;
}
