#ifndef JXDBUNBOUND_H
#define JXDBUNBOUND_H

// Statuses of handles without an implementation; private to the core.

#include "JXDBStatus.h"
#include "JXMessage.h"

// InvalidUsage naming the handle class.
inline JXDBStatus jxdbUnboundStatus(const char* handle)
{
    return JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, handle, "no implementation"), JXDBStatus::InvalidUsage);
}

// NotConnected for a connection that has none.
inline JXDBStatus jxdbNotConnectedStatus()
{
    return JXDBStatus(JXMessage(JXDB_NOTCONNECTED), JXDBStatus::NotConnected);
}

#endif
