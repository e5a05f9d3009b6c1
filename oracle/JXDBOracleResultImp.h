// The outcome of one statement run by the Oracle library.
#ifndef JXDB_ORACLE_RESULT_IMP_H
#define JXDB_ORACLE_RESULT_IMP_H

#include <memory>

#include "JXDBResultImp.h"

class JXDBOracleProcedureCursors;

// Hands out the result table of the statement on the connection cursor, then reports the end; the
// result of a stored-procedure call first hands out one table per cursor variable.
class JXDBOracleResultImp : public JXDBResultImp {
public:
    // The result of the statement just parsed on `connection`'s cursor, carrying `status`.
    JXDBOracleResultImp(const JXDBConnection& connection, const JXDBStatus& status);
    // The result of a stored-procedure call whose cursor variables are `cursors` (null for none),
    // which the result and its tables keep.
    JXDBOracleResultImp(const JXDBConnection& connection, const JXDBStatus& status,
                        std::shared_ptr<JXDBOracleProcedureCursors> cursors);
    ~JXDBOracleResultImp() override;

    // The next result table (the caller owns it; null only without memory). A procedure's result
    // first gives the table of each cursor variable, in parameter order, with the rows the
    // procedure described for it. Then the table of the connection cursor; each later call records
    // EndOfFetch in this result's status and still gives a (describing) table.
    JXDBTableImp* tableImp() override;
    // Rows processed by the last statement on the connection cursor; -1 when this result's status
    // is not valid or the connection has no session.
    long rowCount() override;

private:
    int firstTable_ = 1;
    std::shared_ptr<JXDBOracleProcedureCursors> cursors_;
    // The next cursor variable to hand out.
    unsigned nextCursor_ = 0;
    // The connection cursor's statement count when the statement was parsed.
    unsigned long generation_ = 0;
};

#endif
