/*
 * Throws a copy of the error, typed JXExternalErr even when a derived object is passed.
 */
#include "JXExternalErr.h"

void JXThrow(const JXExternalErr& error) { throw error; }
