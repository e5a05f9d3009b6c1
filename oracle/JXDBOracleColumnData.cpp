/*
 * Allocates one batch of row buffers for a select-list column and turns an element's bytes,
 * returned length and indicator back into a value. Element row starts at row times datalength_:
 * with 22-byte elements, row 3 starts at byte 66.
 */
#include "JXDBOracleColumnData.h"

#include "JXDBOracleValue.h"

// datalength_ is declared before buffers_ and so is set first; the allocation depends on that
// order.
JXDBOracleColumnData::JXDBOracleColumnData(int rows, const JXDBColumn& column)
    : datalength_(JXDBOracleValue::toOciBindLength(
          static_cast<short>(column.nativeType()), static_cast<short>(column.precision()),
          static_cast<short>(column.scale()), static_cast<short>(column.storageLength()))),
      valueType_(column.type()),
      nativeType_(column.nativeType()),
      buffers_(new unsigned char[static_cast<size_t>(rows) * static_cast<size_t>(datalength_)]()),
      indicators_(new short[static_cast<size_t>(rows)]()),
      returnlengths_(new unsigned short[static_cast<size_t>(rows)]())
{
}

JXDBOracleColumnData::~JXDBOracleColumnData() = default;

bool JXDBOracleColumnData::isLong() const noexcept
{
    return nativeType_ == JXDBOracleType::Long || nativeType_ == JXDBOracleType::LongRaw;
}

JXDBValue JXDBOracleColumnData::asValue(int row) const
{
    // The caller keeps row below the count given at construction.
    return JXDBOracleValue(valueType_, buffers_.get() + static_cast<size_t>(row) * datalength_, returnlengths_[row],
                           indicators_[row]);
}

void JXDBOracleColumnData::assignValue(int row, JXDBValue& value) const
{
    JXDBOracleValue::assign(value, valueType_, buffers_.get() + static_cast<size_t>(row) * datalength_,
                            returnlengths_[row], indicators_[row]);
}
