#include "JXDBShiftableRow.h"

JXDBShiftableRow::~JXDBShiftableRow() = default;

void JXDBShiftableRow::shiftIn(const JXDBValue& value)
{
    if (in_ < values_.size())
        values_[in_] = value;
    else {
        values_.resize(in_);
        values_.push_back(value);
    }
    ++in_;
}

bool JXDBShiftableRow::shiftOut(JXDBValue& value)
{
    if (out_ >= values_.size())
        return false;
    value = values_[out_++];
    return true;
}

const JXDBValue& JXDBShiftableRow::value(unsigned i) const
{
    static const JXDBValue none;
    return i < values_.size() ? values_[i] : none;
}

void JXDBShiftableRow::clear() noexcept
{
    values_.clear();
    in_ = 0;
    out_ = 0;
}
