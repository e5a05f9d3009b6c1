// The Sybase library's inserter.
#ifndef JXDB_SYBCTLIB_INSERTER_IMP_H
#define JXDB_SYBCTLIB_INSERTER_IMP_H

#include "JXDBInserterImp.h"
#include "JXOrdered.h"

// The core's inserter, except for binary values longer than the connection's text threshold:
// those are not written into the INSERT. The row is inserted with the 4-byte placeholder "abcd" in
// their place, then the library's updater writes the real values through text pointers into the
// rows that match every inserted value (binary ones with LIKE, nulls with IS NULL). Finding no
// such row is a failure, never a silent loss. The inserter's own values stay as they were given,
// so it can be executed again.
class JXDBSybCtLibInserterImp : public JXDBInserterImp {
public:
    // The base's six forms: a table, with a selector or compound selector, and with columns.
    using JXDBInserterImp::JXDBInserterImp;
    ~JXDBSybCtLibInserterImp() override;

    // Inserts the row, and writes its large values. A large value whose column cannot be named
    // (no entry name, and the table's catalog has no column at its position) gives InvalidUsage,
    // and nothing is sent.
    JXDBResult execute(const JXDBConnection& connection) override;
    // Writes the large values of the latest execution into the rows that hold what it inserted;
    // VendorLib ("JXDBUpdate :: Blob update failed ", "Unexpectedly") when no row took them.
    JXDBResult insertLargeBlobs(const JXDBConnection& connection);

private:
    // The name of the column entry i fills: its own, else the table's column i from the catalog.
    JXCString columnName(unsigned i, const JXDBConnection& connection);

    // (column name, real value) of each large value of the latest execution.
    JXOrdered largeValues_;
    // (column name, value) of each value the latest execution inserted, placeholders included.
    JXOrdered insertedValues_;
};

#endif
