/*
 * Carries the outcome of an operation as a code, a flag, messages and vendor details. The public
 * overloads lead to do_setError or do_changeError, and both store through record. Setting respects
 * an error already present and can call the handler, while changing overwrites it silently.
 */
#include "JXDBStatus.h"

// The constructors fill the fields directly, so creating a status with an error code does not go
// through do_setError or call a handler from there.
JXDBStatus::JXDBStatus(ErrorCode code, int flag, long vendorError1, long vendorError2)
    : code_(code), flag_(flag), vendorError1_(vendorError1), vendorError2_(vendorError2) {}

JXDBStatus::JXDBStatus(const JXCString& message, ErrorCode code, int flag, long vendorError1, long vendorError2)
    : code_(code), flag_(flag), message_(message), vendorError1_(vendorError1), vendorError2_(vendorError2) {}

JXDBStatus::~JXDBStatus() = default;

void JXDBStatus::setError(ErrorCode code, int flag, const JXCString& message, long vendorError1, long vendorError2) {
    do_setError(code, flag, message, JXCString(), JXCString(), vendorError1, vendorError2);
}

void JXDBStatus::setError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                          const JXCString& vendorMessage2, long vendorError1, long vendorError2) {
    do_setError(code, flag, message, vendorMessage1, vendorMessage2, vendorError1, vendorError2);
}

void JXDBStatus::changeError(ErrorCode code, int flag, const JXCString& message, long vendorError1,
                             long vendorError2) {
    // The empty vendor messages also replace earlier ones, so this overload erases any vendor text
    // already held.
    do_changeError(code, flag, message, JXCString(), JXCString(), vendorError1, vendorError2);
}

void JXDBStatus::changeError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                             const JXCString& vendorMessage2, long vendorError1, long vendorError2) {
    do_changeError(code, flag, message, vendorMessage1, vendorMessage2, vendorError1, vendorError2);
}

void JXDBStatus::do_setError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                             const JXCString& vendorMessage2, long vendorError1, long vendorError2) {
    // The first error is kept: a later error, or an informational Ok, must not hide it.
    if (!isValid()) return;
    // After ServerError, a later NotFound never gets here, and the status still reports
    // ServerError.
    record(code, flag, message, vendorMessage1, vendorMessage2, vendorError1, vendorError2);
    // The handler runs after the fields are stored, so it sees the new error. Recording Ok can
    // update the message but does not call it.
    if (code != Ok && handler_) handler_(*this);
}

// Replaces even a recorded error, and passing Ok turns a failed status back into a good one.
void JXDBStatus::do_changeError(ErrorCode code, int flag, const JXCString& message,
                                const JXCString& vendorMessage1, const JXCString& vendorMessage2,
                                long vendorError1, long vendorError2) {
    record(code, flag, message, vendorMessage1, vendorMessage2, vendorError1, vendorError2);
}

void JXDBStatus::record(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                        const JXCString& vendorMessage2, long vendorError1, long vendorError2) {
    // All the fields are written together, so details of an old error never mix with a new code.
    code_ = code;
    flag_ = flag;
    message_ = message;
    vendorMessage1_ = vendorMessage1;
    vendorMessage2_ = vendorMessage2;
    vendorError1_ = vendorError1;
    vendorError2_ = vendorError2;
}

// The results are string literals, so they need no allocation or release and can be used even when
// reporting NoMem.
const char* JXDBStatus::codeName(ErrorCode code) noexcept {
    switch (code) {
    case Ok: return "Ok";
    case NoMem: return "NoMem";
    case TypeConversion: return "TypeConversion";
    case ServerError: return "ServerError";
    case VendorLib: return "VendorLib";
    case NotConnected: return "NotConnected";
    case EndOfFetch: return "EndOfFetch";
    case InvalidUsage: return "InvalidUsage";
    case InvalidPosition: return "InvalidPosition";
    case NotSupported: return "NotSupported";
    case NotFound: return "NotFound";
    case Missing: return "Missing";
    }
    // Reached when the code holds a number outside the listed values, as a cast from an integer
    // can produce.
    return "Unknown";
}
