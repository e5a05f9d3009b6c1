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
// dates, 35 for Decimal, the value length for Blob and one more (the terminator) for String. The
// value length is the storage length, or the length limit where that is smaller (text and image
// columns are described as long as a value can ever be).
class JXDBSybCtLibData : public JXCollectable {
public:
    // Arrays for `arraySize` rows (at least one); lengths and indicators zero-filled. The buffer
    // is not filled: only what Client-Library copies into it is ever read, and large text
    // elements then cost memory only as far as values reach. `lengthLimit` (0: none) bounds the
    // value length of character and binary columns.
    JXDBSybCtLibData(const JXDBColumn& column, long arraySize, long lengthLimit = 0);
    ~JXDBSybCtLibData() override;

    const JXDBColumn& column() const noexcept { return column_; }
    // Bytes per element as bound (the bind's maxlength).
    int32_t elementLength() const noexcept { return elementLength_; }
    // The longest value an element takes (the terminator of a character element not counted).
    int32_t valueCapacity() const noexcept;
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
    // The value length of a column's elements: its storage length, held to `lengthLimit` (when
    // not 0) for character and binary columns, text and image among them.
    static unsigned valueLength(const JXDBColumn& column, long lengthLimit);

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
