/*
 * Converts one column's value between the application's bound variable, a byte buffer inherited
 * from JXDBBlob, and JXDBValue objects. Inbound, convertToData encodes a value into the buffer
 * through putValue; outbound, convertToApp copies or decodes the buffer into the variable. The
 * buffer's bytes, returnLength and indicator form one shared state: decoding reads all three, so
 * they must be set together. convertToValue and convertToString bypass the buffer and read the
 * variable directly, while bufferValue decodes the buffer and ignores the variable. Failures are
 * reported through the JXDBStatus argument.
 */
#include "JXDBOracleData.h"

#include <cstdint>
#include <cstring>

#include "JXDBOracleValue.h"
#include "JXDBPhraseBook.h"
#include "JXDBStatus.h"
#include "JXMessage.h"

namespace {

// Message for conversions refused with NotSupported, in convertToData and convertToValue; a
// refused delivery to the variable reports TypeConversion instead.
JXCString conversionRefused()
{
    return JXMessage(JXDB_NOTSUPPORTED, "Type conversion", "Oracle");
}

// T is deduced from the accessor's return type, so that type decides how many bytes are written.
// The address must point to a live object of exactly that type, because this is an assignment and
// not a construction.
template <class T> void copyOut(void* address, const T& v)
{
    *static_cast<T*>(address) = v;
}

// The caller names T from the declared variable type; nothing here can check that the address
// really holds one.
template <class T> const T& in(const void* address)
{
    return *static_cast<const T*>(address);
}

}  // namespace

// valueType tells how the buffer's bytes are encoded and decoded, while oracleType selects the
// size limit in putValue.
JXDBOracleData::JXDBOracleData(unsigned capacity, short oracleType, JXDBValue::ValueType valueType, int externalType)
    : JXDBBlob(capacity), valueType(valueType), oracleType(oracleType), externalType(externalType)
{
}

JXDBOracleData::~JXDBOracleData() = default;

// Stores the bytes and their length but leaves the indicator to the caller. On false, the previous
// bytes and length are still in place.
bool JXDBOracleData::putValue(const void* bytes, unsigned count, JXDBStatus& status)
{
    // The limits apply only to a value that exceeds the present capacity; LONG and LONG RAW
    // columns have their own limit.
    if (count > capacity()) {
        bool isLong = oracleType == JXDBOracleType::Long || oracleType == JXDBOracleType::LongRaw;
        if (count > (isLong ? MaxLongBoundLength : MaxBoundLength)) {
            status.changeError(JXDBStatus::NotSupported, 0,
                               JXMessage(JXDB_NOTSUPPORTED, "Value longer than its buffer", "Oracle"), 0, 0);
            return false;
        }
    }
    putBytes(bytes, count, 0, 256);
    returnLength = static_cast<unsigned short>(count);
    return true;
}

// Encodes a value in the buffer's own type, whatever type it arrives in. A refused conversion
// leaves the buffer, length and indicator untouched.
void JXDBOracleData::convertToData(const JXDBValue& value, JXDBStatus& status)
{
    if (!value.canConvert(valueType)) {
        status.changeError(JXDBStatus::NotSupported, 0, conversionRefused(), 0, 0);
        return;
    }
    if (value.isNull()) {
        // The old bytes stay in the buffer, so the indicator must be consulted before the data is
        // used.
        indicator = -1;
        returnLength = 0;
        return;
    }
    bool written = true;
    switch (valueType) {
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar: {
        char v = value.asChar();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort: {
        short v = value.asShort();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt: {
        int v = value.asInt();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong: {
        // Long is four bytes in the buffer on every platform, matching the size convertToApp
        // copies; a native long may be eight.
        int32_t v = value.asLong();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Float: {
        float v = value.asFloat();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Double: {
        double v = value.asDouble();
        written = putValue(&v, sizeof v, status);
        break;
    }
    case JXDBValue::Decimal: {
        // The buffer's external type is NUL-terminated text: the decimal goes in as its text.
        JXCString text = value.asDecimal().asString();
        text.append('\0');
        written = putValue(text.data(), static_cast<unsigned>(text.length()), status);
        // The stored bytes include the terminator but the length must not: "12.5" takes five bytes
        // and gives a returnLength of 4.
        if (written)
            returnLength = static_cast<unsigned short>(text.length() - 1);
        break;
    }
    case JXDBValue::Date:
    case JXDBValue::DateTime: {
        unsigned char bytes[7];
        JXDBOracleValue::encodeDate(value.asDateTime(), bytes);
        written = putValue(bytes, sizeof bytes, status);
        break;
    }
    case JXDBValue::String: {
        JXCString text = value.asString();
        written = putValue(text.data(), static_cast<unsigned>(text.length()), status);
        break;
    }
    case JXDBValue::Blob: {
        JXDBBlob bytes = value.asBlob();
        written = putValue(bytes.data(), bytes.length(), status);
        break;
    }
    default:
        // Tiny, UnsignedTiny and Duration have no buffer form.
        break;
    }
    // Clears a null left by an earlier value; after a failed putValue the indicator keeps its
    // former state.
    if (written)
        indicator = 0;
}

// Does nothing for a column without a variable. Otherwise it takes a direct copy where possible
// and the general conversion for the rest.
void JXDBOracleData::convertToApp(JXDBStatus& status)
{
    if (!appAddress)
        return;
    // A null must not take the direct copy, which would deliver stale bytes as a value. Types that
    // leave size at 0, such as String or Decimal, are objects in the application and cannot be
    // filled by memcpy.
    if (indicator != -1 && appType == valueType) {
        unsigned size = 0;
        switch (appType) {
        case JXDBValue::Char:
        case JXDBValue::UnsignedChar: size = 1; break;
        case JXDBValue::Short:
        case JXDBValue::UnsignedShort: size = 2; break;
        case JXDBValue::Int:
        case JXDBValue::UnsignedInt:
        case JXDBValue::Long:
        case JXDBValue::UnsignedLong:
        case JXDBValue::Float: size = 4; break;
        case JXDBValue::Double: size = 8; break;
        default: break;
        }
        // The capacity test keeps the copy from reading past a buffer smaller than the type.
        if (size != 0 && size <= capacity()) {
            std::memcpy(appAddress, data(), size);
            return;
        }
    }
    convertOciToApp(status);
}

// Decodes the buffer as valueType, then asks for it as appType; when that pair cannot be
// converted, the variable keeps its old content.
void JXDBOracleData::convertOciToApp(JXDBStatus& status)
{
    JXDBOracleValue value(valueType, data(), returnLength, indicator);
    if (!value.canConvert(appType)) {
        status.setError(JXDBStatus::TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION), 0, 0);
        return;
    }
    switch (appType) {
    case JXDBValue::Char: copyOut(appAddress, value.asChar()); break;
    case JXDBValue::UnsignedChar: copyOut(appAddress, value.asUnsignedChar()); break;
    case JXDBValue::Short: copyOut(appAddress, value.asShort()); break;
    case JXDBValue::UnsignedShort: copyOut(appAddress, value.asUnsignedShort()); break;
    case JXDBValue::Int: copyOut(appAddress, value.asInt()); break;
    case JXDBValue::UnsignedInt: copyOut(appAddress, value.asUnsignedInt()); break;
    case JXDBValue::Long: copyOut(appAddress, value.asLong()); break;
    case JXDBValue::UnsignedLong: copyOut(appAddress, value.asUnsignedLong()); break;
    case JXDBValue::Float: copyOut(appAddress, value.asFloat()); break;
    case JXDBValue::Double: copyOut(appAddress, value.asDouble()); break;
    case JXDBValue::Decimal: copyOut(appAddress, value.asDecimal()); break;
    case JXDBValue::Date: copyOut(appAddress, value.asDate()); break;
    case JXDBValue::DateTime: copyOut(appAddress, value.asDateTime()); break;
    case JXDBValue::Duration: copyOut(appAddress, value.asDuration()); break;
    case JXDBValue::String: copyOut(appAddress, value.asString()); break;
    case JXDBValue::Blob: *static_cast<JXDBBlob*>(appAddress) = value.asBlob(); break;
    default:
        // Tiny and UnsignedTiny variables are not written.
        break;
    }
}

// Wraps the variable's present content, so a change made by the application after the fetch is
// seen. Without an address the result carries only the type.
JXDBValue JXDBOracleData::appValue() const
{
    if (!appAddress)
        return JXDBValue(appType);
    switch (appType) {
    case JXDBValue::Char: return JXDBValue(in<char>(appAddress));
    case JXDBValue::UnsignedChar: return JXDBValue(in<unsigned char>(appAddress));
    case JXDBValue::Short: return JXDBValue(in<short>(appAddress));
    case JXDBValue::UnsignedShort: return JXDBValue(in<unsigned short>(appAddress));
    case JXDBValue::Int: return JXDBValue(in<int>(appAddress));
    case JXDBValue::UnsignedInt: return JXDBValue(in<unsigned int>(appAddress));
    // The named factories keep the Long type: where int32_t is plain int, the ordinary constructor
    // would produce an Int value.
    case JXDBValue::Long: return JXDBValue::makeLong(in<int32_t>(appAddress));
    case JXDBValue::UnsignedLong: return JXDBValue::makeUnsignedLong(in<uint32_t>(appAddress));
    case JXDBValue::Float: return JXDBValue(in<float>(appAddress));
    case JXDBValue::Double: return JXDBValue(in<double>(appAddress));
    case JXDBValue::Decimal: return JXDBValue(in<JXDecimalPortable>(appAddress));
    case JXDBValue::Date: return JXDBValue(in<JXDate>(appAddress));
    case JXDBValue::DateTime: return JXDBValue(in<JXDBDateTime>(appAddress));
    case JXDBValue::Duration: return JXDBValue(in<JXDBDuration>(appAddress));
    case JXDBValue::String: return JXDBValue(in<JXCString>(appAddress));
    case JXDBValue::Blob: return JXDBValue(in<JXDBBlob>(appAddress));
    default: return JXDBValue();
    }
}

// Gives the variable's value in the column's type: an Int variable holding 42 bound to a Decimal
// column yields the decimal 42. On refusal the result has the right type but no content, so
// callers must check the status.
JXDBValue JXDBOracleData::convertToValue(JXDBStatus& status) const
{
    JXDBValue variable = appValue();
    if (!variable.canConvert(valueType)) {
        status.changeError(JXDBStatus::NotSupported, 0, conversionRefused(), 0, 0);
        return JXDBValue(valueType);
    }
    if (appType == JXDBValue::NoType || valueType == JXDBValue::Duration)
        return JXDBValue(valueType);
    return variable.convertTo(valueType);
}

// The book is dereferenced unchecked and must not be null. Text is returned even after a refused
// conversion, so the status decides whether it may be used.
JXCString JXDBOracleData::convertToString(const JXDBPhraseBook* book, JXDBStatus& status)
{
    return convertToValue(status).asString(*book, status);
}

// Decodes with the same type, length and indicator as convertOciToApp, so a null column stays null
// here.
JXDBValue JXDBOracleData::bufferValue()
{
    return JXDBOracleValue(valueType, data(), returnLength, indicator);
}
