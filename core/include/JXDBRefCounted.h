#ifndef JXDBREFCOUNTED_H
#define JXDBREFCOUNTED_H

#include <atomic>

// The reference count that every implementation object carries. The core's handles share one
// implementation object between their copies: each copy holds one reference, and the copy that
// drops the last reference destroys the object (through the virtual destructor). Implementation
// objects that keep a handle (a reader's connection, a connection's database) thereby keep the
// other object alive. Counting is atomic, so handles may be copied and dropped on several threads.
class JXDBRefCounted {
public:
    // Number of references held right now (0 while no handle holds the object).
    unsigned referenceCount() const noexcept { return count_.load(std::memory_order_acquire); }

    // Take one reference.
    void addReference() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // Give one back; true when it was the last one, and the caller must then destroy the object.
    bool removeReference() const noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

protected:
    JXDBRefCounted() noexcept : count_(0) {}
    // A copied object starts without references of its own.
    JXDBRefCounted(const JXDBRefCounted&) noexcept : count_(0) {}
    JXDBRefCounted& operator=(const JXDBRefCounted&) noexcept { return *this; }

public:
    virtual ~JXDBRefCounted();

private:
    mutable std::atomic<unsigned> count_;
};

#endif
