// The Sybase library's selector.
#ifndef JXDB_SYBCTLIB_SELECTOR_IMP_H
#define JXDB_SYBCTLIB_SELECTOR_IMP_H

#include "JXDBSelectorImp.h"

// The core's selector; only its set operations make the library's compound selector.
class JXDBSybCtLibSelectorImp : public JXDBSelectorImp {
public:
    JXDBSybCtLibSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion);
    ~JXDBSybCtLibSelectorImp() override;

    // A JXDBSybCtLibCompoundSelectorImp of (left, operation, right).
    JXDBCompoundSelector compoundSelector(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey operation,
                                          const JXDBSelectorBase& right) override;
};

#endif
