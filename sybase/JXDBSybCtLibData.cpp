/*
 * Sizes and allocates the memory one result column is fetched into, and remembers which
 * application variable, if any, is to receive its value. The constructor holds the column's length
 * to the limit with valueLength, then derives two sizes from that result: boundLength gives the
 * length told to the bind, elementBytes the space allocated per row. Both must start from the same
 * value length, or a fetch could write past the buffer. Binding and unbinding a variable leaves
 * the fetch buffers as they are.
 */
#include "JXDBSybCtLibData.h"

namespace {

// The element length as bound: the storage length, except where the element is larger.
int32_t boundLength(JXDBValue::ValueType type, unsigned storageLength)
{
    switch (type) {
    case JXDBValue::Decimal:
        return 35;
    case JXDBValue::String:
    case JXDBValue::Duration:
    case JXDBValue::NoType:
        return static_cast<int32_t>(storageLength) + 1;
    default:
        return static_cast<int32_t>(storageLength);
    }
}

}  // namespace

long JXDBSybCtLibData::elementBytes(JXDBValue::ValueType type, unsigned storageLength)
{
    switch (type) {
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
        return 2;
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
    case JXDBValue::Float:
        return 4;
    case JXDBValue::Double:
    case JXDBValue::Date:
    case JXDBValue::DateTime:
        return 8;
    case JXDBValue::Decimal:
        return 35;
    case JXDBValue::Blob:
        return static_cast<long>(storageLength);
    default:
        return static_cast<long>(storageLength) + 1;
    }
}

unsigned JXDBSybCtLibData::valueLength(const JXDBColumn& column, long lengthLimit)
{
    unsigned length = column.storageLength();
    switch (column.type()) {
    // Only these types take the limit; the others keep their storage length whatever the limit is.
    // A String described as 2147483647 long under a limit of 32768 gets 32768 here, and
    // boundLength then makes it 32769.
    case JXDBValue::String:
    case JXDBValue::Blob:
    case JXDBValue::Duration:
    case JXDBValue::NoType:
        if (lengthLimit > 0 && length > static_cast<unsigned long>(lengthLimit))
            length = static_cast<unsigned>(lengthLimit);
        break;
    default:
        break;
    }
    // Room for the terminator stays inside a CS_INT.
    const unsigned largest = 0x7ffffffe;
    return length > largest ? largest : length;
}

JXDBSybCtLibData::JXDBSybCtLibData(const JXDBColumn& column, long arraySize, long lengthLimit)
    : column_(column),
      elementLength_(boundLength(column.type(), valueLength(column, lengthLimit))),
      appBound_(0),
      appType_(JXDBValue::NoType),
      appAddress_(nullptr)
{
    size_t rows = arraySize < 1 ? 1 : static_cast<size_t>(arraySize);
    size_t bytes = static_cast<size_t>(elementBytes(column.type(), valueLength(column, lengthLimit))) * rows;
    lengths_.reset(new CS_INT[rows]());
    // A Blob of value length 0 needs no bytes, yet one is allocated.
    buffer_.reset(new char[bytes > 0 ? bytes : 1]);
    indicators_.reset(new CS_SMALLINT[rows]());
}

int32_t JXDBSybCtLibData::valueCapacity() const noexcept
{
    return JXDBSybCtLibValue::toSybBindType(column_.type()) == CS_CHAR_TYPE ? elementLength_ - 1 : elementLength_;
}

JXDBSybCtLibData::~JXDBSybCtLibData() = default;

void JXDBSybCtLibData::bindApp(JXDBValue::ValueType type, void* address) noexcept
{
    appBound_ = 1;
    appType_ = type;
    // Only the address is kept, so the variable must outlive the binding.
    appAddress_ = address;
}

void JXDBSybCtLibData::unbindApp() noexcept
{
    appBound_ = 0;
    appType_ = JXDBValue::NoType;
    appAddress_ = nullptr;
}
