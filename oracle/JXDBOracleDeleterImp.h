// The Oracle library's deleter.
#ifndef JXDB_ORACLE_DELETER_IMP_H
#define JXDB_ORACLE_DELETER_IMP_H

#include "JXDBDeleterImp.h"

// Runs the core's DELETE text on the connection's cursor (deferred parse and execute); the result
// carries the outcome and the rows deleted.
class JXDBOracleDeleterImp : public JXDBDeleterImp {
public:
    explicit JXDBOracleDeleterImp(const JXDBTable& table);
    JXDBOracleDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBOracleDeleterImp() override;

    JXDBResult execute(const JXDBConnection& connection) override;
};

#endif
