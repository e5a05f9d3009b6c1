#ifndef JXDBRESULTTABLEIMP_H
#define JXDBRESULTTABLEIMP_H

#include "JXDBTableImp.h"

// Base of an access library's result table: one result set of a statement. It keeps the
// connection alive; the library describes the columns with addAColumn and provides readerImp.
// Its columns are not qualified with a table name.
class JXDBResultTableImp : public JXDBTableImp {
public:
    JXDBResultTableImp(const JXDBConnection& connection, const JXCString& name, const JXDBStatus& status);
    ~JXDBResultTableImp() override;

    virtual JXDBConnection connection() const;
    // Appends a column to the schema and returns it.
    virtual JXDBColumn addAColumn(const JXCString& name, JXDBValue::ValueType type, unsigned storageLength,
                                  int nativeType, int precision, int scale, int nullAllowed,
                                  JXDBColumn::ParamType paramType);

    // The rows are on the statement's connection: a reader without a connection reads there
    // instead of opening a new one.
    JXDBReader readerNoConnection(const JXDBTable& table) override;

private:
    JXDBConnection connection_;
};

#endif
