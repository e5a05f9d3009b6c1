/*
 * Translates both ways between Client-Library data and core values, without keeping any state.
 * Incoming elements reach initialize() through the constructor or assign(); it picks the reading
 * by native type and uses crack() for dates and jxdbCtConvert() for decimals. The buffers must
 * have been bound with the wider types that toSybBindType() names, since the offsets are computed
 * from those and not from the column's own type. convertAndCopyValue() serves the opposite end,
 * handing a value to an application variable.
 */
#include "JXDBSybCtLibValue.h"

#include <cstring>

namespace {

// Bytes of one CS_DECIMAL bind element.
const long DecimalElementLength = 35;
// Room for the text of any CS-Library decimal: 77 digits, sign, point and terminator.
const long DecimalTextLength = 80;

// Copies the bytes out, so the element need not be aligned for T. The step between rows is
// sizeof(T): row 3 of a CS_INT buffer starts at byte 12.
template <class T> T element(const void* buffer, long row)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(buffer) + row * static_cast<long>(sizeof(T)), sizeof(T));
    return value;
}

}  // namespace

JXDBSybCtLibValue::JXDBSybCtLibValue(CS_CONTEXT* context, JXDBValue::ValueType type, int nativeType, void* buffer,
                                     long length, long row, long elementLength)
    : JXDBValue(type)
{
    if (length != 0)
        initialize(*this, context, nativeType, buffer, length, row, elementLength);
}

JXDBSybCtLibValue::JXDBSybCtLibValue(JXDBValue::ValueType type) : JXDBValue(type) {}

JXDBSybCtLibValue::~JXDBSybCtLibValue() = default;

void JXDBSybCtLibValue::assign(JXDBValue& target, CS_CONTEXT* context, JXDBValue::ValueType type, int nativeType,
                               void* buffer, long length, long row, long elementLength)
{
    // The null comes first because initialize() leaves the target alone when a conversion fails;
    // without it, the previous row's value would show through.
    target.setNull(type);
    if (length != 0)
        initialize(target, context, nativeType, buffer, length, row, elementLength);
}

void JXDBSybCtLibValue::initialize(JXDBValue& target, CS_CONTEXT* context, int nativeType, void* buffer, long length,
                                   long row, long elementLength)
{
    const char* bytes = static_cast<const char*>(buffer);
    switch (nativeType) {
    case CS_CHAR_TYPE:
    case CS_TEXT_TYPE:
    case CS_VARCHAR_TYPE:
        // Rows lie elementLength apart, while length says how much of the element is filled. With
        // elements of 256 bytes, row 2 and length 5, bytes 512 to 516 are taken.
        target.setString(bytes + row * elementLength, static_cast<size_t>(length));
        break;
    case CS_BINARY_TYPE:
    case CS_IMAGE_TYPE:
    case CS_VARBINARY_TYPE:
        target.setBlob(bytes + row * elementLength, static_cast<unsigned>(length));
        break;
    case CS_TINYINT_TYPE:
    case CS_SMALLINT_TYPE:
    case CS_BIT_TYPE:
        // The step is the 16-bit element, not the column's own width: row 3 of a CS_BIT column is
        // read at byte 6.
        target = static_cast<short>(element<CS_SMALLINT>(buffer, row));
        break;
    case CS_INT_TYPE:
        target.setLong(element<CS_INT>(buffer, row));
        break;
    case CS_REAL_TYPE:
        target = element<CS_REAL>(buffer, row);
        break;
    case CS_FLOAT_TYPE:
        target = element<CS_FLOAT>(buffer, row);
        break;
    case CS_DATETIME_TYPE:
    case CS_DATETIME4_TYPE: {
        // CS_DATETIME4 columns are read as the full CS_DATETIME too, which is why crack() is given
        // CS_DATETIME_TYPE whatever the native type is. The instant 0 is a mere starting value and
        // is not stored when cracking fails.
        CS_DATETIME copy = element<CS_DATETIME>(buffer, row);
        JXDBDateTime when = JXDBDateTime::fromMillis(0);
        if (crack(context, CS_DATETIME_TYPE, &copy, when))
            target = when;
        break;
    }
    case CS_MONEY_TYPE:
    case CS_MONEY4_TYPE:
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: {
        // Decimals travel as text: CS-Library writes the digits and JXDecimalPortable parses them.
        // The array starts zeroed and its last byte is not offered to CS-Library, so the text
        // stays terminated. Elements lie 35 bytes apart, so row 2 starts at byte 70.
        char text[DecimalTextLength] = {};
        if (jxdbCtConvert(context, const_cast<char*>(bytes) + row * DecimalElementLength, CS_DECIMAL_TYPE,
                          DecimalElementLength, CS_CHAR_TYPE, text, DecimalTextLength - 1, CS_SRC_VALUE,
                          CS_SRC_VALUE))
            target = JXDecimalPortable(text);
        break;
    }
    default:
        break;
    }
}

// Writes `result` only on success, so the caller's starting value survives a failure. `datatype`
// must describe the layout of `data`, since CS-Library reads the bytes by it.
bool JXDBSybCtLibValue::crack(CS_CONTEXT* context, long datatype, void* data, JXDBDateTime& result)
{
    CS_DATEREC record = {};
    if (cs_dt_crack(context, static_cast<CS_INT>(datatype), data, &record) != CS_SUCCEED)
        return false;
    // CS-Library counts months from 0, the core from 1.
    result = JXDBDateTime(record.dateyear, static_cast<unsigned>(record.datemonth + 1),
                          static_cast<unsigned>(record.datedmonth), static_cast<unsigned>(record.datehour),
                          static_cast<unsigned>(record.dateminute), static_cast<unsigned>(record.datesecond),
                          static_cast<unsigned>(record.datemsecond), JXZone::local());
    return true;
}

JXDBDateTime JXDBSybCtLibValue::crackDate(CS_CONTEXT* context, long datatype, void* data)
{
    // This starting value is what the caller gets after a failed crack, so a failure cannot be
    // told apart from a real date at that instant.
    JXDBDateTime result = JXDBDateTime::fromMillis(0);
    crack(context, datatype, data, result);
    return result;
}

// The groups match the cases of initialize(), so a value's type agrees with what is stored in it.
// A datatype added to one switch belongs in the other as well.
JXDBValue::ValueType JXDBSybCtLibValue::toValueType(long datatype)
{
    switch (datatype) {
    case CS_CHAR_TYPE:
    case CS_TEXT_TYPE:
    case CS_VARCHAR_TYPE:
        return JXDBValue::String;
    case CS_BINARY_TYPE:
    case CS_IMAGE_TYPE:
    case CS_VARBINARY_TYPE:
        return JXDBValue::Blob;
    case CS_TINYINT_TYPE:
    case CS_SMALLINT_TYPE:
    case CS_BIT_TYPE:
        return JXDBValue::Short;
    case CS_INT_TYPE:
        return JXDBValue::Long;
    case CS_REAL_TYPE:
        return JXDBValue::Float;
    case CS_FLOAT_TYPE:
        return JXDBValue::Double;
    case CS_DATETIME_TYPE:
    case CS_DATETIME4_TYPE:
        return JXDBValue::DateTime;
    case CS_MONEY_TYPE:
    case CS_MONEY4_TYPE:
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE:
        return JXDBValue::Decimal;
    default:
        return JXDBValue::NoType;
    }
}

// Not the inverse of toValueType(): a CS_TINYINT column becomes Short and is bound as CS_SMALLINT,
// and a CS_MONEY column becomes Decimal and is bound as CS_DECIMAL. These widened elements are the
// ones initialize() reads.
int JXDBSybCtLibValue::toSybBindType(JXDBValue::ValueType type)
{
    switch (type) {
    case JXDBValue::NoType:
    case JXDBValue::String:
        return CS_CHAR_TYPE;
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
        return CS_TINYINT_TYPE;
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
        return CS_SMALLINT_TYPE;
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
        return CS_INT_TYPE;
    case JXDBValue::Float:
        return CS_REAL_TYPE;
    case JXDBValue::Double:
        return CS_FLOAT_TYPE;
    case JXDBValue::Decimal:
        return CS_DECIMAL_TYPE;
    case JXDBValue::Date:
    case JXDBValue::DateTime:
        return CS_DATETIME_TYPE;
    case JXDBValue::Blob:
        return CS_IMAGE_TYPE;
    default:
        return -1;
    }
}

// The result can be passed straight to toValueType(): code 106 gives CS_DECIMAL_TYPE and then
// Decimal, while an unlisted code gives -1 and then NoType.
int JXDBSybCtLibValue::toCtLibType(int catalogType)
{
    switch (catalogType) {
    case 34: return CS_IMAGE_TYPE;
    case 35: return CS_TEXT_TYPE;
    case 37: case 45: return CS_BINARY_TYPE;
    case 38: case 56: return CS_INT_TYPE;
    case 39: case 47: return CS_CHAR_TYPE;
    case 48: return CS_TINYINT_TYPE;
    case 50: return CS_BIT_TYPE;
    case 52: return CS_SMALLINT_TYPE;
    case 55: case 106: return CS_DECIMAL_TYPE;
    case 58: return CS_DATETIME4_TYPE;
    case 59: return CS_REAL_TYPE;
    case 60: case 110: return CS_MONEY_TYPE;
    case 61: case 111: return CS_DATETIME_TYPE;
    case 62: case 109: return CS_FLOAT_TYPE;
    case 63: case 108: return CS_NUMERIC_TYPE;
    case 122: return CS_MONEY4_TYPE;
    default: return -1;
    }
}

int JXDBSybCtLibValue::convertAndCopyValue(const JXDBValue& value, JXDBValue::ValueType target, void* destination)
{
    // A null value skips the conversion test, so for a supported target the accessor's answer for
    // null is written and 1 returned. A caller that must tell null apart has to ask isNull()
    // itself.
    if (!value.isNull() && !value.canConvert(target))
        return 0;
    // Rejects numbers outside the enumeration's range up to Blob, which a cast from an integer
    // could bring in.
    if (static_cast<int>(target) < 0 || static_cast<int>(target) > JXDBValue::Blob)
        return 0;
    switch (target) {
    // Counts as success although the destination is not touched.
    case JXDBValue::NoType:
        return 1;
    case JXDBValue::Char:
        *static_cast<char*>(destination) = value.asChar();
        return 1;
    case JXDBValue::UnsignedChar:
        *static_cast<unsigned char*>(destination) = value.asUnsignedChar();
        return 1;
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
        return 0;
    case JXDBValue::Short:
        *static_cast<short*>(destination) = value.asShort();
        return 1;
    case JXDBValue::UnsignedShort:
        *static_cast<unsigned short*>(destination) = value.asUnsignedShort();
        return 1;
    case JXDBValue::Int:
        *static_cast<int32_t*>(destination) = value.asInt();
        return 1;
    case JXDBValue::UnsignedInt:
        *static_cast<uint32_t*>(destination) = value.asUnsignedInt();
        return 1;
    // Long is 32 bits here. On a platform with an 8-byte long, a destination declared as long
    // would have only half its bytes set.
    case JXDBValue::Long:
        *static_cast<int32_t*>(destination) = value.asLong();
        return 1;
    case JXDBValue::UnsignedLong:
        *static_cast<uint32_t*>(destination) = value.asUnsignedLong();
        return 1;
    case JXDBValue::Float:
        *static_cast<float*>(destination) = value.asFloat();
        return 1;
    case JXDBValue::Double:
        *static_cast<double*>(destination) = value.asDouble();
        return 1;
    // From here on most targets are class objects filled by assignment, so the destination must
    // already be constructed; raw memory will not do.
    case JXDBValue::Decimal:
        *static_cast<JXDecimalPortable*>(destination) = value.asDecimal();
        return 1;
    case JXDBValue::Date:
        *static_cast<JXDate*>(destination) = value.asDate();
        return 1;
    case JXDBValue::DateTime:
        *static_cast<JXDBDateTime*>(destination) = value.asDateTime();
        return 1;
    case JXDBValue::Duration:
        // Durations are not a Sybase datatype: nothing is copied.
        return 0;
    case JXDBValue::String:
        *static_cast<JXCString*>(destination) = value.asString();
        return 1;
    case JXDBValue::Blob:
        *static_cast<JXDBBlob*>(destination) = value.asBlob();
        return 1;
    }
    return 0;
}

int JXDBSybCtLibValue::jxdbCtConvert(CS_CONTEXT* context, void* source, long sourceType, long sourceLength,
                                     long destinationType, void* destination, long destinationLength,
                                     long destinationPrecision, long destinationScale)
{
    // Both formats start zeroed so that the members not set below hold no stray values.
    CS_DATAFMT sourceFormat = {};
    sourceFormat.datatype = static_cast<CS_INT>(sourceType);
    sourceFormat.maxlength = static_cast<CS_INT>(sourceLength);
    sourceFormat.locale = nullptr;
    CS_DATAFMT destinationFormat = {};
    destinationFormat.datatype = static_cast<CS_INT>(destinationType);
    destinationFormat.format = CS_FMT_NULLTERM;
    destinationFormat.maxlength = static_cast<CS_INT>(destinationLength);
    destinationFormat.precision = static_cast<CS_INT>(destinationPrecision);
    destinationFormat.scale = static_cast<CS_INT>(destinationScale);
    destinationFormat.locale = nullptr;
    // Success is judged by this length and not by the return code: it starts as CS_UNUSED, and if
    // it still holds that after cs_convert, the conversion counts as failed.
    CS_INT resultLength = CS_UNUSED;
    cs_convert(context, &sourceFormat, source, &destinationFormat, destination, &resultLength);
    return resultLength != CS_UNUSED ? 1 : 0;
}
