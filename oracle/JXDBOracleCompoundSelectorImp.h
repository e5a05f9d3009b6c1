// The Oracle library's compound selector.
#ifndef JXDB_ORACLE_COMPOUND_SELECTOR_IMP_H
#define JXDB_ORACLE_COMPOUND_SELECTOR_IMP_H

#include "JXDBCompoundSelectorImp.h"

// Two selectors joined by a set operation, run as one query on the connection cursor.
class JXDBOracleCompoundSelectorImp : public JXDBCompoundSelectorImp {
public:
    JXDBOracleCompoundSelectorImp(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey key,
                                  const JXDBSelectorBase& right);
    ~JXDBOracleCompoundSelectorImp() override;

    // As JXDBOracleSelectorImp::execute, with the compound's text.
    JXDBResult execute(const JXDBConnection& connection) override;
};

#endif
