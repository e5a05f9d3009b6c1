#ifndef JXCOLLECTION_H
#define JXCOLLECTION_H

#include <cstddef>

// Common ground of the general class library's collections.
class JXCollection {
public:
    // The capacity a collection starts with when none is given.
    static constexpr size_t DEFAULT_CAPACITY = 64;
};

#endif
