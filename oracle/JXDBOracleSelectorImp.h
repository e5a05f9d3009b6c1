// The Oracle library's selector.
#ifndef JXDB_ORACLE_SELECTOR_IMP_H
#define JXDB_ORACLE_SELECTOR_IMP_H

#include "JXDBSelectorImp.h"

// Runs the SELECT that the core writes with the Oracle phrase book as a query on the connection
// cursor; the rows are read through the result's table and reader.
class JXDBOracleSelectorImp : public JXDBSelectorImp {
public:
    JXDBOracleSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion);
    ~JXDBOracleSelectorImp() override;

    // A new JXDBOracleCompoundSelectorImp of the two selectors and the set operation `key`.
    JXDBCompoundSelector compoundSelector(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey key,
                                          const JXDBSelectorBase& right) override;
    // Parses the statement on the connection cursor (at once, so a bad statement fails here) with a
    // copy of this selector's status; nothing is fetched yet.
    JXDBResult execute(const JXDBConnection& connection) override;
    // Refused: the selector's status records NotSupported; the selector stays usable.
    JXDBSelectorImp& into(const JXCString& table) override;

    // The execute of both Oracle selector classes: `sql` as a query on `connection`.
    static JXDBResult executeAsQuery(const JXDBSelectorBaseImp& selector, const JXDBConnection& connection);
};

#endif
