// A recursive lock on NSPR locks and the current thread's identity, and its scoped guard.
#ifndef JXDB_RECURSIVE_LOCK_H
#define JXDB_RECURSIVE_LOCK_H

#include <atomic>

#include <prlock.h>
#include <prthread.h>

// A lock the owning thread may take again. Every instance is a static object of the library;
// its NSPR lock is made when the library is loaded (or, failing that, on first use).
struct JXDBRecursiveLock {
    // Makes the NSPR lock; null when it cannot be made. Tests replace it to provoke the failure.
    typedef PRLock* (*LockMaker)();

    PRLock* lock;
    std::atomic<int> created;
    int depth;
    // Read before the NSPR lock is taken, and written only by the owning thread with its own
    // identity, so relaxed access suffices.
    std::atomic<PRThread*> owner;
    LockMaker maker;

    // Takes the lock (again, when this thread holds it). Throws JXExternalErr "Mutex Creation
    // Failed" through JXThrow when the NSPR lock cannot be made.
    void acquire();
    // Gives back one level; the last level frees the lock. A thread that does not hold the lock
    // changes nothing.
    void release();
    // Frees the NSPR lock (the library is being unloaded).
    void destroy();
    // Forgets the NSPR lock without freeing it (static initialisation only).
    void reset();
    // Makes the NSPR lock now, so that first use never races (0 when it cannot be made).
    int create();
};

// Holds a lock for the lifetime of the guard.
class JXDBLockGuard {
public:
    explicit JXDBLockGuard(JXDBRecursiveLock& lock) : lock_(lock) { lock_.acquire(); }
    ~JXDBLockGuard() { lock_.release(); }
    JXDBLockGuard(const JXDBLockGuard&) = delete;
    JXDBLockGuard& operator=(const JXDBLockGuard&) = delete;

private:
    JXDBRecursiveLock& lock_;
};

// The library's three locks: the call wrappers' binding of statuses and callbacks, the shared
// context with its reference count, and the closing of connections.
extern JXDBRecursiveLock jxdbCTLIBLock;
extern JXDBRecursiveLock jxdbDBCTLIBLock;
extern JXDBRecursiveLock jxdbSYSDBCTLIBLock;

// Sets up a lock object at load time (created flag 0, then the NSPR lock made) and destroys it
// at unload; one static instance per lock.
class JXDBRecursiveLockLifetime {
public:
    explicit JXDBRecursiveLockLifetime(JXDBRecursiveLock& lock);
    ~JXDBRecursiveLockLifetime();
    JXDBRecursiveLockLifetime(const JXDBRecursiveLockLifetime&) = delete;
    JXDBRecursiveLockLifetime& operator=(const JXDBRecursiveLockLifetime&) = delete;

private:
    JXDBRecursiveLock& lock_;
};

#endif
