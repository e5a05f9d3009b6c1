// The Sybase library's updater.
#ifndef JXDB_SYBCTLIB_UPDATER_IMP_H
#define JXDB_SYBCTLIB_UPDATER_IMP_H

#include <vector>

#include <ctpublic.h>

#include "JXDBUpdaterImp.h"

class JXDBAssignment;
class JXDBSybCtLibSystemHandle;

// The core's updater, except for binary values that go to text and image columns, or that are
// longer than 256 bytes: those are written through the columns' text pointers, whole, into every
// row the criterion selects, before an UPDATE of the other assignments (with the same criterion)
// runs. Such an execution leaves the updater without assignments. The rows are read first and the
// values sent afterwards on the same connection, so the writes never wait for the connection's
// own locks, in either autocommit mode.
class JXDBSybCtLibUpdaterImp : public JXDBUpdaterImp {
public:
    explicit JXDBSybCtLibUpdaterImp(const JXDBTable& table);
    JXDBSybCtLibUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBSybCtLibUpdaterImp() override;

    JXDBResult execute(const JXDBConnection& connection) override;
    // Writes each of `assignments` (JXDBAssignment, not taken over) through the text pointers of
    // the rows the criterion selects. The result's row count is the number of rows written;
    // VendorLib ("JXDBUpdate :: Blob update failed ", "Unexpectedly") when a value could not be
    // written (a null column has no text pointer), NotConnected on a dead connection. Selecting no
    // row is no error.
    JXDBResult upDateBlobs(const JXOrdered& assignments, const JXDBConnection& connection);

    // Where one value of one row goes.
    struct TextWrite {
        unsigned assignment;
        CS_IODESC descriptor;
        bool found;
    };
    // Reads the rows of the current row result on `command` and takes each column's text pointer
    // into `writes`, row after row: 1 when the result has a column per assignment and every row
    // was read, else 0 (the rest of the result discarded).
    int do_update(CS_COMMAND* command, const JXOrdered& assignments, std::vector<TextWrite>& writes);

private:
    // Whether `assignment` is written through a text pointer.
    bool throughTextPointer(const JXDBAssignment& assignment, const JXDBConnection& connection) const;
    // Sends `value` to the column and row of `write` on `command`: 1 when the server took it.
    static int sendText(CS_COMMAND* command, TextWrite& write, const JXDBBlob& value, int logged);
};

#endif
