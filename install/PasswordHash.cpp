/*
 * Turns passwords into two stored text forms and checks passwords against them. In the crypt form,
 * making and checking share one crypt_r wrapper, and the stored text itself supplies the salt. In
 * the SHA form, checking decodes the stored text and compares digest bytes; the caller must first
 * skip the prefix that the encoder writes. Both checks refuse a malformed stored text before
 * hashing anything, and report failures as a mismatch.
 */
#include "PasswordHash.h"

#include "InstUtil.h"
#include "SHA1.h"

#include <cerrno>
#include <crypt.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/random.h>

namespace {

// There are 64 characters, so an index masked with 63 always falls on one of them.
const char saltAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char shaPrefix[] = "{SHA}";

enum {
    CRYPT_FORM_LENGTH = 13,  // two salt characters and eleven of the hash
    SHA_TEXT_LENGTH = 28,    // base64 of the 20 digest bytes: 27 characters and one '='
};

// Whether the bytes are equal, in a time that depends only on the length.
bool equalInConstantTime(const unsigned char* a, const unsigned char* b, size_t length)
{
    volatile unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i) {
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    }
    return difference == 0;
}

bool inSaltAlphabet(char c)
{
    // strchr also finds the terminator, so the null character has to be excluded first.
    return c != '\0' && std::strchr(saltAlphabet, c) != nullptr;
}

bool isCryptForm(const char* text)
{
    if (std::strlen(text) != CRYPT_FORM_LENGTH) {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (!inSaltAlphabet(*c)) {
            return false;
        }
    }
    return true;
}

// crypt_r, with libxcrypt's failure tokens ("*0", "*1") taken as the failure they are.
const char* cryptInto(crypt_data* data, const char* password, const char* setting)
{
    const char* hash = crypt_r(password, setting, data);
    if (hash == nullptr || hash[0] == '*' || std::strlen(hash) != CRYPT_FORM_LENGTH) {
        return nullptr;
    }
    return hash;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues until the buffer is full.
bool randomBytes(unsigned char* bytes, size_t length)
{
    size_t got = 0;
    while (got < length) {
        ssize_t n = getrandom(bytes + got, length - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Decodes the SHA text: exactly 27 base64 characters and one '=', the last character's two
// unused bits zero, so that every digest has one text only.
bool decodeShaText(const char* text, unsigned char digest[SHA1_LENGTH])
{
    if (std::strlen(text) != SHA_TEXT_LENGTH || text[SHA_TEXT_LENGTH - 1] != '=') {
        return false;
    }
    unsigned bits = 0;
    int bitCount = 0;
    int written = 0;
    for (int i = 0; i < SHA_TEXT_LENGTH - 1; ++i) {
        int value = base64Value(text[i]);
        if (value < 0) {
            return false;
        }
        // Six bits come in per character and a byte goes out once eight are there. For "TW" the
        // values 19 and 22 make 1238; shifted right by 4 that gives byte 77, and 6 stays in the
        // low four bits. In total 27 characters carry 162 bits: 20 bytes, which just fill the
        // digest, and two bits left over.
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            digest[written++] = static_cast<unsigned char>(bits >> bitCount);
            bits &= (1u << bitCount) - 1;
        }
    }
    return written == SHA1_LENGTH && bits == 0;
}

// The memory comes from calloc, so it must go back through free, not delete. It is cleared first
// because it held password work.
struct CryptDataFree {
    void operator()(crypt_data* data) const
    {
        std::memset(data, 0, sizeof *data);
        std::free(data);
    }
};

}  // namespace

const char* pw_enc(const char* password)
{
    if (password == nullptr) {
        return nullptr;
    }
    unsigned char random[2];
    if (!randomBytes(random, sizeof random)) {
        return nullptr;
    }
    // Twelve of the sixteen bits are used, six for each character. Bytes 0x12 and 0x34 give
    // indexes 52 and 8, hence the salt "o6".
    unsigned drawn = (static_cast<unsigned>(random[0]) << 8) | random[1];
    const char salt[3] = {saltAlphabet[drawn & 63], saltAlphabet[(drawn >> 6) & 63], '\0'};
    static thread_local crypt_data data;
    return cryptInto(&data, password, salt);
}

int pw_cmp(const char* password, const char* stored)
{
    if (password == nullptr || stored == nullptr || !isCryptForm(stored)) {
        return 1;
    }
    // A block of its own leaves pw_enc's thread buffer alone, so a hash just returned by pw_enc
    // can be passed here as the stored text.
    std::unique_ptr<crypt_data, CryptDataFree> data(
        static_cast<crypt_data*>(std::calloc(1, sizeof(crypt_data))));
    if (!data) {
        return 1;
    }
    const char* hash = cryptInto(data.get(), password, stored);
    if (hash == nullptr) {
        return 1;
    }
    // Both texts are known to be 13 characters long by now, so the fixed length stays within them.
    return equalInConstantTime(reinterpret_cast<const unsigned char*>(hash),
                               reinterpret_cast<const unsigned char*>(stored), CRYPT_FORM_LENGTH)
        ? 0
        : 1;
}

char* https_sha1_pw_enc(const char* password)
{
    unsigned char digest[SHA1_LENGTH];
    if (https_SHA1_Hash(digest, password) != 0) {
        return nullptr;
    }
    // sizeof counts the prefix's terminator too: 6 + 28 + 1 makes 35 bytes, enough for the 33
    // characters and their end. The encoder starts at offset 5, over that terminator.
    char* text = static_cast<char*>(std::malloc(sizeof shaPrefix + SHA_TEXT_LENGTH + 1));
    if (text != nullptr) {
        std::memcpy(text, shaPrefix, sizeof shaPrefix - 1);
        InstUtil::doUUEncode(digest, text + sizeof shaPrefix - 1, SHA1_LENGTH);
    }
    std::memset(digest, 0, sizeof digest);
    return text;
}

int https_sha1_pw_cmp(const char* password, const char* stored)
{
    unsigned char expected[SHA1_LENGTH];
    unsigned char digest[SHA1_LENGTH];
    if (stored == nullptr || !decodeShaText(stored, expected)) {
        return 1;
    }
    if (https_SHA1_Hash(digest, password) != 0) {
        return 1;
    }
    bool same = equalInConstantTime(digest, expected, SHA1_LENGTH);
    std::memset(digest, 0, sizeof digest);
    return same ? 0 : 1;
}
