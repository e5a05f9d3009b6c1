/*
 * Keeps the name, the database and the parameter values of a stored procedure. Values are added
 * one after another at position_, which moves on after each success and can be set by setPosition.
 * The parameter schema is loaded when the first value needs it and decides how many slots there
 * are.
 */
#include "JXDBStoredProcImp.h"

#include "JXMessage.h"

JXDBStoredProcImp::JXDBStoredProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status)
    : JXDBStatus(status), paramsKnown_(0), returnValueFetched_(0), position_(0), database_(database), name_(name)
{
}

JXDBStoredProcImp::~JXDBStoredProcImp() = default;

JXDBDatabase JXDBStoredProcImp::database() const { return database_; }
JXCString JXDBStoredProcImp::name() const { return name_; }
JXDBStatus JXDBStoredProcImp::status() const { return *this; }

void JXDBStoredProcImp::setPosition(int position)
{
    // Negative positions are ignored; one that is too large is only noticed by addParamValue.
    if (position >= 0)
        position_ = position;
}

int JXDBStoredProcImp::paramIndex(const JXCString& name) const
{
    return paramSchema_.index(name, JXCString::IgnoreCase);
}

JXDBStatus JXDBStoredProcImp::addParamValue(const JXDBValue& value, void* address, JXDBColumn::ParamType direction)
{
    // The library's own addParamValue must see every argument, with or without a direction.
    JXDBColumn::ParamType outer = requestedDirection_;
    // The two-argument overload has no direction parameter, so the direction travels in this
    // member and the outer value is put back afterwards.
    requestedDirection_ = direction;
    JXDBStatus result = addParamValue(value, address);
    requestedDirection_ = outer;
    return result;
}

JXDBStatus JXDBStoredProcImp::addParamValue(const JXDBValue& value, void* address)
{
    JXDBColumn::ParamType direction = requestedDirection_;
    if (!isValid())
        return *this;
    if (!paramsKnown_)
        paramSchema_ = params(database_.connection(), 0);
    if (paramValues_.entries() < paramSchema_.entries())
        paramValues_.resize(paramSchema_.entries());
    // With two parameters and two slots, a third value without a new setPosition finds no slot at
    // position 2 and gets InvalidPosition.
    JXDBParamValue* slot = paramValues_.at(static_cast<unsigned>(position_));
    if (position_ < 0 || !slot) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", name_), 0, 0);
        return *this;
    }
    if (direction == JXDBColumn::NoParamType)
        direction = paramSchema_[static_cast<unsigned>(position_)].paramType();
    // Last resort, after the caller's direction and the schema's: an address means a value can
    // come back, so the parameter is InOut.
    if (direction == JXDBColumn::NoParamType)
        direction = address ? JXDBColumn::InOut : JXDBColumn::In;
    slot->set(value, direction, address);
    ++position_;
    return *this;
}
