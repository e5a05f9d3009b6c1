// One result set of a Sybase statement, described as a table.
#ifndef JXDB_SYBCTLIB_RESULT_TABLE_IMP_H
#define JXDB_SYBCTLIB_RESULT_TABLE_IMP_H

#include "JXDBResultTableImp.h"

class JXDBSybCtLibResultTableImp : public JXDBResultTableImp {
public:
    JXDBSybCtLibResultTableImp(const JXDBConnection& connection, const JXCString& name, const JXDBStatus& status);
    ~JXDBSybCtLibResultTableImp() override;

    // A new reader (owned by the caller) of the result set pending on the connection; with an
    // invalid connection one that starts with the connection's status.
    JXDBReaderImp* readerImp(const JXDBTable& table) const override;
};

#endif
