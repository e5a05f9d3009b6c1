/*
 * Shares one counted object among handles: construction and copying add a reference, while
 * assignment and destruction give one up, and the handle that removes the last one deletes the
 * object. A handle built on null keeps a status instead, and `unbound` is called only in that
 * case.
 */
#include "JXDBHandle.h"

JXDBHandle::JXDBHandle(const JXDBRefCounted* counted, UnboundStatus unbound) : counted_(counted)
{
    if (counted_)
        counted_->addReference();
    else
        unbound_ = unbound();
}

JXDBHandle::JXDBHandle(const JXDBHandle& other) : counted_(other.counted_), unbound_(other.unbound_)
{
    if (counted_)
        counted_->addReference();
}

JXDBHandle& JXDBHandle::operator=(const JXDBHandle& other)
{
    // Taken before releasing, so that assigning a handle to itself keeps its reference.
    const JXDBRefCounted* counted = other.counted_;
    if (counted)
        counted->addReference();
    release();
    counted_ = counted;
    unbound_ = other.unbound_;
    return *this;
}

JXDBHandle::~JXDBHandle()
{
    release();
}

void JXDBHandle::release() noexcept
{
    if (counted_ && counted_->removeReference())
        delete counted_;
    counted_ = nullptr;
}
