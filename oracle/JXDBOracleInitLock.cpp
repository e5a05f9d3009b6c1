/*
 * Gives the process one recursive lock built on an NSPR lock, which a thread cannot take twice by
 * itself. owner_ names the thread inside and depth_ counts its nested takes, so each lock() needs
 * one unlock() on the same thread.
 */
#include "JXDBOracleInitLock.h"

#include <prlock.h>
#include <prthread.h>

#include "JXExternalErr.h"

JXDBOracleInitLock& JXDBOracleInitLock::instance()
{
    // Never destroyed: connections may still be built while other libraries unload at exit.
    static JXDBOracleInitLock* const theLock = new JXDBOracleInitLock();
    return *theLock;
}

JXDBOracleInitLock::JXDBOracleInitLock() : lock_(PR_NewLock())
{
    if (!lock_)
        JXThrow(JXExternalErr("Mutex Creation Failed"));
}

JXDBOracleInitLock::~JXDBOracleInitLock()
{
    PR_DestroyLock(lock_);
}

void JXDBOracleInitLock::lock()
{
    PRThread* self = PR_GetCurrentThread();
    if (owner_.load(std::memory_order_acquire) == self) {
        ++depth_;
        return;
    }
    PR_Lock(lock_);
    owner_.store(self, std::memory_order_release);
    depth_ = 1;
}

void JXDBOracleInitLock::unlock()
{
    if (--depth_ == 0) {
        // Cleared while the lock is still held; afterwards it could wipe out the next holder's
        // entry.
        owner_.store(nullptr, std::memory_order_release);
        PR_Unlock(lock_);
    }
}
