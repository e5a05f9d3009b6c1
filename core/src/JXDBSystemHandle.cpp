/*
 * Defines the JXDBSystemHandle destructor out of line, with the default behaviour.
 */
#include "JXDBSystemHandle.h"

JXDBSystemHandle::~JXDBSystemHandle() = default;
