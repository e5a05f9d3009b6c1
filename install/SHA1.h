// The SHA-1 digest of FIPS 180-1, for the "{SHA}" password form that the server reads.
#pragma once

#include <cstddef>
#include <cstdint>

enum { SHA1_LENGTH = 20 };  // bytes of a digest

// One digest in progress: the chaining words, the message schedule whose first 16 words
// collect the current block, the bytes in that block and the message length in bits.
struct SHA1Context {
    uint32_t chain[5];
    uint32_t schedule[80];
    uint32_t blockBytes;
    uint32_t bitsHigh;
    uint32_t bitsLow;
};

// Starts a digest with the standard's initial chaining values.
void https_SHA1_Begin(SHA1Context* context);
// Feeds `length` bytes of `data` (a full block is compressed at once).
void https_SHA1_Update(SHA1Context* context, const unsigned char* data, size_t length);
// Pads the message, writes the 20-byte digest into `digest` and its length into `*length`
// (when not null). An output smaller than SHA1_LENGTH is a programming error: it is reported
// on standard error and nothing is written (`*length` 0).
void https_SHA1_End(SHA1Context* context, unsigned char* digest, unsigned* length,
                    unsigned maxDigestLen);

// A context on the heap, started; a copy of one (mid-message) or null when memory is short.
// Freed with https_SHA1_DestroyContext (null does nothing).
SHA1Context* https_SHA1_NewContext();
SHA1Context* https_SHA1_CloneContext(const SHA1Context* context);
void https_SHA1_DestroyContext(SHA1Context* context);

// Writes the digest of the text's bytes (without the terminator) into `digest`, which holds
// SHA1_LENGTH bytes. 0; 1 when either argument is null or the text is empty.
int https_SHA1_Hash(unsigned char* digest, const char* text);
