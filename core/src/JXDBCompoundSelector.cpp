/*
 * A handle to a compound selector's implementation, or just a status when there is none.
 */
#include "JXDBCompoundSelector.h"

#include "JXDBCompoundSelectorImp.h"
#include "JXDBUnbound.h"

JXDBCompoundSelector::JXDBCompoundSelector() : JXDBSelectorBase(jxdbUnboundStatus("JXDBCompoundSelector")) {}

JXDBCompoundSelector::JXDBCompoundSelector(const JXDBStatus& status) : JXDBSelectorBase(status) {}

JXDBCompoundSelector::JXDBCompoundSelector(JXDBCompoundSelectorImp* imp)
    : JXDBSelectorBase(imp ? static_cast<JXDBSelectorBaseImp*>(imp) : nullptr)
{
}

JXDBCompoundSelectorImp* JXDBCompoundSelector::compoundSelectorImp() const
{
    // The downcast holds because the constructors here accept no other kind of implementation;
    // null stays null.
    return static_cast<JXDBCompoundSelectorImp*>(selectorBaseImp());
}
