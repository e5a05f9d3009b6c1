/*
 * Passes database and criterion on to the core selector and replaces only the making of compound
 * selectors.
 */
#include "JXDBSybCtLibSelectorImp.h"

#include "JXDBCompoundSelector.h"
#include "JXDBSybCtLibCompoundSelectorImp.h"

JXDBSybCtLibSelectorImp::JXDBSybCtLibSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
    : JXDBSelectorImp(database, criterion)
{
}

JXDBSybCtLibSelectorImp::~JXDBSybCtLibSelectorImp() = default;

JXDBCompoundSelector JXDBSybCtLibSelectorImp::compoundSelector(const JXDBSelectorBase& left,
                                                               JXDBPhraseBook::JXDBPhraseKey operation,
                                                               const JXDBSelectorBase& right)
{
    // The new object goes straight into the JXDBCompoundSelector returned; this selector keeps no
    // pointer to it.
    return JXDBCompoundSelector(new JXDBSybCtLibCompoundSelectorImp(left, operation, right));
}
