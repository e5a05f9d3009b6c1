// The process-wide lock round the Oracle library's one-time OCI initialisation.
#ifndef JXDB_ORACLE_INIT_LOCK_H
#define JXDB_ORACLE_INIT_LOCK_H

#include <atomic>

struct PRLock;
struct PRThread;

// An NSPR lock that the thread holding it may take again. There is one per process, made the
// first time it is asked for (under the language's one-time initialisation, so two first
// connections on two threads cannot both make one).
class JXDBOracleInitLock {
public:
    // The process's lock. Throws JXExternalErr "Mutex Creation Failed" when NSPR cannot make it.
    static JXDBOracleInitLock& instance();

    void lock();
    void unlock();

    JXDBOracleInitLock(const JXDBOracleInitLock&) = delete;
    JXDBOracleInitLock& operator=(const JXDBOracleInitLock&) = delete;

private:
    JXDBOracleInitLock();
    ~JXDBOracleInitLock();

    PRLock* lock_;
    std::atomic<PRThread*> owner_{nullptr};
    unsigned depth_ = 0;
};

// Holds the lock for one scope.
class JXDBOracleInitGuard {
public:
    explicit JXDBOracleInitGuard(JXDBOracleInitLock& lock) : lock_(lock) { lock_.lock(); }
    ~JXDBOracleInitGuard() { lock_.unlock(); }
    JXDBOracleInitGuard(const JXDBOracleInitGuard&) = delete;
    JXDBOracleInitGuard& operator=(const JXDBOracleInitGuard&) = delete;

private:
    JXDBOracleInitLock& lock_;
};

#endif
