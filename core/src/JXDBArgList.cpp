/*
 * Clears every parameter slot in place, leaving the number of slots unchanged.
 */
#include "JXDBArgList.h"

void JXDBArgList::clearAll()
{
    for (JXDBParamValue& slot : slots_)
        slot.clear();
}
