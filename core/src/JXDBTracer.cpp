/*
 * Writes trace text to a stream while at least one trace flag is on; the flags are atomic and a
 * mutex guards the stream.
 */
#include "JXDBTracer.h"

#include <cstring>
#include <ostream>
#include <string>

void JXDBTracer::setOn(TraceType type, bool on) noexcept {
    if (fixed_) return;
    if (on) on_.fetch_or(type, std::memory_order_relaxed);
    else on_.fetch_and(~static_cast<unsigned>(type), std::memory_order_relaxed);
}

void JXDBTracer::setStream(std::ostream* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fixed_) stream_ = stream;
}

JXDBTracer& JXDBTracer::operator<<(const JXCString& text) {
    write(text.data(), text.length());
    return *this;
}

JXDBTracer& JXDBTracer::operator<<(const char* text) {
    if (text) write(text, std::strlen(text));
    return *this;
}

JXDBTracer& JXDBTracer::operator<<(long number) {
    std::string text = std::to_string(number);
    write(text.data(), text.size());
    return *this;
}

void JXDBTracer::write(const char* text, size_t length) {
    // Tested before locking, so switched-off tracing costs one atomic read.
    if (on_.load(std::memory_order_relaxed) == NoTrace) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_) {
        stream_->write(text, static_cast<std::streamsize>(length));
        stream_->flush();
    }
}

JXDBTracer& JXDBTracer::none() noexcept {
    static JXDBTracer* off = [] {
        // Never deleted, so it stays usable while other static objects are destroyed.
        auto* t = new JXDBTracer;
        t->fixed_ = true;
        return t;
    }();
    return *off;
}
