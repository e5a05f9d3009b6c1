#ifndef JXCOLLECTABLE_H
#define JXCOLLECTABLE_H

#include <cstdio>
#include <iosfwd>

// Class identifiers answered by isA().
typedef unsigned JXClassID;
enum : JXClassID {
    JX_COLLECTABLE = 0x8000,
    JX_COLLECTABLESTRING = 0x8001,
    JX_DBVALUE = 0x8010,
    JX_DBBLOB = 0x8011
};

// Base of every object kept in the general class library's collections (JXOrdered, JXSet) and of
// the core's value classes. The virtual operations are declared in this order, which subclasses
// keep: newSpecies, copy, isA, destructor, binaryStoreSize, compareTo, hash, isEqual,
// restoreGuts (file), restoreGuts (stream), saveGuts (file), saveGuts (stream).
//
// The base itself has no contents: all its objects compare equal, hash to 0 and store nothing.
class JXCollectable {
public:
    JXCollectable() noexcept = default;
    JXCollectable(const JXCollectable&) noexcept = default;
    JXCollectable& operator=(const JXCollectable&) noexcept = default;

    // A new default-constructed object of the same class; the caller owns it.
    virtual JXCollectable* newSpecies() const;
    // A new copy of this object; the caller owns it.
    virtual JXCollectable* copy() const;
    // The class identifier.
    virtual JXClassID isA() const;
    virtual ~JXCollectable();
    // Bytes that saveGuts writes.
    virtual unsigned binaryStoreSize() const;
    // Negative, zero or positive as this object sorts before, with or after `other`.
    virtual int compareTo(const JXCollectable* other) const;
    // Hash value; objects that are isEqual have equal hashes.
    virtual unsigned hash() const;
    // Whether `other` holds the same contents (false for null).
    virtual bool isEqual(const JXCollectable* other) const;
    // Read the contents written by saveGuts; on a read failure the contents stay as they were and
    // the stream's (or file's) error state tells.
    virtual void restoreGuts(std::FILE* file);
    virtual void restoreGuts(std::istream& stream);
    // Write the contents in binaryStoreSize() bytes.
    virtual void saveGuts(std::FILE* file) const;
    virtual void saveGuts(std::ostream& stream) const;
};

#endif
