#ifndef JXDBBLOB_H
#define JXDBBLOB_H

#include <cstddef>

#include "JXCollectable.h"

// The core's binary value: a buffer of `capacity()` bytes of which the first `length()` are the
// value. Bytes past the length are zero unless written by the owner of the buffer (an access
// library may hand data() to its client library, which writes there).
//
// Guarantee: the buffer moves only when putBytes (or operator=) needs more room than capacity();
// writing within the capacity never reallocates, so data() stays valid across such writes.
// Virtual operations: those of JXCollectable, then operator=.
class JXDBBlob : public JXCollectable {
public:
    // An empty blob with `capacity` zero bytes of room and length 0.
    explicit JXDBBlob(unsigned capacity = 0);
    // A blob holding a copy of `length` bytes at `bytes` (capacity = length).
    JXDBBlob(const void* bytes, unsigned length);
    // A copy of the value: capacity = the other's length.
    JXDBBlob(const JXDBBlob& other);
    // Takes the other's buffer; the other is left empty with capacity 0.
    JXDBBlob(JXDBBlob&& other) noexcept;
    JXDBBlob& operator=(JXDBBlob&& other) noexcept;

    JXCollectable* newSpecies() const override;
    JXCollectable* copy() const override;
    JXClassID isA() const override;
    ~JXDBBlob() override;
    // Four length bytes (little-endian) and the bytes.
    unsigned binaryStoreSize() const override;
    // Against another blob: bytes compared as unsigned, then length; else by class identifier.
    int compareTo(const JXCollectable* other) const override;
    unsigned hash() const override;
    // True for another blob with the same length and bytes.
    bool isEqual(const JXCollectable* other) const override;
    void restoreGuts(std::FILE* file) override;
    void restoreGuts(std::istream& stream) override;
    void saveGuts(std::FILE* file) const override;
    void saveGuts(std::ostream& stream) const override;
    // Copy the other's value (its length bytes). The buffer is kept when its capacity suffices,
    // else replaced by one of the other's length.
    virtual JXDBBlob& operator=(const JXDBBlob& other);

    unsigned char* data() noexcept { return data_; }
    const unsigned char* data() const noexcept { return data_; }
    unsigned length() const noexcept { return length_; }
    unsigned capacity() const noexcept { return capacity_; }

    // Write `count` bytes from `source` at `offset`; the length becomes the larger of the old
    // length and offset + count, and a gap between the old length and `offset` reads as zero bytes.
    // When the buffer is too small it grows by whole steps of `growth` bytes (at least doubling, so
    // that piecewise appends stay linear; growth 0 means exactly what is needed); the old bytes are
    // kept. Returns false, changing nothing, when offset + count does not fit in an unsigned.
    bool putBytes(const void* source, unsigned count, unsigned offset, unsigned growth);
    // Set the length to `length` (at most the capacity); bytes are not touched. Returns the length set.
    unsigned setLength(unsigned length) noexcept;
    // Length 0; the buffer and its capacity stay.
    void clear() noexcept { length_ = 0; }

    friend bool operator==(const JXDBBlob& a, const JXDBBlob& b) noexcept;
    friend bool operator!=(const JXDBBlob& a, const JXDBBlob& b) noexcept { return !(a == b); }

private:
    void reallocate(unsigned capacity);

    unsigned char* data_ = nullptr;
    unsigned length_ = 0;
    unsigned capacity_ = 0;
};

#endif
