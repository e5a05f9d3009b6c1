// The bind buffers of one result column.
#ifndef JXDB_SYBCTLIB_DATA_H
#define JXDB_SYBCTLIB_DATA_H

#include <memory>

#include <cspublic.h>

#include "JXCollectable.h"
#include "JXDBColumn.h"
#include "JXDBSybCtLibValue.h"

// One column's buffer for an array of rows, with the lengths and null indicators Client-Library
// writes per row, and the application variable a cursor may bind to it. Element sizes follow the
// column's value type: 2 bytes for the small integers, 4 for Int, Long and Float, 8 for Double and
// dates, 35 for Decimal, the storage length for Blob and one more (the terminator) for String.
class JXDBSybCtLibData : public JXCollectable {
public:
    // Zero-filled arrays for `arraySize` rows (at least one).
    JXDBSybCtLibData(const JXDBColumn& column, long arraySize);
    ~JXDBSybCtLibData() override;

    const JXDBColumn& column() const noexcept { return column_; }
    // Bytes per element as bound (the bind's maxlength).
    int32_t elementLength() const noexcept { return elementLength_; }
    CS_INT* lengths() noexcept { return lengths_.get(); }
    CS_SMALLINT* indicators() noexcept { return indicators_.get(); }
    void* buffer() noexcept { return buffer_.get(); }

    // The application variable bound to the column (a cursor's): set, cleared and read.
    void bindApp(JXDBValue::ValueType type, void* address) noexcept;
    void unbindApp() noexcept;
    int appBound() const noexcept { return appBound_; }
    JXDBValue::ValueType appType() const noexcept { return appType_; }
    void* appAddress() const noexcept { return appAddress_; }

    // Bytes of one element for a column of `type` with `storageLength`.
    static long elementBytes(JXDBValue::ValueType type, unsigned storageLength);

private:
    JXDBColumn column_;
    int32_t elementLength_;
    std::unique_ptr<CS_INT[]> lengths_;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<CS_SMALLINT[]> indicators_;
    int32_t appBound_;
    JXDBValue::ValueType appType_;
    void* appAddress_;
};

#endif
