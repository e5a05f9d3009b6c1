#ifndef JXDBTRACER_H
#define JXDBTRACER_H

#include <atomic>
#include <iosfwd>
#include <mutex>

#include "JXCString.h"

// The core's tracer: a switchable sink for trace text. Access libraries write SQL trace lines to it
// when isOn(SqlTrace) holds. Output goes to a stream set with setStream (none: dropped); each
// piece written with operator<< reaches the stream whole, also when several threads trace at once.
//
// A status (JXDBStatus) carries a shared tracer, so copies of the status trace to the same place.
class JXDBTracer {
public:
    // Kinds of trace output; a tracer may be on for several at once.
    enum TraceType { NoTrace = 0, SqlTrace = 1, AllTrace = 0xFFFF };

    // A tracer that is off and has no stream.
    JXDBTracer() noexcept = default;
    // A tracer writing to `stream` (not owned; it must outlive the tracer's use) for the kinds in
    // `on` (a TraceType or several or-ed together).
    explicit JXDBTracer(std::ostream* stream, unsigned on = SqlTrace) noexcept : stream_(stream), on_(on) {}
    JXDBTracer(const JXDBTracer&) = delete;
    JXDBTracer& operator=(const JXDBTracer&) = delete;

    // True when tracing of `type` is switched on.
    bool isOn(TraceType type) const noexcept { return (on_.load(std::memory_order_relaxed) & type) != 0; }
    // Switch tracing of `type` on or off. Ignored on the shared tracer of statuses that have none.
    void setOn(TraceType type, bool on = true) noexcept;
    // Where the text goes (not owned); null drops it.
    void setStream(std::ostream* stream);

    // Write text; returns *this for chaining. Nothing is written while no kind is on.
    JXDBTracer& operator<<(const JXCString& text);
    JXDBTracer& operator<<(const char* text);
    JXDBTracer& operator<<(long number);

    // The always-off tracer that statuses without a tracer of their own answer with.
    static JXDBTracer& none() noexcept;

private:
    void write(const char* text, size_t length);

    std::mutex mutex_;
    std::ostream* stream_ = nullptr;
    std::atomic<unsigned> on_{NoTrace};
    bool fixed_ = false;
};

#endif
