// The procedures written in C++ (ctlib_test.h), by the file of their database and their name.
#ifndef CTLIB_SERVER_NATIVE_PROCEDURES_H
#define CTLIB_SERVER_NATIVE_PROCEDURES_H

#include <string>

#include "ctlib_test.h"

namespace ctlib {

void registerNative(const std::string& databaseFile, const std::string& name, ctlibtest::NativeProcedure body);
// The procedure's body; empty when none is registered.
ctlibtest::NativeProcedure findNative(const std::string& databaseFile, const std::string& name);

}  // namespace ctlib

#endif
