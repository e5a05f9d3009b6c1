/*
 * Owns a byte buffer that has a length in use and a capacity, and makes it collectable and
 * storable. Whatever needs a bigger buffer gets it from reallocate, which zeroes the new space;
 * data_ is null as long as the capacity is 0. Comparison, hash and storage look only at the bytes
 * within the length. Bytes between length and capacity may still matter, as a client library can
 * write there before setLength takes them in.
 */
#include "JXDBBlob.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "JXBinaryIO.h"

// Only reserves room: the length stays 0.
JXDBBlob::JXDBBlob(unsigned capacity) {
    if (capacity) reallocate(capacity);
}

JXDBBlob::JXDBBlob(const void* bytes, unsigned length) {
    if (length) {
        reallocate(length);
        std::memcpy(data_, bytes, length);
        length_ = length;
    }
}

// Copies only the bytes within the length, so the copy's capacity is the source's length, not its
// capacity.
JXDBBlob::JXDBBlob(const JXDBBlob& other) : JXCollectable(other) {
    if (other.length_) {
        reallocate(other.length_);
        std::memcpy(data_, other.data_, other.length_);
        length_ = other.length_;
    }
}

JXDBBlob::JXDBBlob(JXDBBlob&& other) noexcept
    : JXCollectable(other), data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
    // The source must forget the buffer, or both destructors would free it. It is left as an empty
    // blob.
    other.data_ = nullptr;
    other.length_ = other.capacity_ = 0;
}

JXDBBlob& JXDBBlob::operator=(JXDBBlob&& other) noexcept {
    if (this != &other) {
        delete[] data_;
        data_ = other.data_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

JXDBBlob& JXDBBlob::operator=(const JXDBBlob& other) {
    if (this == &other) return *this;
    if (other.length_ > capacity_) {
        // Dropping the old block first spares reallocate from carrying over bytes that are about
        // to be overwritten.
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
        reallocate(other.length_);
    }
    if (other.length_) std::memcpy(data_, other.data_, other.length_);
    // What lay past the new length reads as zero again.
    if (length_ > other.length_) std::memset(data_ + other.length_, 0, length_ - other.length_);
    length_ = other.length_;
    return *this;
}

JXDBBlob::~JXDBBlob() { delete[] data_; }

JXCollectable* JXDBBlob::newSpecies() const { return new JXDBBlob; }
JXCollectable* JXDBBlob::copy() const { return new JXDBBlob(*this); }
JXClassID JXDBBlob::isA() const { return JX_DBBLOB; }
unsigned JXDBBlob::binaryStoreSize() const { return 4 + length_; }

// Orders by the first differing byte, taken as unsigned, then by length, so a blob sorts after its
// own prefix.
int JXDBBlob::compareTo(const JXCollectable* other) const {
    if (!other || other->isA() != JX_DBBLOB) return JXCollectable::compareTo(other);
    const JXDBBlob& b = *static_cast<const JXDBBlob*>(other);
    unsigned n = length_ < b.length_ ? length_ : b.length_;
    int r = n ? std::memcmp(data_, b.data_, n) : 0;
    if (r) return r < 0 ? -1 : 1;
    return length_ == b.length_ ? 0 : (length_ < b.length_ ? -1 : 1);
}

unsigned JXDBBlob::hash() const {
    unsigned h = 2166136261u;
    for (unsigned i = 0; i < length_; ++i) {
        h ^= data_[i];
        h *= 16777619u;
    }
    return h;
}

bool JXDBBlob::isEqual(const JXCollectable* other) const {
    return other && other->isA() == JX_DBBLOB && *this == *static_cast<const JXDBBlob*>(other);
}

namespace {
template <class Source> void restoreBlob(JXDBBlob& blob, Source& source) {
    std::string bytes;
    // The blob is replaced only after a complete read; a short one leaves it as it was.
    if (!jxbinary::readBytes(source, bytes)) return;
    if (bytes.size() > std::numeric_limits<unsigned>::max()) return;
    blob = JXDBBlob(bytes.data(), static_cast<unsigned>(bytes.size()));
}
}  // namespace

void JXDBBlob::restoreGuts(std::FILE* file) { restoreBlob(*this, file); }
void JXDBBlob::restoreGuts(std::istream& stream) { restoreBlob(*this, stream); }
void JXDBBlob::saveGuts(std::FILE* file) const { jxbinary::writeBytes(file, data_, length_); }
void JXDBBlob::saveGuts(std::ostream& stream) const { jxbinary::writeBytes(stream, data_, length_); }

bool JXDBBlob::putBytes(const void* source, unsigned count, unsigned offset, unsigned growth) {
    // Compares by subtraction because offset + count could wrap: with 32-bit unsigned, offset
    // 4294967290 leaves room for 5 bytes, so a count of 10 is refused and nothing changes.
    if (count > std::numeric_limits<unsigned>::max() - offset) return false;
    const unsigned needed = offset + count;
    if (needed > capacity_) {
        unsigned newCapacity = needed;
        if (growth) {
            // Whole steps of `growth`, covering at least the old capacity again.
            unsigned long long want = needed - capacity_;
            // Growing by at least the old capacity keeps many small appends from copying the
            // buffer each time. With capacity 100, growth 64 and 130 bytes needed, want goes from
            // 30 to 100, which makes 2 steps and a new capacity of 228.
            if (want < capacity_) want = capacity_;
            unsigned long long steps = (want + growth - 1) / growth;
            unsigned long long grown = capacity_ + steps * growth;
            // When whole steps would exceed the range of unsigned, only the exact need is
            // allocated.
            if (grown > std::numeric_limits<unsigned>::max()) grown = needed;
            newCapacity = static_cast<unsigned>(grown);
        }
        reallocate(newCapacity);
    }
    if (count) std::memmove(data_ + offset, source, count);
    // Writing inside the present length does not shorten the blob.
    if (needed > length_) length_ = needed;
    return true;
}

// Never allocates: a length beyond the capacity is cut to it, so callers must look at the result.
// Asking for 20 with a capacity of 10 gives 10. Bytes newly taken in keep whatever the buffer
// holds.
unsigned JXDBBlob::setLength(unsigned length) noexcept {
    length_ = length < capacity_ ? length : capacity_;
    return length_;
}

void JXDBBlob::reallocate(unsigned capacity) {
    // The parentheses zero the block. It is allocated before the old one is freed, so a bad_alloc
    // here leaves data_ and capacity_ as they were.
    unsigned char* fresh = new unsigned char[capacity]();
    if (data_) {
        // Everything up to the old capacity: bytes a client library wrote past the length stay.
        std::memcpy(fresh, data_, capacity_ < capacity ? capacity_ : capacity);
        delete[] data_;
    }
    data_ = fresh;
    capacity_ = capacity;
}

bool operator==(const JXDBBlob& a, const JXDBBlob& b) noexcept {
    return a.length_ == b.length_ && (a.length_ == 0 || std::memcmp(a.data_, b.data_, a.length_) == 0);
}
