#ifndef JXDBALLOCATION_H
#define JXDBALLOCATION_H

// The core's one policy for failed allocations; private to the core.
//
// A failed allocation, in the core or in an access library, is std::bad_alloc. It never leaves a
// handle of the core: each handle operation runs inside jxdbAllocating, which turns it into NoMem
// in the status of what the operation gives back. Only the outermost handle operation of a thread
// answers so: the failure unwinds to it through the core and the library, rather than an inner
// operation handing back an empty name or value that some later step would report as another
// error. (A factory of an implementation that gives null has not built the object; that is
// NotSupported, never NoMem.)

#include <new>
#include <type_traits>
#include <utility>

#include "JXDBStatus.h"
#include "JXMessage.h"

// NoMem naming `operation`.
inline JXDBStatus jxdbNoMemoryStatus(const char* operation)
{
    return JXDBStatus(JXMessage(JXDB_NOMEM, operation), JXDBStatus::NoMem, 1);
}

// The handle operations running on this thread, one inside the other. Initial-exec: one load
// from the thread pointer, as every row and value read passes here; the core is loaded with the
// program (it is the one that opens the access libraries), never by dlopen.
inline unsigned& jxdbHandleOperationsRunning() noexcept
{
    static thread_local unsigned running __attribute__((tls_model("initial-exec"))) = 0;
    return running;
}

// Runs `call`, the body of the handle operation `operation`. When an allocation inside it fails
// (and it is the outermost one running), the operation gives instead: for a status, or a handle
// or schema (anything built from a status), one carrying NoMem; for other results (numbers, texts,
// values, nothing) the empty value, NoMem being recorded (setError) on `recorder`, the
// implementation's status, when there is one. Should even the message not fit in memory, the
// NoMem goes without it.
template <class Call>
auto jxdbAllocating(const char* operation, JXDBStatus* recorder, Call&& call) -> decltype(call())
{
    typedef decltype(call()) Result;
    unsigned& running = jxdbHandleOperationsRunning();
    if (running)
        return std::forward<Call>(call)();
    try {
        struct Depth {
            explicit Depth(unsigned& count) noexcept : count_(count) { ++count_; }
            ~Depth() { --count_; }
            unsigned& count_;
        } depth(running);
        return std::forward<Call>(call)();
    } catch (const std::bad_alloc&) {
    }
    if constexpr (std::is_constructible<Result, const JXDBStatus&>::value) {
        try {
            return Result(jxdbNoMemoryStatus(operation));
        } catch (const std::bad_alloc&) {
            // A status without texts copies without allocating.
            return Result(JXDBStatus(JXDBStatus::NoMem, 1));
        }
    } else {
        if (recorder) {
            try {
                recorder->setError(JXDBStatus::NoMem, 1, JXMessage(JXDB_NOMEM, operation), 0, 0);
            } catch (const std::bad_alloc&) {
                recorder->setError(JXDBStatus::NoMem, 1, JXCString(), 0, 0);
            }
        }
        if constexpr (!std::is_void<Result>::value)
            return Result();
    }
}

#endif
