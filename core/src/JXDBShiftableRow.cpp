/*
 * Holds a row in reusable slots, with separate positions for filling and reading. count_ limits
 * what can be read, while values_ may be longer because clear keeps its slots.
 */
#include "JXDBShiftableRow.h"

JXDBShiftableRow::~JXDBShiftableRow() = default;

// Must run before a slot is written: with count_ 2 and in_ 4, slots 2 and 3 become null if they
// exist, and count_ becomes 5.
void JXDBShiftableRow::coverShiftInPosition() noexcept
{
    if (in_ >= count_) {
        // Slots skipped over by a moved shift-in position hold no value of this row.
        for (unsigned i = count_; i < in_ && i < values_.size(); ++i)
            values_[i].setNull(JXDBValue::NoType);
        count_ = in_ + 1;
    }
}

void JXDBShiftableRow::shiftIn(const JXDBValue& value)
{
    coverShiftInPosition();
    if (in_ < values_.size())
        values_[in_] = value;
    else {
        values_.resize(in_);
        values_.push_back(value);
    }
    ++in_;
}

JXDBValue& JXDBShiftableRow::placeNextSlot()
{
    coverShiftInPosition();
    if (in_ >= values_.size())
        values_.resize(in_ + 1);
    return values_[in_++];
}

bool JXDBShiftableRow::shiftOut(JXDBValue& value)
{
    if (out_ >= count_)
        return false;
    value = values_[out_++];
    return true;
}

const JXDBValue& JXDBShiftableRow::value(unsigned i) const
{
    static const JXDBValue none;
    return i < count_ ? values_[i] : none;
}

void JXDBShiftableRow::clear() noexcept
{
    count_ = 0;
    in_ = 0;
    out_ = 0;
}
