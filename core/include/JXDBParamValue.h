#ifndef JXDBPARAMVALUE_H
#define JXDBPARAMVALUE_H

#include "JXDBColumn.h"
#include "JXDBValue.h"

// One argument slot of a stored-procedure call: the value sent (a value of type NoType is sent as
// NULL), the parameter's direction, whether the slot was set, and the address of the application
// variable that receives a returned value (null for none; not owned).
class JXDBParamValue {
public:
    JXDBParamValue() = default;

    const JXDBValue& value() const noexcept { return value_; }
    JXDBColumn::ParamType pType() const noexcept { return type_; }
    int isSet() const noexcept { return set_ ? 1 : 0; }
    void* pAddr() const noexcept { return address_; }

    // Fill the slot.
    void set(const JXDBValue& value, JXDBColumn::ParamType type, void* address);
    // Back to unset: no value, NoParamType, no address.
    void clear();

private:
    JXDBValue value_;
    JXDBColumn::ParamType type_ = JXDBColumn::NoParamType;
    bool set_ = false;
    void* address_ = nullptr;
};

#endif
