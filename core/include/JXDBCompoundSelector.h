#ifndef JXDBCOMPOUNDSELECTOR_H
#define JXDBCOMPOUNDSELECTOR_H

#include "JXDBSelectorBase.h"

class JXDBCompoundSelectorImp;

// Two selectors joined by a set operation (UNION, UNION ALL, INTERSECT, MINUS), with an ordering of
// its own. Made by JXDBSelectorBase::compound and operator+.
class JXDBCompoundSelector : public JXDBSelectorBase {
public:
    JXDBCompoundSelector();
    explicit JXDBCompoundSelector(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBCompoundSelector(JXDBCompoundSelectorImp* imp);

    JXDBCompoundSelectorImp* compoundSelectorImp() const;
};

#endif
