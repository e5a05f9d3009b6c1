/*
 * Packs 16-bit units into base64 characters and unpacks them again, for two alphabets that differ
 * in shift character and in the last of their 64 characters. Both directions use a small bit
 * accumulator: Base64Run adds 16 bits and takes out 6 at a time, while decodeUTF7 adds 6 and takes
 * out 16. The encoder's accumulator lives as long as its run object; the decoder's belongs to the
 * caller, who must pass the same state for successive pieces of one text.
 */
#include "UTF7Codec.h"

#include <cstring>

namespace nls {

namespace {

// The characters pointer is stored, not copied, so the string must outlive the alphabet, as a
// literal does. It must hold 64 characters below 0x80, because each one indexes the 128-entry
// inverse table.
UTF7Alphabet makeAlphabet(unsigned char shiftCharacter, const char* characters)
{
    UTF7Alphabet alphabet{shiftCharacter, characters, {}};
    std::memset(alphabet.inverse, -1, sizeof alphabet.inverse);
    for (int i = 0; i < 64; ++i)
        alphabet.inverse[static_cast<unsigned char>(characters[i])] = static_cast<signed char>(i);
    return alphabet;
}

}  // namespace

const UTF7Alphabet& standardUTF7Alphabet()
{
    static const UTF7Alphabet alphabet =
        makeAlphabet('+', "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    return alphabet;
}

const UTF7Alphabet& modifiedUTF7Alphabet()
{
    static const UTF7Alphabet alphabet =
        makeAlphabet('&', "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,");
    return alphabet;
}

void Base64Run::addUnit(uint16_t unit, OutputBuffer& out)
{
    // At most 4 bits are pending here, so the sum stays within 20 bits. For U+00E9 in a new run,
    // the values 0 and 14 ("AO") are written and the bits 1001 stay pending.
    fBits = (fBits << 16) | unit;
    fBitCount += 16;
    while (fBitCount >= 6) {
        fBitCount -= 6;
        out.putByte(static_cast<unsigned char>(fAlphabet.characters[(fBits >> fBitCount) & 0x3F]));
    }
    fBits &= (1u << fBitCount) - 1;
}

void Base64Run::flush(OutputBuffer& out)
{
    // The pending 1001 becomes 100100, which is 36 or 'k'. With no bits pending nothing is
    // written.
    if (fBitCount > 0)
        out.putByte(static_cast<unsigned char>(fAlphabet.characters[(fBits << (6 - fBitCount)) & 0x3F]));
    fBits = 0;
    fBitCount = 0;
}

namespace {

/* Ends the run at its closing character; false when it was invalid. */
bool endRun(UTF7DecoderState& state)
{
    // "+AOk-" leaves two zero bits after U+00E9 and is valid; "+AOl-" leaves 01 and is not. This
    // has to be computed before the state is cleared.
    bool valid = state.unitsInRun > 0 && (state.bits & ((1u << state.bitCount) - 1)) == 0;
    state = UTF7DecoderState{};
    return valid;
}

}  // namespace

int decodeUTF7(const UTF7Alphabet& alphabet, UTF7DecoderState& state,
               unsigned char* output, size_t* written, size_t outputSize,
               const unsigned char* input, size_t inputLength, size_t* used)
{
    if (!conversionArgumentsValid(output, written, input, inputLength, used))
        return NLS_STATUS_NULL_ARGUMENT;
    OutputBuffer out(output, outputSize);
    bool illegal = false;
    size_t in = 0;
    while (in < inputLength) {
        unsigned char byte = input[in];
        if (!state.shifted) {
            if (byte == alphabet.shiftCharacter) {
                state = UTF7DecoderState{};
                state.shifted = true;
                ++in;
                continue;
            }
            // Room is tested before the byte is consumed, so a stop lets the next call read it
            // again.
            if (!out.fits(2))
                break;
            if (byte > 0x7F)
                illegal = true;
            out.putUnit(byte);
            ++in;
            continue;
        }
        // The range test keeps bytes from 0x80 up out of the 128-entry table; they end the run and
        // are then flagged by the unshifted branch.
        int value = byte < 0x80 ? alphabet.inverse[byte] : -1;
        if (value >= 0) {
            // Only a character that completes a unit needs room. In a new run these are the 3rd,
            // 6th and 8th, after which no bits are left over and the cycle repeats.
            if (state.bitCount + 6 >= 16 && !out.fits(2))
                break;
            state.bits = (state.bits << 6) | static_cast<uint32_t>(value);
            state.bitCount += 6;
            ++state.charactersInRun;
            ++in;
            if (state.bitCount >= 16) {
                state.bitCount -= 16;
                out.putUnit(static_cast<uint16_t>(state.bits >> state.bitCount));
                state.bits &= (1u << state.bitCount) - 1;
                ++state.unitsInRun;
            }
            continue;
        }
        // The run ends here; a '-' belongs to it, anything else is read unshifted.
        if (byte == '-' && state.charactersInRun == 0) {
            if (!out.fits(2))
                break;
            out.putUnit(alphabet.shiftCharacter);
            state = UTF7DecoderState{};
            ++in;
            continue;
        }
        // endRun clears the shifted flag, so a byte other than '-' is left in place and the next
        // pass reads it as plain text.
        if (!endRun(state))
            illegal = true;
        if (byte == '-')
            ++in;
    }
    *written = out.written();
    *used = in;
    // A full output takes precedence over illegal input, and gives 2 even when all the input was
    // consumed.
    if (!out.fits(2))
        return NLS_STATUS_PARTIAL;
    out.terminateUnits();
    if (in < inputLength)
        return NLS_STATUS_PARTIAL;
    return illegal ? NLS_STATUS_ILLEGAL_INPUT : NLS_STATUS_OK;
}

}  // namespace nls
