#ifndef JXDBREADER_H
#define JXDBREADER_H

#include <cstdint>

#include "JXCString.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

class JXDBConnection;
class JXDBReaderImp;
class JXDBShiftableRow;
class JXDBTable;

// Handle of a reader: the rows of a table or a selector, one at a time. operator() advances to
// the next row; operator>> takes the row's values in column order and converts each to the
// variable's type:
//     JXDBReader r = selector.reader(connection);
//     while (r()) { r >> name >> count; }
// A null value gives 0, the empty text or the empty blob. A value that does not convert gives the
// same and records TypeConversion in the reader's status; reading past the last value of the row
// leaves the variable alone and records InvalidPosition. After the end, operator() keeps answering
// false without asking the library again, and the status says why the rows ended (EndOfFetch when
// all were read). The reader keeps its connection alive.
class JXDBReader : public JXDBHandle {
public:
    JXDBReader();
    explicit JXDBReader(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBReader(JXDBReaderImp* imp);

    JXDBReaderImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXDBTable table() const;
    JXDBConnection connection() const;

    // Advance to the next row: true when there is one.
    bool operator()() const;
    // The current row (null when unbound).
    JXDBShiftableRow* currentRow() const;

    const JXDBReader& operator>>(JXDBValue& target) const;
    const JXDBReader& operator>>(JXCString& target) const;
    const JXDBReader& operator>>(char& target) const;
    const JXDBReader& operator>>(unsigned char& target) const;
    const JXDBReader& operator>>(short& target) const;
    const JXDBReader& operator>>(unsigned short& target) const;
    const JXDBReader& operator>>(int& target) const;
    const JXDBReader& operator>>(unsigned int& target) const;
    const JXDBReader& operator>>(long& target) const;
    const JXDBReader& operator>>(unsigned long& target) const;
    const JXDBReader& operator>>(float& target) const;
    const JXDBReader& operator>>(double& target) const;
    const JXDBReader& operator>>(JXDecimalPortable& target) const;
    const JXDBReader& operator>>(JXDate& target) const;
    const JXDBReader& operator>>(JXDBDateTime& target) const;
    const JXDBReader& operator>>(JXDBDuration& target) const;
    const JXDBReader& operator>>(JXDBBlob& target) const;

private:
    // The next value converted to `type`; false when there was none.
    bool next(JXDBValue::ValueType type, JXDBValue& value) const;

    JXDBReaderImp* imp_;
};

#endif
