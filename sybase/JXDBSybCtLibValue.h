// Conversions between Client-Library data and the core's values: the value built from one element
// of a bind buffer, the three type maps, the copy into application variables and cs_convert.
#ifndef JXDB_SYBCTLIB_VALUE_H
#define JXDB_SYBCTLIB_VALUE_H

#include <cspublic.h>

#include "JXDBDateTime.h"
#include "JXDBValue.h"

// A core value read from element `row` of a bind buffer, interpreted by the column's Open Client
// datatype (its native type):
//   CS_CHAR, CS_TEXT, CS_VARCHAR           String of `length` bytes at row * elementLength
//   CS_BINARY, CS_IMAGE, CS_VARBINARY      Blob of `length` bytes at row * elementLength
//   CS_TINYINT, CS_SMALLINT, CS_BIT        Short from a 16-bit element (bound as CS_SMALLINT)
//   CS_INT                                 Long from a 32-bit element
//   CS_REAL / CS_FLOAT                     Float / Double
//   CS_DATETIME, CS_DATETIME4              DateTime from an 8-byte CS_DATETIME element
//   CS_MONEY(4), CS_NUMERIC, CS_DECIMAL    Decimal from a 35-byte CS_DECIMAL element
// A length of 0 (a null element, or an empty text or binary value) gives a null value of the
// column's type; other native types stay null too.
class JXDBSybCtLibValue : public JXDBValue {
public:
    JXDBSybCtLibValue(CS_CONTEXT* context, JXDBValue::ValueType type, int nativeType, void* buffer, long length,
                      long row, long elementLength);
    // A null value of `type`, to be filled with assign.
    explicit JXDBSybCtLibValue(JXDBValue::ValueType type = JXDBValue::NoType);
    ~JXDBSybCtLibValue() override;

    // Makes `target` what the constructor above would build, reusing its buffers when it already
    // holds a value of `type` (the reader fills the row's own slot with it, row after row).
    static void assign(JXDBValue& target, CS_CONTEXT* context, JXDBValue::ValueType type, int nativeType,
                       void* buffer, long length, long row, long elementLength);
    // Reads element `row` (length not 0) by `nativeType` into `target`; an element that cannot be
    // converted (a decimal or a date CS-Library refuses) leaves the value null, the reason having
    // gone to the CS-Library message callback.
    static void initialize(JXDBValue& target, CS_CONTEXT* context, int nativeType, void* buffer, long length,
                           long row, long elementLength);

    // The date-time of a CS_DATETIME (datatype CS_DATETIME_TYPE) or CS_DATETIME4 in the local zone;
    // the instant 0 when CS-Library cannot crack it.
    static JXDBDateTime crackDate(CS_CONTEXT* context, long datatype, void* data);

    // Open Client datatype to core value type; NoType for what has no value type.
    static JXDBValue::ValueType toValueType(long datatype);
    // Core value type to the datatype it is bound or passed as; -1 for Duration and unknown types.
    static int toSybBindType(JXDBValue::ValueType type);
    // Type code of the server's systypes catalog to the Open Client datatype; -1 when unknown.
    static int toCtLibType(int catalogType);

    // Writes `value` converted to `target` at `destination`, which points to an object of the
    // target's type (char, short, int32_t for Int and Long, float, double, JXDecimalPortable, JXDate,
    // JXDBDateTime, JXCString, JXDBBlob). Returns 1 when written, 0 when the
    // value cannot convert (nothing written), for Tiny and UnsignedTiny (no accessor), for
    // Duration (not a Sybase datatype) and for unknown targets; nothing is written then.
    static int convertAndCopyValue(const JXDBValue& value, JXDBValue::ValueType target, void* destination);

    // cs_convert of `source` (sourceType, sourceLength bytes) into `destination` (destinationType,
    // null-terminated character format, destinationLength bytes, the precision and scale given,
    // CS_SRC_VALUE for the source's). 1 when CS-Library wrote a result, else 0.
    static int jxdbCtConvert(CS_CONTEXT* context, void* source, long sourceType, long sourceLength,
                             long destinationType, void* destination, long destinationLength,
                             long destinationPrecision, long destinationScale);

private:
    static bool crack(CS_CONTEXT* context, long datatype, void* data, JXDBDateTime& result);
};

#endif
