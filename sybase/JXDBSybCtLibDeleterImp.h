// The Sybase library's deleter.
#ifndef JXDB_SYBCTLIB_DELETER_IMP_H
#define JXDB_SYBCTLIB_DELETER_IMP_H

#include "JXDBDeleterImp.h"

// The core's deleter: its DELETE runs through the database's executeSql.
class JXDBSybCtLibDeleterImp : public JXDBDeleterImp {
public:
    explicit JXDBSybCtLibDeleterImp(const JXDBTable& table);
    JXDBSybCtLibDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBSybCtLibDeleterImp() override;
};

#endif
