#ifndef JXDBSHIFTABLEROW_H
#define JXDBSHIFTABLEROW_H

#include <vector>

#include "JXDBValue.h"

// One row of values on its way from an access library to the application: the library shifts the
// row's values in, in column order (shiftIn); the reader shifts them out again (operator>>). Both
// sides keep a position of their own.
class JXDBShiftableRow {
public:
    JXDBShiftableRow() = default;
    virtual ~JXDBShiftableRow();

    // Take the next value of the row: it is stored at the shift-in position, which then advances.
    virtual void shiftIn(const JXDBValue& value);
    JXDBShiftableRow& operator<<(const JXDBValue& value) { shiftIn(value); return *this; }
    // The slot at the shift-in position, which then advances, as shiftIn would store into it: the
    // caller sets the whole value there. The slot still holds what an earlier row left in it (a
    // null of no type when new), so that a value of the same kind reuses its buffers. The reference
    // stays valid until the next shift-in.
    JXDBValue& nextSlot()
    {
        // A row filled in column order over the slots of earlier rows takes the short way.
        if (in_ == count_ && in_ < values_.size()) {
            count_ = ++in_;
            return values_[in_ - 1];
        }
        return placeNextSlot();
    }

    // Give the value at the shift-out position and advance; false (value untouched) past the end.
    bool shiftOut(JXDBValue& value);
    JXDBShiftableRow& operator>>(JXDBValue& value) { shiftOut(value); return *this; }

    // The value at the shift-out position, which then advances; null (position unchanged) past
    // the end. The value stays the row's, valid until the next shift-in or clear.
    const JXDBValue* takeOut() noexcept { return out_ < count_ ? &values_[out_++] : nullptr; }

    // Number of values in the row.
    unsigned entries() const noexcept { return count_; }
    // Value i (a null value of no type out of range).
    const JXDBValue& value(unsigned i) const;

    unsigned shiftInPosition() const noexcept { return in_; }
    void setShiftInPosition(unsigned position) noexcept { in_ = position; }
    unsigned shiftOutPosition() const noexcept { return out_; }
    void setShiftOutPosition(unsigned position) noexcept { out_ = position; }

    // Empty the row for the next one: no values, both positions 0 (buffers are kept).
    void clear() noexcept;

private:
    // Makes in_ a slot of the row (count_ covers it, skipped slots made null of no type).
    void coverShiftInPosition() noexcept;
    // nextSlot past the slots kept or after a moved shift-in position.
    JXDBValue& placeNextSlot();

    // Slots past count_ are values of earlier rows, kept so that their buffers serve the next one.
    std::vector<JXDBValue> values_;
    unsigned count_ = 0;
    unsigned in_ = 0;
    unsigned out_ = 0;
};

#endif
