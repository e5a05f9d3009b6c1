// The reader of a Sybase result table.
#ifndef JXDB_SYBCTLIB_READER_IMP_H
#define JXDB_SYBCTLIB_READER_IMP_H

#include <memory>

#include "JXDBReaderImp.h"

class JXDBSybCtLibDataSink;

// Reads the result set pending on the connection's command through a data sink, rows-per-fetch
// rows per round trip. Ends with EndOfFetch after the last row, NotConnected on a dead
// connection, or the failure Client-Library or the server reported. Rows already fetched are
// handed out without asking the server again; once a later statement has been sent on the
// connection, InvalidUsage ends the rows after those. A reader made with an invalid status reads
// nothing.
class JXDBSybCtLibReaderImp : public JXDBReaderImp {
public:
    JXDBSybCtLibReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBSybCtLibReaderImp() override;

    // 1 with the next row's values shifted into `row`; 0 at the end or on a failure.
    int fetchRow(JXDBShiftableRow* row) override;

private:
    std::unique_ptr<JXDBSybCtLibDataSink> sink_;
    // The statement whose rows these are (see JXDBSybCtLibSystemHandle::statement).
    unsigned long statement_;
};

#endif
