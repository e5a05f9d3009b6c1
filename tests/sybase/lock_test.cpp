// The recursive lock on NSPR.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "JXDBRecursiveLock.h"
#include "JXExternalErr.h"

namespace {

// Stands in for the function that makes the NSPR lock and behaves as if that had failed.
PRLock* noLock()
{
    return nullptr;
}

TEST(SybaseRecursiveLock, OwnerTakesItAgainAndOthersWaitForTheLastRelease)
{
    // The lock is static and the lifetime object is local, so what the lock holds is cleaned up
    // when the test ends.
    static JXDBRecursiveLock lock;
    JXDBRecursiveLockLifetime lifetime(lock);
    lock.acquire();
    lock.acquire();
    lock.acquire();
    EXPECT_EQ(lock.depth, 3);
    EXPECT_EQ(lock.owner.load(), PR_GetCurrentThread());

    std::atomic<bool> released{false};
    std::atomic<bool> strangerReleased{false};
    bool acquiredAfterRelease = false;
    std::thread other([&] {
        // The other thread may only go on to acquire after this release has been ignored; the flag
        // tells the main thread that the attempt is over.
        lock.release();  // not the owner: ignored
        strangerReleased = true;
        lock.acquire();
        acquiredAfterRelease = released.load();
        lock.release();
    });
    // Without this wait the depth could be checked before the stranger's release had run, and the
    // test would prove nothing.
    while (!strangerReleased)
        std::this_thread::yield();
    EXPECT_EQ(lock.depth, 3);
    lock.release();
    lock.release();
    EXPECT_EQ(lock.owner.load(), PR_GetCurrentThread());
    // Set before the last release. If the other thread got the lock any earlier, at depth 2 or 1,
    // it would read false here.
    released = true;
    lock.release();
    other.join();
    EXPECT_TRUE(acquiredAfterRelease);
    EXPECT_EQ(lock.owner.load(), nullptr);
}

TEST(SybaseRecursiveLock, ANsprLockThatCannotBeMadeRaisesTheExternalError)
{
    static JXDBRecursiveLock lock;
    lock.reset();
    // Replaces the maker after the reset, so the next acquire has to make a lock and fails.
    lock.maker = noLock;
    try {
        lock.acquire();
        FAIL() << "no exception";
    } catch (const JXExternalErr& error) {
        EXPECT_EQ(error.message(), "Mutex Creation Failed");
    }
    // A failed creation leaves the lock marked as not created, so a later acquire tries again.
    EXPECT_EQ(lock.created.load(), 0);
    // With no maker set the lock goes back to its ordinary way of creation.
    lock.maker = nullptr;
    lock.acquire();
    lock.release();
    // No lifetime object guards this lock, so the test destroys it itself.
    lock.destroy();
    EXPECT_EQ(lock.created.load(), 0);
}

TEST(SybaseRecursiveLock, GuardReleasesOnScopeExit)
{
    static JXDBRecursiveLock lock;
    JXDBRecursiveLockLifetime lifetime(lock);
    {
        // Two guards in one scope take the lock twice on the same thread. Both must release on
        // leaving; if one didn't, the owner would still be set below.
        JXDBLockGuard outer(lock);
        JXDBLockGuard inner(lock);
        EXPECT_EQ(lock.depth, 2);
    }
    EXPECT_EQ(lock.owner.load(), nullptr);
}

}  // namespace
