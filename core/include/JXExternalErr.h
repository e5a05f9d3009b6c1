#ifndef JXEXTERNALERR_H
#define JXEXTERNALERR_H

#include <exception>

#include "JXCString.h"

// The general class library's external error: the one exception of the system, raised when a
// resource outside the program (such as a lock) cannot be had.
class JXExternalErr : public std::exception {
public:
    explicit JXExternalErr(const JXCString& message) : message_(message) {}
    // The text the error was raised with.
    const JXCString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.data(); }

private:
    JXCString message_;
};

// Throws `error`; never returns.
[[noreturn]] void JXThrow(const JXExternalErr& error);

#endif
