#ifndef JXDBDURATION_H
#define JXDBDURATION_H

#include <cstdint>

// A length of time, in milliseconds (may be negative).
class JXDBDuration {
public:
    JXDBDuration() noexcept = default;
    explicit JXDBDuration(int64_t milliseconds) noexcept : ms_(milliseconds) {}

    int64_t milliseconds() const noexcept { return ms_; }
    // Whole seconds, cut toward zero.
    int64_t seconds() const noexcept { return ms_ / 1000; }

    friend bool operator==(JXDBDuration a, JXDBDuration b) noexcept { return a.ms_ == b.ms_; }
    friend bool operator!=(JXDBDuration a, JXDBDuration b) noexcept { return a.ms_ != b.ms_; }
    friend bool operator<(JXDBDuration a, JXDBDuration b) noexcept { return a.ms_ < b.ms_; }

private:
    int64_t ms_ = 0;
};

#endif
