// EncodingConverter: routes (direct, two-stage, none), the stream protocol at every split
// point and every small output size, kept input, lists and result buffer sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncodingConverter.h"
#include "NlsTestSupport.h"
#include "TEncodingRegistry.h"
#include "TTwoStageConverter.h"
#include "nlsenc.h"

using namespace nlstest;

namespace {

class Converter : public NlsTest {};

// Holds characters of one, two, three and four UTF-8 bytes; the last kind needs a surrogate pair
// in UCS-2. The literal is broken after A7 and AC because the letters a, d, e and the digit 5
// would otherwise extend the hex escapes.
const std::string kMixedUTF8 =
    "Fa\xC3\xA7" "ade \xE2\x82\xAC" "5 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80!";

struct Route {
    const char* from;
    const char* to;
    std::string input;
    // The UTF-7 encoders close their run at the end of every call: their outputs are compared
    // decoded.
    const char* decodeWith = nullptr;
};

/* The output as compared: decoded to UTF-8 where the route says so. */
std::string comparable(const Route& route, const std::string& output)
{
    // Without a decoder name the raw bytes are compared, which is the stricter check.
    if (!route.decodeWith)
        return output;
    Converted decoded = convertBuffer(route.decodeWith, "UTF-8", output);
    EXPECT_EQ(decoded.status, 1);
    return decoded.bytes;
}

std::vector<Route> streamRoutes()
{
    // The same text as kMixedUTF8, so both directions between UTF-8 and UCS-2 are tried with equal
    // content.
    std::u16string text = u"Fa\u00E7ade \u20AC5 \u65E5\u672C \U0001F600!";
    // In the two UTF-7 inputs a run such as AOc holds U+00E7: its 16 bits, padded to 18, are the
    // base64 digits 0, 14 and 28. A split inside a run leaves a unit half read, so the converter
    // has to carry bits from one call to the next.
    return {
        {"UTF-8", "ISO-10646-UCS-2", kMixedUTF8},
        {"ISO-10646-UCS-2", "UTF-8", ucs2(text)},
        // Every converter from UCS-2, cut inside units and between the units of a pair.
        {"ISO-10646-UCS-2", "latin1", ucs2(text)},
        {"ISO-10646-UCS-2", "ISO-10646-UCS-4", ucs2(text)},
        {"ISO-10646-UCS-2", "ESCAPED_UNICODE", ucs2(text)},
        {"ISO-10646-UCS-2", "UNICODE-1-1-UTF-7", ucs2(text), "UNICODE-1-1-UTF-7"},
        {"ISO-10646-UCS-2", "IMAP-MODIFIED-UTF-7", ucs2(text), "IMAP-MODIFIED-UTF-7"},
        {"UTF-8", "UTF-8", kMixedUTF8},
        {"UTF-8", "ISO-10646-UCS-4", kMixedUTF8},
        {"ISO-10646-UCS-4", "UTF-8", *iconvConvert("UTF-8", "UCS-4LE", kMixedUTF8)},
        {"latin1", "UTF-8", "Caf\xE9 cr\xE8me \xFF\x80"},
        {"UTF-8", "latin1", kMixedUTF8},
        {"UTF-8", "ESCAPED_UNICODE", kMixedUTF8},
        {"UTF-8", "IMAP-MODIFIED-UTF-7", kMixedUTF8, "IMAP-MODIFIED-UTF-7"},
        {"UTF-8", "UNICODE-1-1-UTF-7", kMixedUTF8, "UNICODE-1-1-UTF-7"},
        {"IMAP-MODIFIED-UTF-7", "UTF-8", "Fa&AOc-ade &IKw-5 &ZeVnLA- &2D3eAA-!"},
        {"UNICODE-1-1-UTF-7", "UTF-8", "Fa+AOc-ade+IKw-5+ZeVnLA-+2D3eAA-!"},
    };
}

}  // namespace

TEST_F(Converter, Routes)
{
    EncodingConverter direct("latin1", "ISO-10646-UCS-2");
    EXPECT_EQ(direct.status(), 1);
    // The converter reports the registry's normalised name, not the alias it was asked for.
    EXPECT_STREQ(direct.fromName(), "ISO_8859-1:1987");

    // Source and target are equal, yet the text is really converted, to UCS-2 and back.
    EncodingConverter twoStage("UTF-8", "UTF-8");
    EXPECT_EQ(twoStage.status(), 1);
    unsigned char output[64];
    size_t written = twoStage.convert(reinterpret_cast<const unsigned char*>(kMixedUTF8.data()),
                                      kMixedUTF8.size(), output, sizeof output);
    EXPECT_EQ(twoStage.status(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(output), written), kMixedUTF8);

    // Only one half exists.
    writeFile(converterDirectory() + "encreg.txt", "");
    // The record leads from x-half to UCS-2 and nothing leads back, so x-half can be a source but
    // not a target.
    reinitializeWith("encreg.txt",
                     "x-half ISO-10646-UCS-2 @@staticconvertersINTERNAL@@ NewLatin1ToUnicodeEncodingConverter #\n");
    EncodingConverter half("UTF-8", "x-half");
    // The constructor cannot return an error, so the caller reads it from status(). Using the
    // object all the same writes nothing and changes the status to -1014.
    EXPECT_EQ(half.status(), -1301);
    EXPECT_EQ(half.convert(output, 1, output, sizeof output), 0u);
    EXPECT_EQ(half.status(), -1014);
    EncodingConverter fromHalf("x-half", "UTF-8");
    EXPECT_EQ(fromHalf.status(), 1);
}

TEST_F(Converter, AHalfWhoseFactoryFailsNamesItsSide)
{
    // The factories are registered but return null, so the route is found and building it fails.
    // The row of nulls ends the table.
    const NLS_StaticConverterEntry failing[] = {
        {"x-broken", "ISO-10646-UCS-2", "NoConverterToUnicode", [] { return static_cast<TEncodingConverter*>(nullptr); }},
        {"ISO-10646-UCS-2", "x-broken", "NoConverterFromUnicode", [] { return static_cast<TEncodingConverter*>(nullptr); }},
        {nullptr, nullptr, nullptr, nullptr},
    };
    NLS_RegisterStaticLibrary(failing);
    // The error output is captured only to keep it out of the test log. A capture must be ended
    // before another one can start.
    testing::internal::CaptureStderr();
    // A two-stage route tells which half failed: -1007 for the one that reads the source, -1008
    // for the one that writes the target. A direct route has no halves and gives -1301.
    EXPECT_EQ(EncodingConverter("x-broken", "UTF-8").status(), -1007);
    EXPECT_EQ(EncodingConverter("UTF-8", "x-broken").status(), -1008);
    EXPECT_EQ(EncodingConverter("x-broken", "ISO-10646-UCS-2").status(), -1301);
    testing::internal::GetCapturedStderr();
}

TEST_F(Converter, EverySplitPointGivesTheOneShotOutput)
{
    for (const Route& route : streamRoutes()) {
        SCOPED_TRACE(std::string(route.from) + " -> " + route.to);
        Converted whole = convertBuffer(route.from, route.to, route.input);
        ASSERT_EQ(whole.status, 1);
        // Both ends are included, so the first piece is empty at split 0 and the second at the
        // last split.
        for (size_t split = 0; split <= route.input.size(); ++split) {
            Converted pieces = convertStream(route.from, route.to, route.input, {split}, 64);
            EXPECT_EQ(comparable(route, pieces.bytes), comparable(route, whole.bytes))
                << "split at " << split;
            EXPECT_EQ(pieces.status, 1) << "split at " << split;
            EXPECT_FALSE(pieces.stalled) << "split at " << split;
        }
    }
}

TEST_F(Converter, EverySmallOutputGivesTheOneShotOutput)
{
    for (const Route& route : streamRoutes()) {
        SCOPED_TRACE(std::string(route.from) + " -> " + route.to);
        Converted whole = convertBuffer(route.from, route.to, route.input);
        // The smallest buffer that always makes progress: a character plus its terminator.
        for (int size = 10; size <= 24; ++size) {
            // With no split points the input stays in one piece, so only the output size varies.
            Converted pieces = convertStream(route.from, route.to, route.input, {}, size);
            EXPECT_EQ(comparable(route, pieces.bytes), comparable(route, whole.bytes))
                << "output " << size;
            EXPECT_EQ(pieces.status, 1) << "output " << size;
        }
    }
}

TEST_F(Converter, ACutSequenceWaitsForTheNextBuffer)
{
    EncodingConverter converter("UTF-8", "ISO-10646-UCS-2");
    unsigned char output[32];
    // An a and two of the three bytes of U+3042. The a is delivered as one unit of two bytes, and
    // the other two bytes are kept.
    const unsigned char first[] = {'a', 0xE3, 0x81};
    EXPECT_EQ(converter.convert(first, sizeof first, output, sizeof output), 2u);
    EXPECT_EQ(converter.status(), -1304);
    EXPECT_EQ(converter.remainderSize(), 2u);
    // Asking for more output without new input cannot finish the character, and must not lose the
    // two kept bytes either.
    EXPECT_EQ(converter.nextBuffer(output, sizeof output), 0u);
    EXPECT_EQ(converter.status(), -1304);
    EXPECT_EQ(converter.remainderSize(), 2u);
    // The first byte completes the kept E3 81, so the new input is read as a continuation of the
    // old.
    const unsigned char second[] = {0x82, 'b'};
    size_t written = converter.convert(second, sizeof second, output, sizeof output);
    EXPECT_EQ(converter.status(), 1);
    EXPECT_EQ(units(std::string(reinterpret_cast<char*>(output), written)), u"\u3042b");
}

TEST_F(Converter, InputThatFindsNoRoomIsKeptWhole)
{
    EncodingConverter converter("latin1", "ISO-10646-UCS-2");
    // One UCS-2 unit and its terminator need four bytes, so with three not even the x fits, and
    // all of the input has to be kept.
    unsigned char output[3];
    const unsigned char input[] = {'x', 'y', 'z'};
    EXPECT_EQ(converter.convert(input, sizeof input, output, sizeof output), 0u);
    EXPECT_EQ(converter.status(), 2);
    EXPECT_EQ(converter.remainderSize(), 3u);
    // The caller recovers by offering more room, without passing the input again: three units and
    // a terminator take 8 of the 16 bytes.
    unsigned char bigger[16];
    size_t written = converter.nextBuffer(bigger, sizeof bigger);
    EXPECT_EQ(converter.status(), 1);
    EXPECT_EQ(units(std::string(reinterpret_cast<char*>(bigger), written)), u"xyz");
    EXPECT_EQ(converter.remainderSize(), 0u);
    // A null output is refused even when no input is waiting.
    EXPECT_EQ(converter.nextBuffer(nullptr, 4), 0u);
    EXPECT_EQ(converter.status(), -1009);
}

TEST_F(Converter, TwoStageKeepsWhatTheSecondStageCouldNotTake)
{
    // One Latin-1 byte becomes three UTF-8 bytes at most; an output of 4 takes one character
    // per call, so most of the text waits in the converter.
    EncodingConverter converter("latin1", "UTF-8");
    // Each letter becomes two UTF-8 bytes. Two letters and a terminator would need five bytes, so
    // an output of 4 holds one letter and the text takes four calls.
    const std::string text = "\xE4\xF6\xFC\xDF";
    unsigned char output[4];
    std::string collected;
    size_t written = converter.convert(reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), output, sizeof output);
    collected.append(reinterpret_cast<char*>(output), written);
    int status = converter.status();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(converter.remainderSize(), 0u);  // consumed: the rest is in the second stage
    // Status 2 means that output is still waiting, so the caller goes on with nextBuffer until the
    // status changes.
    while (status == 2) {
        written = converter.nextBuffer(output, sizeof output);
        collected.append(reinterpret_cast<char*>(output), written);
        status = converter.status();
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(collected, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F");
}

TEST_F(Converter, TwoStageReportsAFailureOfTheFirstStage)
{
    // The full stop cannot start a base64 run, so the plus sign is dropped and the error reported,
    // but the text around it is still delivered.
    Converted illegal = convertBuffer("UNICODE-1-1-UTF-7", "UTF-8", "a+.b");
    EXPECT_EQ(illegal.status, -1302);
    EXPECT_EQ(illegal.bytes, "a.b");
    // The second stage handles the a without trouble, so -1304 can only come from the first stage,
    // which waits for the byte after C3.
    Converted cut = convertBuffer("UTF-8", "latin1", "a\xC3");
    EXPECT_EQ(cut.status, -1304);
    EXPECT_EQ(cut.bytes, "a");
}

TEST_F(Converter, ResultBufferSizeIsEnough)
{
    const char* targets[] = {"ISO-10646-UCS-2", "UTF-8", "ISO-10646-UCS-4", "ESCAPED_UNICODE",
                             "UNICODE-1-1-UTF-7", "IMAP-MODIFIED-UTF-7", "latin1"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        int size = NLS_GetResultBufferSize(kMixedUTF8.data(), static_cast<int>(kMixedUTF8.size()),
                                           "UTF-8", target);
        Converted converted = convertBuffer("UTF-8", target, kMixedUTF8, size);
        EXPECT_EQ(converted.status, 1);
        // The size must be strictly larger than the text, because it also has to cover the
        // terminator. Three Latin-1 characters in UCS-2 need 3 x 2 + 2 = 8.
        EXPECT_LT(static_cast<int>(converted.bytes.size()), size);
    }
    EXPECT_EQ(NLS_GetResultBufferSize("abc", 3, "latin1", "ISO-10646-UCS-2"), 8);
}

TEST_F(Converter, SmallHelpers)
{
    // The length ends at the first zero unit, so it is 2 and the c is not counted. A null pointer
    // counts as empty.
    const uint16_t text[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(EncodingConverter::unicodeStringLength(text), 2u);
    EXPECT_EQ(EncodingConverter::unicodeStringLength(nullptr), 0u);
    EXPECT_EQ(EncodingConverter::intermidiateCSIDForUnicodeConversion(515), 260);
    EXPECT_EQ(EncodingConverter::intermidiateCSIDForUnicodeConversion(525), 1292);
    // An id that has no counterpart gives 0.
    EXPECT_EQ(EncodingConverter::intermidiateCSIDForUnicodeConversion(1), 0);
    EncodingConverter converter("latin1", "UTF-8");
    unsigned char output[4] = {9, 9, 9, 9};
    // A new converter holds nothing back, and asking for the leftover is no error: the status
    // stays 1.
    EXPECT_EQ(converter.leftoverSize(), 0u);
    EXPECT_EQ(converter.leftover(output, sizeof output), 0u);
    EXPECT_EQ(converter.status(), 1);
}
