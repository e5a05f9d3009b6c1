#ifndef NLS_UTF7CODEC_H
#define NLS_UTF7CODEC_H

#include <cstddef>
#include <cstdint>

#include "ConversionSupport.h"

/*
 * What UTF-7 (RFC 2152) and IMAP modified UTF-7 (RFC 2060 section 5.1.3) share: a shift
 * character that opens a run of base64 characters holding 16-bit units, closed by '-' or by
 * any character outside the alphabet.
 */
namespace nls {

struct UTF7Alphabet {
    unsigned char shiftCharacter;   /* '+' or '&' */
    const char* characters;         /* the 64 base64 characters */
    signed char inverse[128];       /* index of each character below 0x80, or -1 */
};

/* The two alphabets, built on first use. */
const UTF7Alphabet& standardUTF7Alphabet();
const UTF7Alphabet& modifiedUTF7Alphabet();

inline bool isBase64Character(const UTF7Alphabet& alphabet, uint16_t unit)
{
    return unit < 0x80 && alphabet.inverse[unit] >= 0;
}

/* A decoder's position inside a run; kept in the converter so that a conversion that stops
 * inside a run goes on where it stopped. */
struct UTF7DecoderState {
    bool shifted = false;
    uint32_t bits = 0;
    int bitCount = 0;
    size_t charactersInRun = 0;
    size_t unitsInRun = 0;
};

/*
 * Decodes input[0..inputLength) into output[0..outputSize) from `state`. A run still open at
 * the end of the input stays open in the state and goes on with the next call. Invalid input
 * (a byte above 0x7F, a run that gives no unit, leftover bits that are not zero) is converted
 * all the same and gives -1302. Fewer than 2 bytes of room at the end give 2 without the 0
 * unit; otherwise 1, -1302, or 2 when input remains.
 */
int decodeUTF7(const UTF7Alphabet& alphabet, UTF7DecoderState& state,
               unsigned char* output, size_t* written, size_t outputSize,
               const unsigned char* input, size_t inputLength, size_t* used);

/* The bits of a run waiting to be written as base64 characters. */
class Base64Run {
public:
    explicit Base64Run(const UTF7Alphabet& alphabet) : fAlphabet(alphabet) {}

    /* Characters that adding a unit writes now. */
    size_t charactersForUnit() const { return (fBitCount + 16) / 6; }
    /* Characters that closing the run writes for the pending bits (0 or 1). */
    size_t closingCharacters() const { return fBitCount > 0 ? 1 : 0; }

    void addUnit(uint16_t unit, OutputBuffer& out);
    /* Writes the pending bits, padded with zero bits. */
    void flush(OutputBuffer& out);

private:
    const UTF7Alphabet& fAlphabet;
    uint32_t fBits = 0;
    int fBitCount = 0;
};

}  // namespace nls

#endif
