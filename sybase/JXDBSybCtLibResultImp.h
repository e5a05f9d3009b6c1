// The outcome of one statement of the Sybase library, walked one result set at a time.
#ifndef JXDB_SYBCTLIB_RESULT_IMP_H
#define JXDB_SYBCTLIB_RESULT_IMP_H

#include <ctpublic.h>

#include "JXDBResultImp.h"

class JXDBResultTableImp;

// Results are read lazily: sending stops at the first result set; each tableImp resumes the
// ct_results walk where the last one stopped (the state lives on the connection's command as its
// pending result type), discarding what is left of the set handed out before. Only the latest
// statement of a connection may be walked: a new statement discards the results of the last.
class JXDBSybCtLibResultImp : public JXDBResultImp {
public:
    JXDBSybCtLibResultImp(const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBSybCtLibResultImp() override;

    // The next result set as a new result table (owned by the caller), described from
    // ct_describe. When there is none, a table without columns whose status says why (EndOfFetch
    // at the end, the server's error, NotConnected); this result's status then becomes a copy of
    // it.
    JXDBTableImp* tableImp() override;
    // A later statement on the connection has discarded these results: InvalidUsage.
    // Rows the statement processed (CS_ROW_COUNT), -1 when unknown or the connection is dead.
    long rowCount() override;

    // Resumes the walk: 1 when a result set is ready to be described, 0 otherwise. Every 0
    // leaves `status` invalid, so a caller asking for tables until one is invalid always ends.
    int doCtResults(CS_COMMAND* command, JXDBStatus* status);
    // Describes the command's current result set into `table`; every column is nullable.
    void addSchema(CS_COMMAND* command, JXDBResultTableImp* table);
    // The number of the statement (on the connection's system handle) whose results these are.
    void setStatement(unsigned long statement) noexcept { statement_ = statement; }
    // The row count to answer with, for results the library counts itself (text and image writes).
    void setRowCount(int32_t rows) noexcept { rowCount_ = rows; }

private:
    int32_t rowCount_;
    unsigned long statement_;
};

#endif
