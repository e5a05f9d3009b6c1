#ifndef JXCOLLECTABLESTRING_H
#define JXCOLLECTABLESTRING_H

#include "JXCString.h"
#include "JXCollectable.h"

// A JXCString that can be kept in a collection: hash, isEqual and compareTo work on its bytes.
class JXCollectableString : public JXCollectable, public JXCString {
public:
    JXCollectableString() = default;
    JXCollectableString(const JXCString& text) : JXCString(text) {}
    JXCollectableString(const char* text) : JXCString(text) {}

    // The string's own comparisons stay reachable beside the collectable ones.
    using JXCString::compareTo;
    using JXCString::isEqual;

    JXCollectable* newSpecies() const override;
    JXCollectable* copy() const override;
    JXClassID isA() const override;
    ~JXCollectableString() override;
    // Four length bytes (little-endian) and the bytes.
    unsigned binaryStoreSize() const override;
    // Against another JXCollectableString: by bytes; against any other class: by class identifier.
    int compareTo(const JXCollectable* other) const override;
    unsigned hash() const override;
    // True for another JXCollectableString with the same bytes.
    bool isEqual(const JXCollectable* other) const override;
    void restoreGuts(std::FILE* file) override;
    void restoreGuts(std::istream& stream) override;
    void saveGuts(std::FILE* file) const override;
    void saveGuts(std::ostream& stream) const override;
};

#endif
