// The Oracle library's updater.
#ifndef JXDB_ORACLE_UPDATER_IMP_H
#define JXDB_ORACLE_UPDATER_IMP_H

#include "JXDBUpdaterImp.h"

// Writes its own statement:
//
//   UPDATE table SET col = value,col = :i,col = expression [WHERE criterion]
//
// A value too long for a literal (a string over 2000 bytes, a blob over 255) becomes the
// placeholder ":<assignment index>" and is bound as LONG or LONG RAW; any number of them. It runs
// on the connection's cursor; the assignments are cleared after every run, whatever its outcome,
// which the result carries.
class JXDBOracleUpdaterImp : public JXDBUpdaterImp {
public:
    explicit JXDBOracleUpdaterImp(const JXDBTable& table);
    JXDBOracleUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBOracleUpdaterImp() override;

    JXDBResult execute(const JXDBConnection& connection) override;

private:
    // The statement; empty, with the reason in `status`, when a name or value cannot be written.
    JXCString statement(JXDBStatus& status, bool& hasLongValue) const;
};

#endif
