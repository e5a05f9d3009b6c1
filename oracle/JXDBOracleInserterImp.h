// The Oracle library's inserter.
#ifndef JXDB_ORACLE_INSERTER_IMP_H
#define JXDB_ORACLE_INSERTER_IMP_H

#include "JXDBInserterImp.h"

// The core's INSERT text, with a value too long for a literal (a string over 2000 bytes, a blob
// over 255) written as the placeholder ":<position>" and bound as LONG or LONG RAW; one such value
// per statement (a second gives NotSupported and nothing runs; the values then stay). It runs on
// the connection's cursor; the values are cleared after every other run, whatever its outcome,
// which the result carries.
class JXDBOracleInserterImp : public JXDBInserterImp {
public:
    // The base's six forms: a table, with a selector or compound selector, and with columns.
    using JXDBInserterImp::JXDBInserterImp;
    ~JXDBOracleInserterImp() override;

    // ":<position>" for a long value, else the value's literal.
    JXCString valueExpansion(const JXDBValue& value, unsigned position) const override;
    JXDBResult execute(const JXDBConnection& connection) override;

    // 1 for a value bound instead of written: a String over 2000 bytes, a Blob over 255.
    int needsPlaceHolder(const JXDBValue& value) const;
};

#endif
