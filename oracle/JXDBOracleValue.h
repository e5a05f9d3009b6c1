// The Oracle library's type tables and the builder of core values from OCI buffer elements.
#ifndef JXDB_ORACLE_VALUE_H
#define JXDB_ORACLE_VALUE_H

#include "JXCString.h"
#include "JXDBValue.h"

// Oracle internal data types, as the describe calls report them.
namespace JXDBOracleType {
enum : short {
    VarChar2 = 1,
    Number = 2,
    Long = 8,
    RowId = 11,
    Date = 12,
    Raw = 23,
    LongRaw = 24,
    Char = 96,
    CursorVariable = 102,
    MlsLabel = 106
};
}

// OCI external data types used to define and bind buffers.
namespace JXDBOciExternalType {
enum : int {
    VarChar2 = 1,   // text with a separate length
    Integer = 3,    // 4-byte signed binary integer, machine order
    Float = 4,      // 8-byte double
    String = 5,     // NUL-terminated text
    Long = 8,       // text
    RowId = 11,     // the 16-byte row address of a fetched row
    Date = 12,      // the 7-byte Oracle date
    LongRaw = 24,   // bytes
    Cursor = 102    // a 64-byte cursor data area
};
}

// A core value built from one element of an OCI buffer. The four static functions are the
// library's only type tables: every describe, define, bind and conversion goes through them.
class JXDBOracleValue : public JXDBValue {
public:
    // Builds a value of `type` from `length` bytes at `buffer` with OCI indicator `indicator`:
    // null when the indicator is -1 or the type is not one an Oracle column maps to.
    JXDBOracleValue(JXDBValue::ValueType type, unsigned char* buffer, int length, short indicator);
    JXDBOracleValue(const JXDBOracleValue& other);
    JXDBOracleValue& operator=(const JXDBOracleValue& other) = default;
    ~JXDBOracleValue() override;

    // The core value type of an Oracle internal type (NUMBER by precision, then scale).
    static JXDBValue::ValueType toValueType(short oracleType, short precision, short scale);
    // The OCI external type used to define or bind a column of that type; 0 when unknown.
    static int toOciEtype(short oracleType, short precision, short scale);
    // Buffer bytes per row for that type; VARCHAR2, RAW and CHAR take `storageLength`
    // (a negative length, from a narrowed oversized column, counts as 0).
    static int toOciBindLength(short oracleType, short precision, short scale, short storageLength);
    // The internal type of a catalog type name (exact comparison); 0 when unknown.
    static int toOciItype(JXCString typeName);

    // Writes the value of one buffer element into `target`, as the constructor builds it, reusing
    // the target's string or blob buffer.
    static void assign(JXDBValue& target, JXDBValue::ValueType type, const unsigned char* buffer, int length,
                       short indicator);

    // Above these lengths a value is never written into SQL as a literal: it is bound to a
    // placeholder as LONG or LONG RAW. They are also the largest VARCHAR2 and RAW columns the
    // library creates; longer ones become LONG and LONG RAW.
    static const unsigned MaxStringLiteral = 2000;
    static const unsigned MaxBlobLiteral = 255;
    // True for a String of more than MaxStringLiteral bytes and a Blob of more than MaxBlobLiteral.
    static bool isLongValue(const JXDBValue& value);

    // The 7-byte Oracle DATE of a date-time taken in the local zone, and back.
    static void encodeDate(const JXDBDateTime& value, unsigned char bytes[7]);
    static JXDBDateTime decodeDate(const unsigned char bytes[7]);
};

#endif
