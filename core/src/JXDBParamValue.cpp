/*
 * Stores a parameter's value, type and address with a flag that tells a set parameter from a
 * cleared one; the address is only kept, not read or freed.
 */
#include "JXDBParamValue.h"

void JXDBParamValue::set(const JXDBValue& value, JXDBColumn::ParamType type, void* address)
{
    value_ = value;
    type_ = type;
    address_ = address;
    set_ = true;
}

void JXDBParamValue::clear()
{
    value_ = JXDBValue();
    type_ = JXDBColumn::NoParamType;
    address_ = nullptr;
    set_ = false;
}
