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
    if (position >= 0)
        position_ = position;
}

int JXDBStoredProcImp::paramIndex(const JXCString& name) const
{
    return paramSchema_.index(name, JXCString::IgnoreCase);
}

JXDBStatus JXDBStoredProcImp::addParamValue(const JXDBValue& value, void* address)
{
    return addParamValue(value, address, JXDBColumn::NoParamType);
}

JXDBStatus JXDBStoredProcImp::addParamValue(const JXDBValue& value, void* address, JXDBColumn::ParamType direction)
{
    if (!isValid())
        return *this;
    if (!paramsKnown_)
        paramSchema_ = params(database_.connection(), 0);
    if (paramValues_.entries() < paramSchema_.entries())
        paramValues_.resize(paramSchema_.entries());
    JXDBParamValue* slot = paramValues_.at(static_cast<unsigned>(position_));
    if (position_ < 0 || !slot) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", name_), 0, 0);
        return *this;
    }
    if (direction == JXDBColumn::NoParamType)
        direction = paramSchema_[static_cast<unsigned>(position_)].paramType();
    if (direction == JXDBColumn::NoParamType)
        direction = address ? JXDBColumn::InOut : JXDBColumn::In;
    slot->set(value, direction, address);
    ++position_;
    return *this;
}
