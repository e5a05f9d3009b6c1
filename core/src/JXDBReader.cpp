#include "JXDBReader.h"

#include <optional>

#include "JXDBAllocation.h"
#include "JXDBConnection.h"
#include "JXDBReaderImp.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "JXDBUnbound.h"
#include "JXMessage.h"

JXDBReader::JXDBReader() : JXDBReader(jxdbUnboundStatus("JXDBReader")) {}

JXDBReader::JXDBReader(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBReader::JXDBReader(JXDBReaderImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBReader"); }), imp_(imp)
{
}

bool JXDBReader::isValid() const
{
    return jxdbAllocating("isValid", nullptr, [&] { return imp_ && imp_->status().isValid(); });
}

JXDBStatus JXDBReader::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? imp_->status() : unboundStatus(); });
}

JXDBTable JXDBReader::table() const
{
    return jxdbAllocating("table", imp_, [&] { return imp_ ? imp_->table() : JXDBTable(unboundStatus()); });
}

JXDBConnection JXDBReader::connection() const
{
    return jxdbAllocating("connection", imp_, [&] { return imp_ ? imp_->connection() : JXDBConnection(); });
}

// A row or value that cannot be read for want of memory ends the rows, with NoMem in the reader's
// status: reading on would hand out rows with values missing, and the end of the rows would hide it.
bool JXDBReader::operator()() const
{
    return imp_ && imp_->errorCode() != JXDBStatus::NoMem &&
           jxdbAllocating("fetchRow", imp_, [&] { return (*imp_)() != 0; });
}

JXDBShiftableRow* JXDBReader::currentRow() const
{
    return imp_ ? imp_->currentRow() : nullptr;
}

namespace {

// Integer and floating kinds: between these, an accessor gives what a conversion would.
bool isPlainNumber(JXDBValue::ValueType type)
{
    return type >= JXDBValue::Char && type <= JXDBValue::Double;
}

// The value at the row's shift-out position, which then advances; null past the last value, the
// status then saying so. The value stays in the row: reading it copies only what the target needs.
const JXDBValue* takeValue(JXDBReaderImp* imp)
{
    if (const JXDBValue* taken = imp->currentRow()->takeOut())
        return taken;
    imp->setError(JXDBStatus::InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBReader", "past the last value"),
                  0, 0);
    return nullptr;
}

// The next value as a value of `type`: the row's own when it already is one, is null (which
// every accessor reads as the kind's empty value) or is a plain number read as another; else the
// conversion, made in `converted`. A value that cannot convert gives a null of `type` and the
// status says why. Null when there is no next value.
const JXDBValue* takeValueAs(JXDBReaderImp* imp, JXDBValue::ValueType type, std::optional<JXDBValue>& converted)
{
    if (!imp)
        return nullptr;
    const JXDBValue* taken = takeValue(imp);
    if (!taken || taken->isNull() || taken->type() == type ||
        (isPlainNumber(taken->type()) && isPlainNumber(type)))
        return taken;
    if (!taken->canConvert(type)) {
        imp->setError(JXDBStatus::TypeConversion, 0,
                      JXMessage(JXDB_TYPECONVERSION, JXDBValue::typeName(taken->type()), JXDBValue::typeName(type)),
                      0, 0);
        return &converted.emplace(type);
    }
    return &converted.emplace(taken->convertTo(type));
}

// The next value as it stands (NoType) or as a value of `type` into `value`; false when there was none.
bool nextValue(JXDBReaderImp* imp, JXDBValue::ValueType type, JXDBValue& value)
{
    if (type == JXDBValue::NoType) {
        const JXDBValue* taken = takeValue(imp);
        if (taken)
            value = *taken;
        return taken != nullptr;
    }
    std::optional<JXDBValue> converted;
    const JXDBValue* taken = takeValueAs(imp, type, converted);
    if (!taken)
        return false;
    if (converted)
        value = std::move(*converted);
    else if (taken->type() == type)
        value = *taken;
    else
        value = taken->convertTo(type);
    return true;
}

// Texts and blobs are copied into the target's own buffer, which so serves row after row.
void nextText(JXDBReaderImp* imp, JXCString& target)
{
    std::optional<JXDBValue> converted;
    const JXDBValue* taken = takeValueAs(imp, JXDBValue::String, converted);
    if (!taken)
        return;
    if (const JXCString* text = taken->stringData())
        target = *text;
    else if (converted)
        target = std::move(*converted).asString();
    else
        target = taken->asString();
}

void nextBlob(JXDBReaderImp* imp, JXDBBlob& target)
{
    std::optional<JXDBValue> converted;
    const JXDBValue* taken = takeValueAs(imp, JXDBValue::Blob, converted);
    if (!taken)
        return;
    if (const JXDBBlob* bytes = taken->blobData())
        target = *bytes;
    else if (converted)
        target = std::move(*converted).asBlob();
    else
        target = taken->asBlob();
}

}  // namespace

// A value that cannot be taken for want of memory leaves the target as it was and NoMem in the
// reader's status.
bool JXDBReader::next(JXDBValue::ValueType type, JXDBValue& value) const
{
    return imp_ && jxdbAllocating("operator>>", imp_, [&] { return nextValue(imp_, type, value); });
}

const JXDBReader& JXDBReader::operator>>(JXDBValue& target) const
{
    next(JXDBValue::NoType, target);
    return *this;
}

const JXDBReader& JXDBReader::operator>>(JXCString& target) const
{
    if (imp_)
        jxdbAllocating("operator>>", imp_, [&] { nextText(imp_, target); });
    return *this;
}

const JXDBReader& JXDBReader::operator>>(JXDBBlob& target) const
{
    if (imp_)
        jxdbAllocating("operator>>", imp_, [&] { nextBlob(imp_, target); });
    return *this;
}

// Each typed read takes the next value converted to the variable's kind; a null gives the kind's
// empty value through the accessor.
#define JXDB_READER_SHIFT(TYPE, KIND, ACCESSOR)                                                   \
    const JXDBReader& JXDBReader::operator>>(TYPE& target) const                                  \
    {                                                                                             \
        if (imp_)                                                                                 \
            jxdbAllocating("operator>>", imp_, [&] {                                              \
                std::optional<JXDBValue> converted;                                               \
                if (const JXDBValue* taken = takeValueAs(imp_, JXDBValue::KIND, converted))       \
                    target = static_cast<TYPE>(taken->ACCESSOR());                                \
            });                                                                                   \
        return *this;                                                                             \
    }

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

#undef JXDB_READER_SHIFT
