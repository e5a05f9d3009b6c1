#include "JXDBSybCtLibUpdaterImp.h"

JXDBSybCtLibUpdaterImp::JXDBSybCtLibUpdaterImp(const JXDBTable& table) : JXDBUpdaterImp(table) {}

JXDBSybCtLibUpdaterImp::JXDBSybCtLibUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : JXDBUpdaterImp(table, criterion)
{
}

JXDBSybCtLibUpdaterImp::~JXDBSybCtLibUpdaterImp() = default;
