#ifndef JXDBSYSTEMHANDLE_H
#define JXDBSYSTEMHANDLE_H

// Base of an access library's per-connection record (client-library structures, settings).
// The connection implementation owns it.
class JXDBSystemHandle {
public:
    JXDBSystemHandle() = default;
    JXDBSystemHandle(const JXDBSystemHandle&) = delete;
    JXDBSystemHandle& operator=(const JXDBSystemHandle&) = delete;
    virtual ~JXDBSystemHandle();
};

#endif
