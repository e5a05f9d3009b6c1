// The array buffers of one select-list column of an Oracle reader.
#ifndef JXDB_ORACLE_COLUMN_DATA_H
#define JXDB_ORACLE_COLUMN_DATA_H

#include <memory>

#include "JXCollectable.h"
#include "JXDBColumn.h"
#include "JXDBValue.h"

// One element per row of a batch: `datalength` value bytes, an indicator and a returned length.
// The arrays are allocated once, at construction, and handed to OCI by address.
class JXDBOracleColumnData : public JXCollectable {
public:
    // Arrays of `rows` elements sized for `column` by the type tables.
    JXDBOracleColumnData(int rows, const JXDBColumn& column);
    ~JXDBOracleColumnData() override;

    int datalength() const noexcept { return datalength_; }
    JXDBValue::ValueType valueType() const noexcept { return valueType_; }
    int nativeType() const noexcept { return nativeType_; }
    unsigned char* buffers() noexcept { return buffers_.get(); }
    short* indicators() noexcept { return indicators_.get(); }
    unsigned short* returnlengths() noexcept { return returnlengths_.get(); }
    // True for LONG and LONG RAW, whose values continue past the element.
    bool isLong() const noexcept;

    // The value of element `row`.
    JXDBValue asValue(int row) const;
    // The same, written into `value` (reusing its buffers).
    void assignValue(int row, JXDBValue& value) const;

private:
    int datalength_;
    JXDBValue::ValueType valueType_;
    int nativeType_;
    std::unique_ptr<unsigned char[]> buffers_;
    std::unique_ptr<short[]> indicators_;
    std::unique_ptr<unsigned short[]> returnlengths_;
};

#endif
