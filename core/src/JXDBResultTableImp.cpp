/*
 * Serves as the table of a result, tied to the connection it came from. Its columns are appended
 * one by one as they become known, and readers opened without naming a connection use the stored
 * one.
 */
#include "JXDBResultTableImp.h"

#include "JXDBReader.h"

JXDBResultTableImp::JXDBResultTableImp(const JXDBConnection& connection, const JXCString& name,
                                       const JXDBStatus& status)
    : JXDBTableImp(connection.database(), name, status), connection_(connection)
{
}

JXDBResultTableImp::~JXDBResultTableImp() = default;

JXDBConnection JXDBResultTableImp::connection() const { return connection_; }

JXDBColumn JXDBResultTableImp::addAColumn(const JXCString& name, JXDBValue::ValueType type, unsigned storageLength,
                                          int nativeType, int precision, int scale, int nullAllowed,
                                          JXDBColumn::ParamType paramType)
{
    // The column returned is a copy, so changing it later does not change the schema.
    return schema_.appendColumn(name, type, storageLength, nativeType, precision, scale, nullAllowed, paramType);
}

JXDBReader JXDBResultTableImp::readerNoConnection(const JXDBTable& table)
{
    // `table` is passed on to the reader, while the connection comes from this object.
    return reader(table, connection_);
}
