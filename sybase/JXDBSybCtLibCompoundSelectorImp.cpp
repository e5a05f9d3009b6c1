/*
 * Hands both operands and the operation on to the core's compound selector, and adds no state or
 * behaviour of its own to it.
 */
#include "JXDBSybCtLibCompoundSelectorImp.h"

JXDBSybCtLibCompoundSelectorImp::JXDBSybCtLibCompoundSelectorImp(const JXDBSelectorBase& left,
                                                                 JXDBPhraseBook::JXDBPhraseKey operation,
                                                                 const JXDBSelectorBase& right)
    : JXDBCompoundSelectorImp(left, operation, right)
{
}

JXDBSybCtLibCompoundSelectorImp::~JXDBSybCtLibCompoundSelectorImp() = default;
