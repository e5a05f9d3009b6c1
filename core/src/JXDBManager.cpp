/*
 * Gives the manager class its destructor, with the default body.
 */
#include "JXDBManager.h"

JXDBManager::~JXDBManager() = default;
