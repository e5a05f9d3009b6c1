/*
 * Keeps a connection and a status as the plainest result, with no table and a row count of -1; an
 * insert refused before it is sent is answered with one.
 */
#include "JXDBResultImp.h"

JXDBResultImp::JXDBResultImp(const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBStatus(status), connection_(connection)
{
}

JXDBResultImp::~JXDBResultImp() = default;

JXDBConnection JXDBResultImp::connection() const { return connection_; }
JXDBTableImp* JXDBResultImp::tableImp() { return nullptr; }
JXDBStatus JXDBResultImp::status() const { return *this; }
long JXDBResultImp::rowCount() { return -1; }
