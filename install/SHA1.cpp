/*
 * Computes SHA-1 digests from a message fed in pieces. Update and End pass each byte to addByte,
 * which collects 64 of them in the first 16 schedule words and then has compress fold the block
 * into the chaining words. The order is Begin, any number of Updates, then End; End pads the
 * message inside the context, so a new digest needs Begin again. https_SHA1_Hash runs the whole
 * sequence on a local context.
 */
#include "SHA1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// 5 chaining words, 80 schedule words and 3 counters are 88 words of 4 bytes, 352 in all.
static_assert(sizeof(SHA1Context) == 352, "the context keeps the standard's layout of words");

namespace {

// bits must be 1 to 31; with 0 the right shift would be by 32, which is undefined.
uint32_t rotateLeft(uint32_t word, int bits)
{
    return (word << bits) | (word >> (32 - bits));
}

void compress(SHA1Context* context)
{
    uint32_t* w = context->schedule;
    // Each new word depends only on earlier ones, so the 16 block words can be expanded to 80 in
    // place.
    for (int t = 16; t < 80; ++t) {
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }
    uint32_t a = context->chain[0];
    uint32_t b = context->chain[1];
    uint32_t c = context->chain[2];
    uint32_t d = context->chain[3];
    uint32_t e = context->chain[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        uint32_t k;
        // The mixing function changes every 20 rounds: b chooses between c and d, then parity,
        // then the majority of the three, then parity again.
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        uint32_t next = rotateLeft(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = next;
    }
    context->chain[0] += a;
    context->chain[1] += b;
    context->chain[2] += c;
    context->chain[3] += d;
    context->chain[4] += e;
    context->blockBytes = 0;
    // addByte ORs its bytes in, so the 16 block words must be zero before the next block. The
    // later words are overwritten by the expansion.
    std::memset(w, 0, 16 * sizeof w[0]);
}

// Puts one byte into the current block, big-endian within its word.
void addByte(SHA1Context* context, unsigned char byte)
{
    uint32_t index = context->blockBytes;
    // Byte 0 lands in the top 8 bits of word 0; byte 5 is shifted by 16 into word 1.
    context->schedule[index / 4] |= static_cast<uint32_t>(byte) << (24 - 8 * (index % 4));
    if (++context->blockBytes == 64) {
        compress(context);
    }
}

}  // namespace

void https_SHA1_Begin(SHA1Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->chain[0] = 0x67452301u;
    context->chain[1] = 0xEFCDAB89u;
    context->chain[2] = 0x98BADCFEu;
    context->chain[3] = 0x10325476u;
    context->chain[4] = 0xC3D2E1F0u;
}

void https_SHA1_Update(SHA1Context* context, const unsigned char* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        addByte(context, data[i]);
        context->bitsLow += 8;
        // The low word wrapped if the sum is below 8: 0xFFFFFFF8 plus 8 gives 0, and the carry
        // goes to the high word.
        if (context->bitsLow < 8) {
            ++context->bitsHigh;
        }
    }
}

void https_SHA1_End(SHA1Context* context, unsigned char* digest, unsigned* length,
                    unsigned maxDigestLen)
{
    if (length != nullptr) {
        *length = 0;
    }
    if (maxDigestLen < SHA1_LENGTH) {
        std::fprintf(stderr, "Assertion failed: %s\n", "maxDigestLen >= SHA1_LENGTH");
        return;
    }
    uint32_t high = context->bitsHigh;
    uint32_t low = context->bitsLow;
    addByte(context, 0x80);
    // For a 3-byte message the 0x80 makes 4 bytes, and 52 zeros bring it to 56, leaving 8 for the
    // length. If more than 56 are already used, the zeros first fill and compress this block, then
    // go on in the next.
    while (context->blockBytes != 56) {
        addByte(context, 0);
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        addByte(context, static_cast<unsigned char>(high >> shift));
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        addByte(context, static_cast<unsigned char>(low >> shift));
    }
    // The last length byte completed the block, so compress has already run and the chaining words
    // are final.
    for (int i = 0; i < SHA1_LENGTH; ++i) {
        digest[i] = static_cast<unsigned char>(context->chain[i / 4] >> (24 - 8 * (i % 4)));
    }
    if (length != nullptr) {
        *length = SHA1_LENGTH;
    }
}

SHA1Context* https_SHA1_NewContext()
{
    SHA1Context* context = static_cast<SHA1Context*>(std::malloc(sizeof(SHA1Context)));
    if (context != nullptr) {
        https_SHA1_Begin(context);
    }
    return context;
}

SHA1Context* https_SHA1_CloneContext(const SHA1Context* context)
{
    SHA1Context* copy = static_cast<SHA1Context*>(std::malloc(sizeof(SHA1Context)));
    if (copy != nullptr) {
        // The structure holds no pointers, so a plain copy gives an independent digest that can go
        // on from the same point.
        std::memcpy(copy, context, sizeof *copy);
    }
    return copy;
}

void https_SHA1_DestroyContext(SHA1Context* context)
{
    if (context != nullptr) {
        std::memset(context, 0, sizeof *context);
        std::free(context);
    }
}

int https_SHA1_Hash(unsigned char* digest, const char* text)
{
    if (digest == nullptr || text == nullptr || *text == '\0') {
        return 1;
    }
    SHA1Context context;
    https_SHA1_Begin(&context);
    https_SHA1_Update(&context, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    https_SHA1_End(&context, digest, nullptr, SHA1_LENGTH);
    std::memset(&context, 0, sizeof context);
    return 0;
}
