/*
 * Gives out the tables of one executed statement, those of the cursor variables before that of the
 * connection cursor, which gets the parse count taken at construction so that it can tell whether
 * its statement has been replaced since.
 */
#include "JXDBOracleResultImp.h"

#include <new>

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleProcedureCursors.h"
#include "JXDBOracleResultTableImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXMessage.h"

JXDBOracleResultImp::JXDBOracleResultImp(const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBResultImp(connection, status)
{
    if (JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection))
        generation_ = handle->parseGeneration();
}

JXDBOracleResultImp::JXDBOracleResultImp(const JXDBConnection& connection, const JXDBStatus& status,
                                         std::shared_ptr<JXDBOracleProcedureCursors> cursors)
    : JXDBOracleResultImp(connection, status)
{
    cursors_ = std::move(cursors);
}

JXDBOracleResultImp::~JXDBOracleResultImp() = default;

JXDBTableImp* JXDBOracleResultImp::tableImp()
{
    if (cursors_ && nextCursor_ < cursors_->count())
        return new JXDBOracleResultTableImp(connection(), *this, cursors_, nextCursor_++);
    // The first call finds 1 and only clears it. From the second on it is 0, so EndOfFetch is
    // recorded before `*this` is passed on, and the new table starts from that status.
    if (firstTable_ == 0)
        changeError(JXDBStatus::EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
    else
        firstTable_ = 0;
    return new JXDBOracleResultTableImp(connection(), "", *this, nullptr, generation_);
}

long JXDBOracleResultImp::rowCount()
{
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection());
    if (!isValid() || !handle)
        return -1;
    return static_cast<long>(handle->cda()->rpc);
}
