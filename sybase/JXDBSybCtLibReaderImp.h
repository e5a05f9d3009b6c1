// The reader of a Sybase result table.
#ifndef JXDB_SYBCTLIB_READER_IMP_H
#define JXDB_SYBCTLIB_READER_IMP_H

#include <memory>

#include <cspublic.h>

#include "JXDBReaderImp.h"

class JXDBSybCtLibDataSink;

// Reads the result set pending on the connection's command through a data sink, rows-per-fetch
// rows per round trip. Ends with EndOfFetch after the last row, NotConnected on a dead or closed
// connection (also one closed by another thread while the reader fetches), or the failure
// Client-Library or the server reported. A value that would arrive cut (longer than its column
// is bound for, such as a text longer than the connection's text limit) ends the rows with
// VendorLib naming the column; the rows before it are handed out first, and so are the rows
// before any other failed row of an array. Rows already fetched are handed out without asking the
// server again; once a later statement has been sent on the connection, InvalidUsage ends the
// rows after those. A reader made with an invalid status reads nothing; one whose columns cannot
// be bound reads nothing and says so.
class JXDBSybCtLibReaderImp : public JXDBReaderImp {
public:
    JXDBSybCtLibReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBSybCtLibReaderImp() override;

    // 1 with the next row's values shifted into `row`; 0 at the end or on a failure.
    int fetchRow(JXDBShiftableRow* row) override;

private:
    // Fetches the next array into the sink; false, with the status saying why, when the rows end.
    bool fetchArray();
    // Takes what the callbacks recorded while the array was fetched into the reader's status.
    void takeFetchMessages();
    // The status for a row that was not fetched whole.
    void failRow();
    // The status for rows that ended with `rc` (CS_END_DATA: EndOfFetch), unless a failure is
    // recorded already.
    void endRows(CS_RETCODE rc);

    std::unique_ptr<JXDBSybCtLibDataSink> sink_;
    // The statement whose rows these are (see JXDBSybCtLibSystemHandle::statement).
    unsigned long statement_;
    // Messages of the latest ct_fetch: they belong to the failed row, if any, so they reach the
    // reader's status only once the rows before it have been handed out.
    JXDBStatus fetchMessages_;
};

#endif
