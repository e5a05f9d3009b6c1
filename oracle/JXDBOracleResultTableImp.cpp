/*
 * Builds the schema of one result set and makes readers for it. A table on the connection cursor
 * asks the server for its columns one by one, after checking that the session is open and its
 * statement still in place. A table on a cursor variable takes the schema already held by the
 * shared cursors. In both cases the cursor area and parse count stored here go unchanged to each
 * reader.
 */
#include "JXDBOracleResultTableImp.h"

#include <new>

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleProcedureCursors.h"
#include "JXDBOracleReaderImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleValue.h"
#include "JXMessage.h"
#include "ociapr.h"

JXDBOracleResultTableImp::JXDBOracleResultTableImp(const JXDBConnection& connection, const JXCString& name,
                                                   const JXDBStatus& status, cda_def* cursor,
                                                   unsigned long generation)
    : JXDBResultTableImp(connection, name, status), cursor_(cursor), generation_(generation)
{
    if (!isValid())
        return;
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    if (!handle || !handle->isOpen()) {
        setError(JXDBStatus::NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return;
    }
    if (handle->parseGeneration() != generation_) {
        setError(JXDBStatus::InvalidUsage, 0,
                 JXMessage(JXDB_INVALIDUSAGE, "JXDBResult", "another statement replaced this one on the connection"),
                 0, 0);
        return;
    }
    cda_def* cda = handle->cda();
    // Cancels any fetch still pending on the cursor before its select list is described.
    ocan(cda);
    for (;;) {
        sb1 columnName[31];
        sb4 nameLength = sizeof columnName;
        sb4 size = 0, displaySize = 0;
        sb2 type = 0, precision = 0, scale = 0, nullOk = 0;
        // Select-list positions start at 1, and the first nonzero return ends the loop: with three
        // columns the fourth call stops it and describedColumns_ stays 3.
        if (odescr(cda, describedColumns_ + 1, &size, &type, columnName, &nameLength, &displaySize, &precision,
                   &scale, &nullOk) != 0)
            break;
        // The length goes in as the buffer size and comes back as the name's length; bounding it
        // keeps the string within columnName.
        if (nameLength < 0 || nameLength > static_cast<sb4>(sizeof columnName))
            nameLength = sizeof columnName;
        addAColumn(JXCString(reinterpret_cast<const char*>(columnName), static_cast<size_t>(nameLength)),
                   JXDBOracleValue::toValueType(type, precision, scale), static_cast<unsigned>(size), type, precision,
                   scale, nullOk != 0, JXDBColumn::NoParamType);
        ++describedColumns_;
    }
}

// Members are initialized in declaration order, so `cursors` is read for cursor_ before it is
// moved into procedureCursors_.
JXDBOracleResultTableImp::JXDBOracleResultTableImp(const JXDBConnection& connection, const JXDBStatus& status,
                                                   std::shared_ptr<JXDBOracleProcedureCursors> cursors,
                                                   unsigned index)
    : JXDBResultTableImp(connection, "", status),
      cursor_(cursors->area(index)),
      generation_(0),
      procedureCursors_(std::move(cursors))
{
    // The cursor variable is no statement of the connection cursor: its rows are as described.
    setSchema(procedureCursors_->schema(index));
}

JXDBOracleResultTableImp::~JXDBOracleResultTableImp() = default;

JXDBReaderImp* JXDBOracleResultTableImp::readerImp(const JXDBTable& table) const
{
    JXDBConnection conn = connection();
    JXDBStatus status = conn.isValid() ? JXDBStatus(*this) : conn.status();
    return new JXDBOracleReaderImp(table, conn, status, cursor_, generation_);
}
