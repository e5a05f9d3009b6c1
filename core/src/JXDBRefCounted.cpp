/*
 * Gives the base class of counted objects its destructor, with the default body.
 */
#include "JXDBRefCounted.h"

JXDBRefCounted::~JXDBRefCounted() = default;
