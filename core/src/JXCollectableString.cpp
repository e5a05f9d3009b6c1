/*
 * Lets a string live among collectables by answering the collectable interface with JXCString's
 * own comparison and hash, and by storing itself as a length followed by its bytes.
 */
#include "JXCollectableString.h"

#include "JXBinaryIO.h"

JXCollectable* JXCollectableString::newSpecies() const { return new JXCollectableString; }
JXCollectable* JXCollectableString::copy() const { return new JXCollectableString(*this); }
JXClassID JXCollectableString::isA() const { return JX_COLLECTABLESTRING; }
JXCollectableString::~JXCollectableString() = default;
// Matches what writeBytes puts out: "abc" takes 4 + 3 = 7 bytes.
unsigned JXCollectableString::binaryStoreSize() const { return 4 + static_cast<unsigned>(length()); }

int JXCollectableString::compareTo(const JXCollectable* other) const {
    // Null and other classes are ordered by class id; the cast below is valid only once isA has
    // matched.
    if (!other || other->isA() != JX_COLLECTABLESTRING) return JXCollectable::compareTo(other);
    return JXCString::compareTo(*static_cast<const JXCollectableString*>(other));
}

unsigned JXCollectableString::hash() const { return JXCString::hash(); }

bool JXCollectableString::isEqual(const JXCollectable* other) const {
    return other && other->isA() == JX_COLLECTABLESTRING &&
           static_cast<const JXCString&>(*this) == *static_cast<const JXCollectableString*>(other);
}

// After a short read the string keeps its old text, because readBytes swaps the new bytes in only
// when all have arrived.
void JXCollectableString::restoreGuts(std::FILE* file) { jxbinary::readBytes(file, str()); }
void JXCollectableString::restoreGuts(std::istream& stream) { jxbinary::readBytes(stream, str()); }
void JXCollectableString::saveGuts(std::FILE* file) const {
    jxbinary::writeBytes(file, data(), static_cast<uint32_t>(length()));
}
void JXCollectableString::saveGuts(std::ostream& stream) const {
    jxbinary::writeBytes(stream, data(), static_cast<uint32_t>(length()));
}
