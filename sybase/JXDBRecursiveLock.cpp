/*
 * Builds recursion on a plain NSPR lock by recording the owning thread and a depth. The lock is
 * made at load or by the first acquire, with a created flag telling other threads when the fields
 * can be read.
 */
#include "JXDBRecursiveLock.h"

#include <mutex>

#include "JXExternalErr.h"

namespace {

PRLock* makeNsprLock()
{
    return PR_NewLock();
}

// Serialises the late creation of a lock whose creation at load failed.
std::mutex& creationMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

int JXDBRecursiveLock::create()
{
    if (created.load(std::memory_order_acquire))
        return 1;
    std::lock_guard<std::mutex> hold(creationMutex());
    // Another thread may have made the lock while this one waited for the mutex.
    if (created.load(std::memory_order_relaxed))
        return 1;
    PRLock* made = (maker ? maker : makeNsprLock)();
    if (!made)
        return 0;
    lock = made;
    depth = 0;
    owner.store(nullptr, std::memory_order_relaxed);
    // Set last with release order, so a thread that sees 1 also sees the lock pointer.
    created.store(1, std::memory_order_release);
    return 1;
}

void JXDBRecursiveLock::acquire()
{
    if (!create())
        JXThrow(JXExternalErr("Mutex Creation Failed"));
    PRThread* self = PR_GetCurrentThread();
    if (owner.load(std::memory_order_relaxed) == self) {
        // Only the owner gets here, so depth needs no atomic: two acquires make 2, and the second
        // release frees the lock.
        ++depth;
        return;
    }
    PR_Lock(lock);
    owner.store(self, std::memory_order_relaxed);
    depth = 1;
}

void JXDBRecursiveLock::release()
{
    if (!created.load(std::memory_order_acquire))
        return;
    if (owner.load(std::memory_order_relaxed) != PR_GetCurrentThread())
        return;
    if (--depth > 0)
        return;
    // Cleared before unlocking; afterwards it could wipe out the next owner's identity.
    owner.store(nullptr, std::memory_order_relaxed);
    PR_Unlock(lock);
}

void JXDBRecursiveLock::destroy()
{
    // The exchange lets one caller alone free the lock.
    if (!created.exchange(0, std::memory_order_acq_rel))
        return;
    PR_DestroyLock(lock);
    lock = nullptr;
}

void JXDBRecursiveLock::reset()
{
    created.store(0, std::memory_order_relaxed);
    lock = nullptr;
    depth = 0;
    owner.store(nullptr, std::memory_order_relaxed);
}

JXDBRecursiveLockLifetime::JXDBRecursiveLockLifetime(JXDBRecursiveLock& lock) : lock_(lock)
{
    lock_.reset();
    // A failure here is reported by the first acquire, which tries again.
    lock_.create();
}

JXDBRecursiveLockLifetime::~JXDBRecursiveLockLifetime()
{
    lock_.destroy();
}
