// SHA-1 and the two password-hash forms.
#include "PasswordHash.h"
#include "SHA1.h"
#include "TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <string>

using namespace installtest;

namespace {

// Checks the SHA-1 code against known digests and the system's sha1sum, then the two stored
// password forms built by https_sha1_pw_enc() and pw_enc(). A digest is made by Begin, any number
// of Updates and one End, and shown as lower-case hex for comparison. The comparing functions
// return 0 for a match and nonzero otherwise, so malformed stored texts must give nonzero. The
// encoders return null when they refuse a password.
std::string hex(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Hashes the message in a single update. The size is passed separately, so zero bytes inside it
// are hashed like others.
std::string digestOf(const std::string& message)
{
    SHA1Context context;
    https_SHA1_Begin(&context);
    https_SHA1_Update(&context, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    unsigned char digest[SHA1_LENGTH];
    unsigned length = 0;
    https_SHA1_End(&context, digest, &length, sizeof digest);
    EXPECT_EQ(length, static_cast<unsigned>(SHA1_LENGTH));
    return hex(digest, sizeof digest);
}

// What the system's sha1sum says of the message.
std::string sha1sum(const std::string& message)
{
    TempDir dir;
    writeFile(dir / "message", message);
    // The path arrives as $0, so the shell never parses it as part of the command. Reading
    // standard input keeps the file name out of the output.
    ProgramResult result = runCapturing({"/bin/sh", "-c", "sha1sum < \"$0\"", dir / "message"});
    EXPECT_EQ(result.exitStatus, 0);
    // The digest is the first 40 characters, two for each of its 20 bytes.
    return result.standardOutput.substr(0, 40);
}

// The encoded text is released with free(), so unique_ptr's default delete would be the wrong
// match.
struct Freed {
    void operator()(char* text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, Freed>;

TEST(SHA1, StandardVectors)
{
    // The third message is 56 bytes long, so its padding spills into a second block; the last one
    // runs through many full blocks.
    const std::pair<std::string, const char*> vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(digestOf(v.first), v.second) << v.first.size() << " bytes";
    }
    unsigned char digest[SHA1_LENGTH];
    EXPECT_EQ(https_SHA1_Hash(digest, "abc"), 0);
    EXPECT_EQ(hex(digest, sizeof digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(SHA1, PaddingBoundariesAndRandomMessagesAgreeWithSha1sum)
{
    // The fixed seed gives the same messages on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Padding takes one marker byte and eight length bytes. 55 bytes therefore just fill a 64-byte
    // block (55 + 1 + 8) and 56 need another; 119 and 120 are the same edge one block later.
    std::vector<size_t> lengths = {1, 55, 56, 57, 63, 64, 65, 119, 120, 128};
    for (int i = 0; i < 12; ++i) {
        lengths.push_back(random() % 700);
    }
    for (size_t length : lengths) {
        std::string message;
        for (size_t i = 0; i < length; ++i) {
            message += static_cast<char>(random() & 0xFF);
        }
        EXPECT_EQ(digestOf(message), sha1sum(message)) << length << " bytes";
    }
}

TEST(SHA1, FedInPiecesOrCopiedMidwayGivesTheSameDigest)
{
    std::string message(300, 'x');
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<char>(i * 7);
    }
    SHA1Context* context = https_SHA1_NewContext();
    ASSERT_NE(context, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(message.data());
    // 100 bytes leave 36 waiting in a part-filled block, so the clone has to carry that buffer as
    // well as the running state.
    https_SHA1_Update(context, bytes, 100);
    SHA1Context* copy = https_SHA1_CloneContext(context);
    ASSERT_NE(copy, nullptr);
    // 36 + 37 crosses a block edge and leaves 9 bytes waiting; the next 163 bring the total to
    // 300.
    https_SHA1_Update(context, bytes + 100, 37);
    https_SHA1_Update(context, bytes + 137, 163);
    https_SHA1_Update(copy, bytes + 100, 200);
    unsigned char first[SHA1_LENGTH];
    unsigned char second[SHA1_LENGTH];
    // The length pointer is optional.
    https_SHA1_End(context, first, nullptr, sizeof first);
    https_SHA1_End(copy, second, nullptr, sizeof second);
    EXPECT_EQ(hex(first, sizeof first), digestOf(message));
    EXPECT_EQ(hex(second, sizeof second), digestOf(message));
    https_SHA1_DestroyContext(context);
    https_SHA1_DestroyContext(copy);
    https_SHA1_DestroyContext(nullptr);
}

TEST(SHA1, RefusesEmptyTextsAndSmallOutputs)
{
    unsigned char digest[SHA1_LENGTH] = {};
    // The one-call form refuses an empty text with 1, although an empty message fed through Begin
    // and End has a valid digest.
    EXPECT_EQ(https_SHA1_Hash(digest, ""), 1);
    EXPECT_EQ(https_SHA1_Hash(digest, nullptr), 1);
    EXPECT_EQ(https_SHA1_Hash(nullptr, "abc"), 1);

    SHA1Context context;
    https_SHA1_Begin(&context);
    unsigned char small[SHA1_LENGTH] = {};
    // Starting at 99 shows that the failing call really sets the length to 0.
    unsigned length = 99;
    testing::internal::CaptureStderr();
    // One byte too little room is reported on stderr without ending the program, and the output
    // buffer stays untouched.
    https_SHA1_End(&context, small, &length, SHA1_LENGTH - 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Assertion failed: maxDigestLen >= SHA1_LENGTH\n");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(hex(small, sizeof small), std::string(40, '0'));
}

TEST(ShaPasswordForm, KnownTexts)
{
    const std::pair<const char*, const char*> known[] = {
        {"secret", "{SHA}5ee8V8GczXxdL8XMsdpJGdN/KxS="},
        {"admin", "{SHA}0DPiKuNIrrVmD8IUCuw1hQxNqZc="},
        {"abc", "{SHA}qZk+NkcGgWq6PiVxeFDCbJzQ2J0="},
    };
    for (const auto& k : known) {
        HeapText text(https_sha1_pw_enc(k.first));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), k.second);
        // 20 bytes take 28 base64 characters including one "=", and the "{SHA}" prefix adds 5.
        EXPECT_EQ(std::strlen(text.get()), 33u);
        // The comparison expects the stored text without its five-character prefix.
        EXPECT_EQ(https_sha1_pw_cmp(k.first, text.get() + 5), 0) << k.first;
    }
    EXPECT_EQ(https_sha1_pw_enc(""), nullptr);
    EXPECT_EQ(https_sha1_pw_enc(nullptr), nullptr);
}

TEST(ShaPasswordForm, OnlyTheExactStoredTextOfTheRightPasswordMatches)
{
    const char* stored = "5ee8V8GczXxdL8XMsdpJGdN/KxS=";
    struct Case {
        const char* name;
        const char* password;
        const char* stored;
        int result;
    };
    // The whole text has to match, not just the bytes it decodes to. In the case with unused bits,
    // Q is 010000 and R is 010001 in base64; the last two bits are ignored padding there, so both
    // decode to the same digest, yet R is refused.
    const Case cases[] = {
        {"right password", "secret", stored, 0},
        {"wrong password", "Secret", stored, 1},
        {"password with more", "secret ", stored, 1},
        {"empty password", "", stored, 1},
        {"null password", nullptr, stored, 1},
        {"null stored text", "secret", nullptr, 1},
        {"with its prefix", "secret", "{SHA}5ee8V8GczXxdL8XMsdpJGdN/KxS=", 1},
        {"one character short", "secret", "5eq1R6FwoVnmU8CQdmbIDsE/XH=", 1},
        {"padding missing", "secret", "5ee8V8GczXxdL8XMsdpJGdN/KxS", 1},
        {"character outside the alphabet", "secret", "5en6G6MezRroT3XKqkdPOmY.BfQ=", 1},
        {"padding inside", "secret", "5ew9D9NxiFiqH9PKknnLIxM=JzB=", 1},
        {"unused bits set", "secret", "5ex1A6RmnHsuM3QPrlwTTfF/FpQ=", 1},
        {"line end appended", "secret", "5ee5B1HluIufM5RQsiaJInF/CgC=\n", 1},
        {"empty stored text", "secret", "", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(https_sha1_pw_cmp(c.password, c.stored), c.result) << c.name;
    }
}

TEST(CryptPasswordForm, RoundTripWithSaltsFromTheAlphabet)
{
    const char alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::set<std::string> salts;
    for (int i = 0; i < 40; ++i) {
        const char* hash = pw_enc("s3cret!");
        ASSERT_NE(hash, nullptr);
        // The text is copied before pw_cmp() runs, so the checks do not depend on how long the
        // returned buffer stays intact.
        std::string text = hash;
        // Two salt characters followed by eleven of hash.
        ASSERT_EQ(text.size(), 13u);
        for (char c : text) {
            EXPECT_NE(std::strchr(alphabet, c), nullptr) << text;
        }
        // Two characters from 64 give 4096 salts, so 40 random draws seldom repeat; asking for
        // more than 20 leaves ample room for chance.
        salts.insert(text.substr(0, 2));
        EXPECT_EQ(pw_cmp("s3cret!", text.c_str()), 0);
        EXPECT_NE(pw_cmp("s3cret?", text.c_str()), 0);
        EXPECT_NE(pw_cmp("", text.c_str()), 0);
    }
    // Drawn from the random source, not from the clock: calls in one second differ.
    EXPECT_GT(salts.size(), 20u);
    EXPECT_EQ(pw_enc(nullptr), nullptr);
}

TEST(CryptPasswordForm, StoredTextsOfAnotherShapeNeverMatch)
{
    // crypt("secret", "ab") on this system.
    EXPECT_EQ(pw_cmp("secret", "abNANd1rDfiNc"), 0);
    // The list covers wrong lengths, a character outside the alphabet and another hash scheme.
    // "*0" and "*1" are what crypt() can return on failure, so comparing its output blindly could
    // make a failed hash match such a stored text.
    const char* refused[] = {
        "*0", "*1", "", "ab", "abNANd1rDfiN", "abNANd1rDfiNcX", "abNANd1rDfi!c", "$1$abc$abcdefghijklmnopqrstu",
    };
    for (const char* stored : refused) {
        EXPECT_EQ(pw_cmp("secret", stored), 1) << stored;
        EXPECT_EQ(pw_cmp("", stored), 1) << stored;
    }
    EXPECT_EQ(pw_cmp(nullptr, "abNANd1rDfiNc"), 1);
    EXPECT_EQ(pw_cmp("secret", nullptr), 1);
}

}  // namespace
