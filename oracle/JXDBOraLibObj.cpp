/*
 * Defines the library's exported object, whose initialisation hook has an empty body.
 */
#include "JXDBOraLibObj.h"

JXDBOraLibObj TheOraLibObj;

JXDBOraLibObj::~JXDBOraLibObj() = default;

void JXDBOraLibObj::JXDBOraLibObjInit() {}
