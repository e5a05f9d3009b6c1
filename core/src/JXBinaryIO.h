#ifndef JXBINARYIO_H
#define JXBINARYIO_H

// Little-endian reading and writing for the saveGuts / restoreGuts family (core-internal).

#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>
#include <string>

namespace jxbinary {

inline void putWord(unsigned char* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint64_t getWord(const unsigned char* in, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

inline void write(std::ostream& s, const void* p, size_t n) { s.write(static_cast<const char*>(p), static_cast<std::streamsize>(n)); }
inline void write(std::FILE* f, const void* p, size_t n) { if (n) std::fwrite(p, 1, n, f); }
inline bool read(std::istream& s, void* p, size_t n) {
    s.read(static_cast<char*>(p), static_cast<std::streamsize>(n));
    return static_cast<size_t>(s.gcount()) == n;
}
inline bool read(std::FILE* f, void* p, size_t n) { return n == 0 || std::fread(p, 1, n, f) == n; }

template <class Sink> void writeWord(Sink& s, uint64_t v, int bytes) {
    unsigned char b[8];
    putWord(b, v, bytes);
    write(s, b, bytes);
}

template <class Source> bool readWord(Source& s, uint64_t& v, int bytes) {
    unsigned char b[8];
    if (!read(s, b, bytes)) return false;
    v = getWord(b, bytes);
    return true;
}

// Four length bytes, then the bytes.
template <class Sink> void writeBytes(Sink& s, const void* p, uint32_t n) {
    writeWord(s, n, 4);
    write(s, p, n);
}

// Reads what writeBytes wrote; false (and `out` unchanged) on a short read. The bytes are read in
// pieces so that a corrupt length cannot make it allocate more than the source holds.
template <class Source> bool readBytes(Source& s, std::string& out) {
    uint64_t n = 0;
    if (!readWord(s, n, 4)) return false;
    std::string bytes;
    char piece[4096];
    while (n > 0) {
        size_t k = n < sizeof piece ? static_cast<size_t>(n) : sizeof piece;
        if (!read(s, piece, k)) return false;
        bytes.append(piece, k);
        n -= k;
    }
    out.swap(bytes);
    return true;
}

}  // namespace jxbinary

#endif
