#include "JXDBOracleResultImp.h"

#include <new>

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleResultTableImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXMessage.h"

JXDBOracleResultImp::JXDBOracleResultImp(const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBResultImp(connection, status)
{
    if (JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection))
        generation_ = handle->parseGeneration();
}

JXDBOracleResultImp::~JXDBOracleResultImp() = default;

JXDBTableImp* JXDBOracleResultImp::tableImp()
{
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
