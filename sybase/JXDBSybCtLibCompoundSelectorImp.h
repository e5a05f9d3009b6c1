// The Sybase library's compound selector (UNION and the other set operations).
#ifndef JXDB_SYBCTLIB_COMPOUND_SELECTOR_IMP_H
#define JXDB_SYBCTLIB_COMPOUND_SELECTOR_IMP_H

#include "JXDBCompoundSelectorImp.h"

// The core's compound selector: its text and execution are the core's.
class JXDBSybCtLibCompoundSelectorImp : public JXDBCompoundSelectorImp {
public:
    JXDBSybCtLibCompoundSelectorImp(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey operation,
                                    const JXDBSelectorBase& right);
    ~JXDBSybCtLibCompoundSelectorImp() override;
};

#endif
