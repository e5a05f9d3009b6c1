// The Sybase library's updater.
#ifndef JXDB_SYBCTLIB_UPDATER_IMP_H
#define JXDB_SYBCTLIB_UPDATER_IMP_H

#include "JXDBUpdaterImp.h"

class JXDBSybCtLibUpdaterImp : public JXDBUpdaterImp {
public:
    explicit JXDBSybCtLibUpdaterImp(const JXDBTable& table);
    JXDBSybCtLibUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion);
    ~JXDBSybCtLibUpdaterImp() override;
};

#endif
