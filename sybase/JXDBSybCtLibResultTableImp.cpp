/*
 * Makes readers for the result set pending on the connection, each starting with the status that
 * explains a lack of rows.
 */
#include "JXDBSybCtLibResultTableImp.h"

#include "JXDBSybCtLibReaderImp.h"

JXDBSybCtLibResultTableImp::JXDBSybCtLibResultTableImp(const JXDBConnection& connection, const JXCString& name,
                                                       const JXDBStatus& status)
    : JXDBResultTableImp(connection, name, status)
{
}

JXDBSybCtLibResultTableImp::~JXDBSybCtLibResultTableImp() = default;

JXDBReaderImp* JXDBSybCtLibResultTableImp::readerImp(const JXDBTable& table) const
{
    JXDBConnection conn = connection();
    // The reader binds nothing when its starting status is invalid.
    if (conn.isValid())
        return new JXDBSybCtLibReaderImp(table, conn, JXDBStatus(*this));
    return new JXDBSybCtLibReaderImp(table, conn, conn.status());
}
