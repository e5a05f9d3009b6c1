#include "JXDBReader.h"

#include "JXDBConnection.h"
#include "JXDBReaderImp.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"
#include "JXMessage.h"

JXDBReader::JXDBReader() : JXDBReader(jxdbUnboundStatus("JXDBReader")) {}

JXDBReader::JXDBReader(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBReader::JXDBReader(JXDBReaderImp* imp) : JXDBHandle(imp, jxdbUnboundStatus("JXDBReader")), imp_(imp) {}

bool JXDBReader::isValid() const { return imp_ && imp_->status().isValid(); }
JXDBStatus JXDBReader::status() const { return imp_ ? imp_->status() : unboundStatus(); }
JXDBTable JXDBReader::table() const { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); }
JXDBConnection JXDBReader::connection() const { return imp_ ? imp_->connection() : JXDBConnection(); }

bool JXDBReader::operator()() const
{
    return imp_ && (*imp_)() != 0;
}

JXDBShiftableRow* JXDBReader::currentRow() const
{
    return imp_ ? imp_->currentRow() : nullptr;
}

bool JXDBReader::next(JXDBValue::ValueType type, JXDBValue& value) const
{
    if (!imp_)
        return false;
    JXDBValue taken;
    if (!imp_->currentRow()->shiftOut(taken)) {
        imp_->setError(JXDBStatus::InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBReader", "past the last value"),
                       0, 0);
        return false;
    }
    if (type == JXDBValue::NoType) {
        value = std::move(taken);
        return true;
    }
    if (!taken.isNull() && !taken.canConvert(type)) {
        imp_->setError(JXDBStatus::TypeConversion, 0,
                       JXMessage(JXDB_TYPECONVERSION, JXDBValue::typeName(taken.type()), JXDBValue::typeName(type)),
                       0, 0);
        value = JXDBValue(type);
        return true;
    }
    value = taken.convertTo(type);
    return true;
}

const JXDBReader& JXDBReader::operator>>(JXDBValue& target) const
{
    next(JXDBValue::NoType, target);
    return *this;
}

// Each typed read takes the next value converted to the variable's kind; a null gives the kind's
// empty value through the accessor.
#define JXDB_READER_SHIFT(TYPE, KIND, ACCESSOR)                        \
    const JXDBReader& JXDBReader::operator>>(TYPE& target) const       \
    {                                                                  \
        JXDBValue value;                                               \
        if (next(JXDBValue::KIND, value))                              \
            target = static_cast<TYPE>(std::move(value).ACCESSOR());   \
        return *this;                                                  \
    }

JXDB_READER_SHIFT(JXCString, String, asString)
JXDB_READER_SHIFT(char, Char, asChar)
JXDB_READER_SHIFT(unsigned char, UnsignedChar, asUnsignedChar)
JXDB_READER_SHIFT(short, Short, asShort)
JXDB_READER_SHIFT(unsigned short, UnsignedShort, asUnsignedShort)
JXDB_READER_SHIFT(int, Int, asInt)
JXDB_READER_SHIFT(unsigned int, UnsignedInt, asUnsignedInt)
JXDB_READER_SHIFT(long, Long, asLong)
JXDB_READER_SHIFT(unsigned long, UnsignedLong, asUnsignedLong)
JXDB_READER_SHIFT(float, Float, asFloat)
JXDB_READER_SHIFT(double, Double, asDouble)
JXDB_READER_SHIFT(JXDecimalPortable, Decimal, asDecimal)
JXDB_READER_SHIFT(JXDate, Date, asDate)
JXDB_READER_SHIFT(JXDBDateTime, DateTime, asDateTime)
JXDB_READER_SHIFT(JXDBDuration, Duration, asDuration)
JXDB_READER_SHIFT(JXDBBlob, Blob, asBlob)

#undef JXDB_READER_SHIFT
