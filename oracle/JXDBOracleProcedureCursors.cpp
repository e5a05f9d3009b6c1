#include "JXDBOracleProcedureCursors.h"

#include "JXDBOracleCallInterface.h"
#include "ociapr.h"

JXDBOracleProcedureCursors::JXDBOracleProcedureCursors(const std::vector<JXDBSchema>& schemas)
    : areas_(schemas.size(), cda_def{}), schemas_(schemas)
{
}

JXDBOracleProcedureCursors::~JXDBOracleProcedureCursors()
{
    if (!executed_)
        return;
    // The results are not examined: an area the execution did not open refuses harmlessly.
    for (cda_def& area : areas_) {
        JXDBOracleCallWrapper wrapper;
        ocan(&area);
        oclose(&area);
    }
}
