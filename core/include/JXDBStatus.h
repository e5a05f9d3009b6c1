#ifndef JXDBSTATUS_H
#define JXDBSTATUS_H

#include <memory>

#include "JXCString.h"
#include "JXDBTracer.h"

// The core's status object: an error code, a message, two vendor message texts, two vendor error
// numbers, an error handler and a tracer. It is copied and assigned as a value: an error set on a
// copy stays in that copy; the handler and the (shared) tracer travel with copies. Every
// implementation base class of the core derives from it.
//
// Rules for recording (the same for both access libraries):
// - setError records only while the status is valid, so the first error is kept. setError with
//   Ok on a valid status records the message and vendor fields and stays valid; an Ok never
//   replaces an error.
// - changeError always replaces everything it is given.
// - The error handler runs, once, each time setError records a code other than Ok; changeError
//   never runs it.
class JXDBStatus {
public:
    // The core's error kinds, numbered as the access libraries rely on.
    enum ErrorCode : int {
        Ok = 0,
        NoMem = 1,
        TypeConversion = 3,
        ServerError = 5,
        VendorLib = 7,
        NotConnected = 8,
        EndOfFetch = 9,
        InvalidUsage = 10,
        InvalidPosition = 12,
        NotSupported = 13,
        NotFound = 15,
        Missing = 16
    };

    // A function run with the status when an error is recorded; see the rules above.
    typedef void (*ErrorHandler)(const JXDBStatus& status);

    // A status with `code`, the flag (1 only with NoMem), no message and the vendor numbers.
    JXDBStatus(ErrorCode code = Ok, int flag = 0, long vendorError1 = 0, long vendorError2 = 0);
    // The same with a message.
    JXDBStatus(const JXCString& message, ErrorCode code, int flag = 0, long vendorError1 = 0,
               long vendorError2 = 0);
    JXDBStatus(const JXDBStatus&) = default;
    JXDBStatus(JXDBStatus&&) noexcept = default;
    JXDBStatus& operator=(const JXDBStatus&) = default;
    JXDBStatus& operator=(JXDBStatus&&) noexcept = default;
    virtual ~JXDBStatus();

    // Record an error (see the rules above); the vendor message texts become empty.
    void setError(ErrorCode code, int flag, const JXCString& message, long vendorError1, long vendorError2);
    void setError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                  const JXCString& vendorMessage2, long vendorError1, long vendorError2);
    // Replace code, flag, message and vendor fields, whatever the status held.
    void changeError(ErrorCode code, int flag, const JXCString& message, long vendorError1, long vendorError2);
    void changeError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                     const JXCString& vendorMessage2, long vendorError1, long vendorError2);

    // True exactly when the code is Ok.
    bool isValid() const noexcept { return code_ == Ok; }
    ErrorCode errorCode() const noexcept { return code_; }
    int flag() const noexcept { return flag_; }
    const JXCString& message() const noexcept { return message_; }
    const JXCString& vendorMessage1() const noexcept { return vendorMessage1_; }
    const JXCString& vendorMessage2() const noexcept { return vendorMessage2_; }
    long vendorError1() const noexcept { return vendorError1_; }
    long vendorError2() const noexcept { return vendorError2_; }

    // The error handler, or null.
    ErrorHandler errorHandler() const noexcept { return handler_; }
    void setErrorHandler(ErrorHandler handler) noexcept { handler_ = handler; }

    // The tracer: the one set with setTracer, else the shared always-off tracer.
    JXDBTracer& tracer() const noexcept { return tracer_ ? *tracer_ : JXDBTracer::none(); }
    // The shared tracer itself (null when none is set), to hand on to other statuses.
    const std::shared_ptr<JXDBTracer>& tracerHandle() const noexcept { return tracer_; }
    void setTracer(std::shared_ptr<JXDBTracer> tracer) noexcept { tracer_ = std::move(tracer); }

    // The name of a code ("Ok", "TypeConversion", ...), "Unknown" for other numbers.
    static const char* codeName(ErrorCode code) noexcept;

protected:
    // The recording rules above; every setError and changeError ends here.
    virtual void do_setError(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                             const JXCString& vendorMessage2, long vendorError1, long vendorError2);
    virtual void do_changeError(ErrorCode code, int flag, const JXCString& message,
                                const JXCString& vendorMessage1, const JXCString& vendorMessage2,
                                long vendorError1, long vendorError2);

private:
    void record(ErrorCode code, int flag, const JXCString& message, const JXCString& vendorMessage1,
                const JXCString& vendorMessage2, long vendorError1, long vendorError2);

    ErrorCode code_;
    int flag_;
    JXCString message_;
    JXCString vendorMessage1_;
    JXCString vendorMessage2_;
    long vendorError1_;
    long vendorError2_;
    ErrorHandler handler_ = nullptr;
    std::shared_ptr<JXDBTracer> tracer_;
};

#endif
