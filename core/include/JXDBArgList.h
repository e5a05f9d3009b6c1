#ifndef JXDBARGLIST_H
#define JXDBARGLIST_H

#include <vector>

#include "JXDBParamValue.h"

// The argument slots of a stored procedure, one per parameter, indexed from 0.
class JXDBArgList {
public:
    JXDBArgList() = default;

    unsigned entries() const noexcept { return static_cast<unsigned>(slots_.size()); }
    // Make it `count` slots: slots kept keep their contents, new ones are unset.
    void resize(unsigned count) { slots_.resize(count); }
    // Slot i, or null when it does not exist.
    JXDBParamValue* at(unsigned i) noexcept { return i < slots_.size() ? &slots_[i] : nullptr; }
    const JXDBParamValue* at(unsigned i) const noexcept { return i < slots_.size() ? &slots_[i] : nullptr; }
    JXDBParamValue* operator[](unsigned i) noexcept { return at(i); }
    const JXDBParamValue* operator[](unsigned i) const noexcept { return at(i); }
    // Unset every slot; the count stays.
    void clearAll();

private:
    std::vector<JXDBParamValue> slots_;
};

#endif
