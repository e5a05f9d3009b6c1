// One result set of a statement run by the Oracle library.
#ifndef JXDB_ORACLE_RESULT_TABLE_IMP_H
#define JXDB_ORACLE_RESULT_TABLE_IMP_H

#include <memory>

#include "JXDBResultTableImp.h"
#include "ocidfn.h"

class JXDBOracleProcedureCursors;

// Its schema is the select list of the statement parsed on the connection cursor, described when
// the table is built; its reader executes and fetches that statement.
class JXDBOracleResultTableImp : public JXDBResultTableImp {
public:
    // Describes the select list into the schema, unless `status` is invalid. `cursor` is the cursor
    // data area the reader is to read instead of the connection cursor, or null. `generation` is
    // the connection cursor's statement count when the statement was parsed: when another
    // statement has replaced it since, the table records InvalidUsage and describes nothing; on a
    // connection that is not open, NotConnected.
    JXDBOracleResultTableImp(const JXDBConnection& connection, const JXCString& name, const JXDBStatus& status,
                             cda_def* cursor, unsigned long generation);
    // The rows of cursor variable `index` of a stored-procedure call, with the columns the
    // procedure described for it; the table keeps `cursors`. Nothing is described on the server.
    JXDBOracleResultTableImp(const JXDBConnection& connection, const JXDBStatus& status,
                             std::shared_ptr<JXDBOracleProcedureCursors> cursors, unsigned index);
    ~JXDBOracleResultTableImp() override;

    // A new JXDBOracleReaderImp over `table` (the caller owns it), with this table's status, or the
    // connection's when the connection is not valid.
    JXDBReaderImp* readerImp(const JXDBTable& table) const override;

private:
    int describedColumns_ = 0;
    cda_def* cursor_;
    unsigned long generation_;
    std::shared_ptr<JXDBOracleProcedureCursors> procedureCursors_;
};

#endif
