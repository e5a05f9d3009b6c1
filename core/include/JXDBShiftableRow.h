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

    // Give the value at the shift-out position and advance; false (value untouched) past the end.
    bool shiftOut(JXDBValue& value);
    JXDBShiftableRow& operator>>(JXDBValue& value) { shiftOut(value); return *this; }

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
    // Slots past count_ are values of earlier rows, kept so that their buffers serve the next one.
    std::vector<JXDBValue> values_;
    unsigned count_ = 0;
    unsigned in_ = 0;
    unsigned out_ = 0;
};

#endif
