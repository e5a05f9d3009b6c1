/*
 * Translates between Oracle's column types and byte formats and the library's values. Three
 * mappings, to value type, external type and buffer length, describe how a column is fetched, and
 * assign then decodes the fetched bytes by value type. These mappings and assign must agree on
 * each type, since assign trusts the layout the others chose. Dates have their own seven-byte
 * coding, and isLongValue tells which values are too long for a literal.
 */
#include "JXDBOracleValue.h"

#include <cstdint>
#include <cstring>

#include "JXZone.h"

namespace {

// A NUMBER without precision is a floating number; with scale 0 an integer; scale -127 marks FLOAT.
enum class NumberKind { Floating, Integer, Decimal };

// Precision is tested first, so a NUMBER with neither precision nor scale is floating although its
// scale may be 0. NUMBER(10,0) is an integer, while NUMBER(10,2) and the negative scale of
// NUMBER(5,-2) are decimals.
NumberKind numberKind(short precision, short scale)
{
    if (precision == 0)
        return NumberKind::Floating;
    if (scale == 0)
        return NumberKind::Integer;
    if (scale == -127)
        return NumberKind::Floating;
    return NumberKind::Decimal;
}

// Decimal text is fetched NUL-terminated; stop at the element's end if the NUL is missing.
size_t boundedTextLength(const unsigned char* buffer, int length)
{
    if (length <= 0)
        return 0;
    const void* nul = std::memchr(buffer, 0, static_cast<size_t>(length));
    return nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - buffer) : static_cast<size_t>(length);
}

// Room for the text of any NUMBER(precision, scale) value: a sign, the digits before the point (at
// least one), the point, the digits after it and the terminator. NUMBER(38,2) needs 41 bytes.
int decimalTextLength(short precision, short scale)
{
    int digits = precision > 0 ? precision : 0;
    int fraction = scale > 0 ? scale : 0;
    // A negative scale adds digits before the point: NUMBER(5,-2) reaches 9999900, seven digits,
    // and gets 10 bytes. A scale above the precision still needs the leading zero: NUMBER(2,5)
    // gets 1 + 1 + 1 + 5 + 1 = 9.
    int integer = digits - scale > 1 ? digits - scale : 1;
    return 1 + integer + 1 + fraction + 1;
}

}  // namespace

JXDBOracleValue::JXDBOracleValue(JXDBValue::ValueType type, unsigned char* buffer, int length, short indicator)
    : JXDBValue(type)
{
    assign(*this, type, buffer, length, indicator);
}

void JXDBOracleValue::assign(JXDBValue& target, JXDBValue::ValueType type, const unsigned char* buffer, int length,
                             short indicator)
{
    // Only indicator -1 means NULL; other indicators leave the bytes to be decoded. A null keeps
    // its type unless that lies outside Char to Blob, a test that relies on the order of the
    // enumeration.
    if (indicator == -1 || type < JXDBValue::Char || type > JXDBValue::Blob || !buffer) {
        target.setNull(type < JXDBValue::Char || type > JXDBValue::Blob ? JXDBValue::NoType : type);
        return;
    }
    switch (type) {
    case JXDBValue::Char:
        target = static_cast<char>(buffer[0]);
        break;
    case JXDBValue::Long: {
        int32_t v;
        // Copied bytewise because a column's place in a fetch buffer need not be aligned. Exactly
        // four bytes are read whatever `length` says, matching the integer length from
        // toOciBindLength.
        std::memcpy(&v, buffer, sizeof v);
        target.setLong(v);
        break;
    }
    case JXDBValue::Double: {
        double v;
        std::memcpy(&v, buffer, sizeof v);
        target = v;
        break;
    }
    case JXDBValue::Decimal:
        // NUL-terminated text, read no further than the element's returned length.
        target = JXDecimalPortable(JXCString(reinterpret_cast<const char*>(buffer), boundedTextLength(buffer, length)));
        break;
    case JXDBValue::DateTime:
        target = decodeDate(buffer);
        break;
    case JXDBValue::String:
        // The returned length ends the string, not a NUL; a negative length counts as 0.
        target.setString(reinterpret_cast<const char*>(buffer), length > 0 ? static_cast<size_t>(length) : 0);
        break;
    case JXDBValue::Blob:
        target.setBlob(buffer, length > 0 ? static_cast<unsigned>(length) : 0);
        break;
    default:
        // No Oracle column maps to the other kinds: the value stays null.
        target.setNull(type);
        break;
    }
}

JXDBOracleValue::JXDBOracleValue(const JXDBOracleValue& other) : JXDBValue(other) {}

JXDBOracleValue::~JXDBOracleValue() = default;

// A cursor variable has no value type and gives NoType, as unknown types do, although it can be
// bound.
JXDBValue::ValueType JXDBOracleValue::toValueType(short oracleType, short precision, short scale)
{
    switch (oracleType) {
    case JXDBOracleType::VarChar2:
    case JXDBOracleType::Long:
    case JXDBOracleType::RowId:
    case JXDBOracleType::Char:
    case JXDBOracleType::MlsLabel:
        return JXDBValue::String;
    case JXDBOracleType::Number:
        switch (numberKind(precision, scale)) {
        case NumberKind::Floating: return JXDBValue::Double;
        case NumberKind::Integer: return JXDBValue::Long;
        case NumberKind::Decimal: return JXDBValue::Decimal;
        }
        break;
    case JXDBOracleType::Date:
        return JXDBValue::DateTime;
    case JXDBOracleType::Raw:
    case JXDBOracleType::LongRaw:
        return JXDBValue::Blob;
    default:
        break;
    }
    return JXDBValue::NoType;
}

// The external type fixes the bytes assign will meet: NUMBER(10,0) arrives as a binary integer,
// NUMBER as a binary double and NUMBER(10,2) as terminated text. Unknown types give 0.
int JXDBOracleValue::toOciEtype(short oracleType, short precision, short scale)
{
    switch (oracleType) {
    case JXDBOracleType::VarChar2:
        return JXDBOciExternalType::VarChar2;
    case JXDBOracleType::Number:
        switch (numberKind(precision, scale)) {
        case NumberKind::Floating: return JXDBOciExternalType::Float;
        case NumberKind::Integer: return JXDBOciExternalType::Integer;
        case NumberKind::Decimal: return JXDBOciExternalType::String;
        }
        break;
    case JXDBOracleType::Long:
    case JXDBOracleType::RowId:
    case JXDBOracleType::Char:
    case JXDBOracleType::MlsLabel:
        return JXDBOciExternalType::Long;
    case JXDBOracleType::Date:
        return JXDBOciExternalType::Date;
    case JXDBOracleType::Raw:
    case JXDBOracleType::LongRaw:
        return JXDBOciExternalType::LongRaw;
    case JXDBOracleType::CursorVariable:
        return JXDBOciExternalType::Cursor;
    default:
        break;
    }
    return 0;
}

// `storageLength` counts only for VARCHAR2, RAW and CHAR; the other lengths follow from the type,
// or for a NUMBER from its precision and scale. Thus NUMBER gives 8, NUMBER(9,0) 4 and
// NUMBER(10,2) 1 + 8 + 1 + 2 + 1 = 13.
int JXDBOracleValue::toOciBindLength(short oracleType, short precision, short scale, short storageLength)
{
    switch (oracleType) {
    case JXDBOracleType::VarChar2:
    case JXDBOracleType::Raw:
    case JXDBOracleType::Char:
        return storageLength > 0 ? storageLength : 0;
    case JXDBOracleType::Number:
        switch (numberKind(precision, scale)) {
        case NumberKind::Floating: return 8;
        case NumberKind::Integer: return 4;
        case NumberKind::Decimal: return decimalTextLength(precision, scale);
        }
        break;
    case JXDBOracleType::Long:
    case JXDBOracleType::LongRaw:
        // Only the first bytes come with the row; the rest is read piece by piece.
        return 4;
    case JXDBOracleType::RowId:
        return 18;
    case JXDBOracleType::Date:
        return 7;
    case JXDBOracleType::CursorVariable:
        return 64;
    case JXDBOracleType::MlsLabel:
        return 20;
    default:
        break;
    }
    return 0;
}

int JXDBOracleValue::toOciItype(JXCString typeName)
{
    static const struct {
        const char* name;
        int type;
    } names[] = {
        {"VARCHAR2", JXDBOracleType::VarChar2}, {"NUMBER", JXDBOracleType::Number},
        {"DATE", JXDBOracleType::Date},         {"RAW", JXDBOracleType::Raw},
        {"LONG RAW", JXDBOracleType::LongRaw},  {"ROWID", JXDBOracleType::RowId},
        {"CHAR", JXDBOracleType::Char},         {"FLOAT", JXDBOracleType::Number},
        {"LONG", JXDBOracleType::Long},
    };
    // FLOAT shares the NUMBER code, so its precision and scale must still tell the two apart. A
    // name not in the table gives 0.
    for (const auto& entry : names)
        if (typeName == entry.name)
            return entry.type;
    return 0;
}

// The limits themselves still fit a literal: a string of 2000 bytes is written out, one of 2001 is
// bound. Values that are neither string nor blob are never long.
bool JXDBOracleValue::isLongValue(const JXDBValue& value)
{
    if (const JXCString* text = value.stringData())
        return text->length() > MaxStringLiteral;
    if (const JXDBBlob* bytes = value.blobData())
        return bytes->length() > MaxBlobLiteral;
    return false;
}

void JXDBOracleValue::encodeDate(const JXDBDateTime& value, unsigned char bytes[7])
{
    // Every field read in the local zone, as decodeDate builds them.
    JXCivilTime t = value.civil(JXZone::local());
    // Century and year carry an offset of 100 and the time fields an offset of 1, while month and
    // day are stored as they are: 1998-07-15 14:30:05 becomes 119, 198, 7, 15, 15, 31, 6.
    bytes[0] = static_cast<unsigned char>(t.year / 100 + 100);
    bytes[1] = static_cast<unsigned char>(t.year % 100 + 100);
    bytes[2] = static_cast<unsigned char>(t.month);
    bytes[3] = static_cast<unsigned char>(t.day);
    bytes[4] = static_cast<unsigned char>(t.hour + 1);
    bytes[5] = static_cast<unsigned char>(t.minute + 1);
    bytes[6] = static_cast<unsigned char>(t.second + 1);
}

JXDBDateTime JXDBOracleValue::decodeDate(const unsigned char bytes[7])
{
    // The bytes are widened to int before the subtraction, so years before zero decode as well: 53
    // and 88 give -4700 - 12 = -4712. The time bytes must be at least 1, since 0 would wrap to a
    // huge unsigned number.
    int year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
    return JXDBDateTime(year, bytes[2], bytes[3], static_cast<unsigned>(bytes[4] - 1),
                        static_cast<unsigned>(bytes[5] - 1), static_cast<unsigned>(bytes[6] - 1), 0,
                        JXZone::local());
}
