#ifndef NLS_CONVERSIONSUPPORT_H
#define NLS_CONVERSIONSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "NLSStatus.h"

/*
 * What every converter shares: the substitutes for what cannot be converted, UCS-2 and UCS-4
 * units in machine order, the argument check, and an output buffer that never writes past its
 * size and adds a terminator only when it fits.
 */
namespace nls {

/* Written for input that has no UCS-2 form. */
constexpr uint16_t kReplacementUnit = 0xFFFD;
/* Written for a unit that has no form in the target encoding. */
constexpr unsigned char kSubstituteByte = '?';

/* Units of 16 and 32 bits in the machine's byte order, at any alignment. */
inline uint16_t loadUnit(const unsigned char* bytes)
{
    uint16_t unit;
    std::memcpy(&unit, bytes, sizeof unit);
    return unit;
}

inline uint32_t loadUnit32(const unsigned char* bytes)
{
    uint32_t unit;
    std::memcpy(&unit, bytes, sizeof unit);
    return unit;
}

/* Surrogate ranges of UTF-16. */
inline bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
inline uint32_t combineSurrogates(uint32_t high, uint32_t low)
{
    return ((high - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
}

/*
 * The pointers a conversion needs. Output, written and used must be given; the input may be
 * null only when its length is 0. The caller returns NLS_STATUS_NULL_ARGUMENT when this fails.
 */
inline bool conversionArgumentsValid(const unsigned char* output, const size_t* written,
                                     const unsigned char* input, size_t inputLength,
                                     const size_t* used)
{
    return output && written && used && (input || inputLength == 0);
}

/* 1 when the whole input was consumed, else 2. */
inline int completionStatus(size_t used, size_t inputLength)
{
    return used >= inputLength ? NLS_STATUS_OK : NLS_STATUS_PARTIAL;
}

/*
 * For a converter that reads units of `unitBytes` bytes: 1 when the whole input was consumed;
 * -1304 when all that is left is the beginning of a unit cut by the end of the input, which
 * waits for the rest of it (the next buffer of a stream); else 2.
 */
inline int unitCompletionStatus(size_t used, size_t inputLength, size_t unitBytes)
{
    if (used >= inputLength)
        return NLS_STATUS_OK;
    return inputLength - used < unitBytes ? NLS_STATUS_CHARACTER_SPLIT : NLS_STATUS_PARTIAL;
}

/* The output of one conversion call. Every put requires fits(n) first. */
class OutputBuffer {
public:
    OutputBuffer(unsigned char* output, size_t size) : fOutput(output), fSize(size), fWritten(0) {}

    size_t room() const { return fSize - fWritten; }
    bool fits(size_t count) const { return count <= room(); }
    size_t written() const { return fWritten; }
    bool full() const { return fWritten == fSize; }

    void putByte(unsigned char byte) { fOutput[fWritten++] = byte; }
    void putBytes(const unsigned char* bytes, size_t count)
    {
        std::memcpy(fOutput + fWritten, bytes, count);
        fWritten += count;
    }
    void putUnit(uint16_t unit)
    {
        std::memcpy(fOutput + fWritten, &unit, sizeof unit);
        fWritten += sizeof unit;
    }
    void putUnit32(uint32_t unit)
    {
        std::memcpy(fOutput + fWritten, &unit, sizeof unit);
        fWritten += sizeof unit;
    }

    /* Terminators: written behind the output when they fit, never counted. */
    void terminateBytes()
    {
        if (fits(1))
            fOutput[fWritten] = 0;
    }
    void terminateUnits()
    {
        if (fits(2))
            std::memset(fOutput + fWritten, 0, 2);
    }
    void terminateUnits32()
    {
        if (fits(4))
            std::memset(fOutput + fWritten, 0, 4);
    }

private:
    unsigned char* fOutput;
    size_t fSize;
    size_t fWritten;
};

}  // namespace nls

#endif
