/*
 * Fills the connection record in two separate steps, the names and the three OCI area pointers;
 * the areas are only pointed at, so destroying the handle frees none of them.
 */
#include "JXDBOracleSystemHandle.h"

JXDBOracleSystemHandle::JXDBOracleSystemHandle() = default;

JXDBOracleSystemHandle::~JXDBOracleSystemHandle() = default;

void JXDBOracleSystemHandle::setNames(const JXCString& serverName, const JXCString& userName,
                                      const JXCString& dbName)
{
    serverName_ = serverName;
    userName_ = userName;
    dbName_ = dbName;
}

void JXDBOracleSystemHandle::setAreas(cda_def* lda, unsigned char* hda, cda_def* cda) noexcept
{
    lda_ = lda;
    hda_ = hda;
    cda_ = cda;
}
