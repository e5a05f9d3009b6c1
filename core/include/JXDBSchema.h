#ifndef JXDBSCHEMA_H
#define JXDBSCHEMA_H

#include <vector>

#include "JXDBColumn.h"
#include "JXDBStatus.h"

// An ordered list of columns with a status: the column list of a table, a result set, a cursor or
// the parameters of a stored procedure. A schema is a value: copies are independent.
class JXDBSchema {
public:
    // An empty, valid schema.
    JXDBSchema() = default;
    // An empty schema carrying `status` (an invalid schema reports why it has no columns).
    explicit JXDBSchema(const JXDBStatus& status) : status_(status) {}

    unsigned entries() const noexcept { return static_cast<unsigned>(columns_.size()); }
    bool isEmpty() const noexcept { return columns_.empty(); }

    // Column i. Out of range: a column without name or type (for the non-const form a scratch
    // column that belongs to no schema; writing to it changes nothing).
    const JXDBColumn& operator[](unsigned i) const;
    JXDBColumn& operator[](unsigned i);

    // Add a column at the end; returns a copy of it.
    JXDBColumn appendColumn(const JXDBColumn& column);
    JXDBColumn appendColumn(const JXCString& name, JXDBValue::ValueType type, unsigned storageLength,
                            int nativeType, int precision, int scale, int nullAllowed,
                            JXDBColumn::ParamType paramType);
    // Replace column i (ignored out of range).
    void replaceColumn(unsigned i, const JXDBColumn& column);
    // Set the value type of column i (ignored out of range).
    void setType(unsigned i, JXDBValue::ValueType type);
    // Remove every column; the status stays.
    void clear() noexcept { columns_.clear(); }

    // Position of the first column named `name`, or -1.
    int index(const JXCString& name, JXCString::caseCompare cmp = JXCString::exact) const;

    // A copy of this schema.
    JXDBSchema clone() const { return *this; }

    bool isValid() const noexcept { return status_.isValid(); }
    const JXDBStatus& status() const noexcept { return status_; }
    void setStatus(const JXDBStatus& status) { status_ = status; }

private:
    std::vector<JXDBColumn> columns_;
    JXDBStatus status_;
};

#endif
