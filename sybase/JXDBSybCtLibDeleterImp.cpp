/*
 * Passes its arguments on to the core deleter and changes none of its behaviour, giving the
 * library a deleter type of its own.
 */
#include "JXDBSybCtLibDeleterImp.h"

JXDBSybCtLibDeleterImp::JXDBSybCtLibDeleterImp(const JXDBTable& table) : JXDBDeleterImp(table) {}

JXDBSybCtLibDeleterImp::JXDBSybCtLibDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : JXDBDeleterImp(table, criterion)
{
}

JXDBSybCtLibDeleterImp::~JXDBSybCtLibDeleterImp() = default;
