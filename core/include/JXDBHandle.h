#ifndef JXDBHANDLE_H
#define JXDBHANDLE_H

#include "JXDBRefCounted.h"
#include "JXDBStatus.h"

// The common part of the core's handles (JXDBDatabase, JXDBConnection, JXDBTable, ...). A handle
// built from an implementation pointer owns it together with its copies: each copy holds one
// reference, and the last copy to go destroys the implementation, once. A handle without an
// implementation (default-built, or built from a status) is unbound: it is not valid and answers
// with the status it was given (by default NotConnected for connections and InvalidUsage for the
// others, as each handle documents).
//
// Failed allocations: no std::bad_alloc leaves a handle's operation, whether the core or the
// access library behind it ran out of memory. The operation reports NoMem in what it gives back
// (a status, or a handle carrying one); where that is a plain value (a count, a name, nothing), the
// value is empty and NoMem is recorded in the implementation's status. A reader stops at a row or
// value it could not read for want of memory.
class JXDBHandle {
public:
    // Copying shares the implementation (one more reference). Handles have no move operations of
    // their own, so a moved-from handle stays bound.
    JXDBHandle(const JXDBHandle& other);
    JXDBHandle& operator=(const JXDBHandle& other);
    ~JXDBHandle();

    // True when the handle has an implementation.
    bool isBound() const noexcept { return counted_ != nullptr; }

protected:
    // The status of a handle built from a null implementation.
    typedef JXDBStatus (*UnboundStatus)();

    // Unbound, answering with `status`.
    explicit JXDBHandle(const JXDBStatus& status) : counted_(nullptr), unbound_(status) {}
    // Bound to `counted`, whose reference it takes before anything can fail, so that a failed
    // allocation never loses the implementation; a null `counted` gives an unbound handle
    // answering with unbound().
    JXDBHandle(const JXDBRefCounted* counted, UnboundStatus unbound);

    // The status of an unbound handle.
    const JXDBStatus& unboundStatus() const noexcept { return unbound_; }

private:
    void release() noexcept;

    const JXDBRefCounted* counted_;
    JXDBStatus unbound_;
};

#endif
