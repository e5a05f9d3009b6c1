// The release-7 calls are C: no C++ exception may leave one. guardedCall runs a call's body and
// answers an exception as the vendor's library answers a failure of its own.
#ifndef OCI7_CALL_GUARD_H
#define OCI7_CALL_GUARD_H

#include <ocidfn.h>

#include <new>

#include "data_areas.h"
#include "errors.h"

namespace oci7 {

// Runs `body`; when it throws, `answer` gets the error number (kOutOfMemory when memory ran out,
// else OCI7_INTERNAL_ERROR) and gives the call's result. `answer` must not allocate.
template <typename Body, typename Answer>
auto runGuarded(Body&& body, Answer&& answer) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return answer(kOutOfMemory);
    } catch (...) {
        return answer(OCI7_INTERNAL_ERROR);
    }
}

// The usual answer: the error number as the call's return code and in the area's.
template <typename Body>
sword guardedCall(cda_def* area, Body&& body) noexcept {
    return runGuarded(body, [area](int code) noexcept { return setResult(area, code); });
}

}  // namespace oci7

#endif
