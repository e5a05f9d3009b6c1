/*
 * Both members are defaulted, so a scope object carries no state.
 */
#include "JXDBSybCtLibTransWrapper.h"

JXDBSybCtLibTransWrapper::JXDBSybCtLibTransWrapper() = default;
JXDBSybCtLibTransWrapper::~JXDBSybCtLibTransWrapper() = default;
