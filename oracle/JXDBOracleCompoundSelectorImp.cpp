/*
 * Runs a compound selector by handing itself to executeAsQuery, the query path of the plain Oracle
 * selector; the constructor passes both operands and the phrase that joins them to the base class
 * unchanged.
 */
#include "JXDBOracleCompoundSelectorImp.h"

#include "JXDBOracleSelectorImp.h"
#include "JXDBResult.h"

JXDBOracleCompoundSelectorImp::JXDBOracleCompoundSelectorImp(const JXDBSelectorBase& left,
                                                             JXDBPhraseBook::JXDBPhraseKey key,
                                                             const JXDBSelectorBase& right)
    : JXDBCompoundSelectorImp(left, key, right)
{
}

JXDBOracleCompoundSelectorImp::~JXDBOracleCompoundSelectorImp() = default;

JXDBResult JXDBOracleCompoundSelectorImp::execute(const JXDBConnection& connection)
{
    return JXDBOracleSelectorImp::executeAsQuery(*this, connection);
}
