// The OCI buffer of one cursor column or stored-procedure parameter.
#ifndef JXDB_ORACLE_DATA_H
#define JXDB_ORACLE_DATA_H

#include "JXCString.h"
#include "JXDBBlob.h"
#include "JXDBValue.h"

class JXDBStatus;
struct JXDBPhraseBook;

// The blob's bytes are the buffer handed to OCI: data() is its address and capacity() its length.
// Beside them: the Oracle and OCI types of the bytes, the element's indicator and returned length,
// and an optional application binding (the type and address of a variable the application owns).
//
// Application variable types: Char char, UnsignedChar unsigned char, Short short, UnsignedShort
// unsigned short, Int int, UnsignedInt unsigned int, Long int32_t, UnsignedLong uint32_t, Float
// float, Double double, Decimal JXDecimalPortable, Date JXDate, DateTime JXDBDateTime, Duration
// JXDBDuration, String JXCString, Blob JXDBBlob; Tiny and UnsignedTiny variables are never read or
// written.
class JXDBOracleData : public JXDBBlob {
public:
    // The longest value a buffer grows to before refusing: the server's limit for a bound
    // variable, and for LONG and LONG RAW what the returned length can count.
    static const unsigned MaxBoundLength = 32767;
    static const unsigned MaxLongBoundLength = 65535;

    // A buffer of `capacity` zero bytes; no indicator, length or application binding.
    JXDBOracleData(unsigned capacity, short oracleType, JXDBValue::ValueType valueType, int externalType);
    ~JXDBOracleData() override;

    // Writes `value` into the buffer (a null value: indicator -1, returned length 0). A value that
    // cannot convert to the buffer's type records NotSupported and leaves the buffer alone. A
    // string or blob longer than the buffer grows the buffer (capacity() and data() change, so the
    // owner must bind it again) up to the bound-variable limit; a longer one records NotSupported
    // and leaves the buffer alone.
    void convertToData(const JXDBValue& value, JXDBStatus& status);
    // Delivers the buffer's contents to the application variable, if one is bound: a straight
    // copy when the variable is a number of the buffer's own type, else through a core value.
    void convertToApp(JXDBStatus& status);
    // The converting path of convertToApp; a value the variable cannot take records TypeConversion
    // and leaves the variable alone.
    void convertOciToApp(JXDBStatus& status);
    // The application variable's value, converted to the buffer's type, as an SQL literal of
    // `book` (the null literal for a null or unconvertible value; NotSupported recorded for the
    // latter, and the core's refusals - a NUL byte, a non-finite number - recorded as they come).
    JXCString convertToString(const JXDBPhraseBook* book, JXDBStatus& status);
    // The value convertToString writes: the application variable converted to the buffer's type
    // (null for NoType, Duration, or a variable that cannot convert, which records NotSupported).
    JXDBValue convertToValue(JXDBStatus& status) const;
    // What the buffer holds now, as a core value (null while the indicator is -1).
    JXDBValue bufferValue();

    JXDBValue::ValueType valueType;
    short oracleType;
    int externalType;
    short indicator = 0;
    unsigned short returnLength = 0;
    JXDBValue::ValueType appType = JXDBValue::NoType;
    void* appAddress = nullptr;
    int hasValue = 0;

private:
    // The application variable as a core value of appType (null for NoType, Tiny, UnsignedTiny).
    JXDBValue appValue() const;
    // Puts `count` bytes at the buffer's start, growing it within the limit; false when too long.
    bool putValue(const void* bytes, unsigned count, JXDBStatus& status);
};

#endif
