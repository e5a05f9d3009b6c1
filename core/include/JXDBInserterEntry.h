#ifndef JXDBINSERTERENTRY_H
#define JXDBINSERTERENTRY_H

#include "JXCString.h"
#include "JXCollectable.h"
#include "JXDBValue.h"

// One column of an insert: its name (empty when the inserter knows no columns) and, once given,
// its value. Kept in JXOrdered lists.
class JXDBInserterEntry : public JXCollectable {
public:
    // An entry named `name` without a value.
    explicit JXDBInserterEntry(const JXCString& name = JXCString());
    // An entry named `name` holding `value`.
    JXDBInserterEntry(const JXCString& name, const JXDBValue& value);

    JXCollectable* newSpecies() const override;
    JXCollectable* copy() const override;
    ~JXDBInserterEntry() override;

    const JXCString& name() const noexcept { return name_; }
    int hasValue() const noexcept { return hasValue_ ? 1 : 0; }
    // The value (a null value of no type while there is none).
    const JXDBValue& value() const noexcept { return value_; }
    void setValue(const JXDBValue& value);
    void clearValue();

private:
    JXCString name_;
    JXDBValue value_;
    bool hasValue_;
};

#endif
