// The algorithmic converters: the behaviour each one is specified with, byte-exact agreement
// with glibc iconv and ICU where they are meant to agree, and bounded writes for every small
// output size.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

#include "AlgorithmicFactories.h"
#include "NlsTestSupport.h"
#include "TEncodingConverter.h"

using namespace nlstest;

namespace {

class Algorithmic : public NlsTest {};

/* Runs a converter from its factory once, on an exactly sized copy of the input. */
struct Outcome {
    // 1 when all input was converted, 2 when the output has no more room; the negative values seen
    // below are -1304 for input that ends inside a character, -1302 for bad UTF-7 and -1009 for a
    // refused call.
    int status;
    std::string output;
    // Bytes of input consumed. What lies behind them was not taken, and a caller has to pass it
    // again with the bytes that follow.
    size_t used;
};

// Each call makes and releases its own converter, so nothing carries over from one run to the
// next; tests of state kept between calls have to drive a converter themselves. A size of 0 asks
// for the roomy default, 48 bytes for 4 bytes of input, so an output of no bytes cannot be
// requested here.
Outcome run(NLS_ConverterFactory factory, const std::string& input, size_t size = 0)
{
    TEncodingConverter* converter = factory();
    if (size == 0)
        size = input.size() * 8 + 16;
    // The copy ends where the input ends, with no terminator behind it, so a read past the end
    // leaves the vector's elements and a memory checker can notice it.
    std::vector<unsigned char> in(input.begin(), input.end());
    std::vector<unsigned char> out(size);
    size_t written = 0;
    size_t used = 0;
    int status = converter->Convert(out.data(), &written, size, in.data(), in.size(), &used);
    converter->ReleaseEncodingConverter();
    return {status, std::string(reinterpret_cast<char*>(out.data()), written), used};
}

std::string utf16ToUTF8WithICU(const std::u16string& text)
{
    // A unit needs at most three bytes and a surrogate pair four for its two units, so four bytes
    // for each unit cannot run out.
    std::string output(text.size() * 4 + 4, '\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8WithSub(output.data(), static_cast<int32_t>(output.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    EXPECT_TRUE(U_SUCCESS(error));
    output.resize(length);
    return output;
}

// Bytes that are ill-formed in the named charset come out as U+FFFD, which is ICU's default, and
// the call still succeeds; this is what lets the UTF-8 tests compare replacements.
std::u16string toUTF16WithICU(const char* converterName, const std::string& bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converterName, &error);
    std::u16string output(bytes.size() * 2 + 4, u'\0');
    int32_t length = ucnv_toUChars(converter, output.data(), static_cast<int32_t>(output.size()),
                                   bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    output.resize(length);
    return output;
}

std::string fromUTF16WithICU(const char* converterName, const std::u16string& text)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converterName, &error);
    std::string output(text.size() * 8 + 8, '\0');
    int32_t length = ucnv_fromUChars(converter, output.data(), static_cast<int32_t>(output.size()),
                                     text.data(), static_cast<int32_t>(text.size()), &error);
    // Closing does not touch the error code, so the check after it still judges the conversion.
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    output.resize(length);
    return output;
}

/* Random well-formed UTF-16: ASCII, Latin, CJK, pairs, and the UTF-7 specials. */
std::u16string randomText(std::mt19937& random, size_t length)
{
    static const char16_t pool[] = u"aZ09 +-&~\\!\"#$%*;<=>@[]^_`{|}'(),./:?\t\r\n\u00E9\u00FF\u0100\u20AC\u3042\u65E5\uFFFD\uFEFF";
    std::u16string text;
    // A pair adds two units at once, so the text can end up one unit longer than asked, but a pair
    // is never cut in half.
    while (text.size() < length) {
        if (random() % 8 == 0) {
            // The value lies between U+10000 and U+10FFFF. For U+1F600 the offset is 0xF600: its
            // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
            char32_t value = 0x10000 + random() % 0x100000;
            text += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            // The array size counts the literal's terminating zero; taking one off keeps U+0000
            // out of the texts.
            text += pool[random() % (sizeof pool / sizeof pool[0] - 1)];
        }
    }
    return text;
}

}  // namespace

TEST_F(Algorithmic, Latin1)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    Outcome decoded = run(NEWLATIN1TOUNICODEENCODINGCONVERTER, all);
    EXPECT_EQ(decoded.status, 1);
    EXPECT_EQ(decoded.output, *iconvConvert("ISO-8859-1", "UCS-2LE", all));
    // An empty input is refused outright, although the output has 16 bytes of room.
    EXPECT_EQ(run(NEWLATIN1TOUNICODEENCODINGCONVERTER, "").status, -1009);

    Outcome encoded = run(NEWUNICODETOLATIN1ENCODINGCONVERTER, ucs2(u"caf\u00E9\u00FF\u20AC\u0141\U0001F600"));
    EXPECT_EQ(encoded.status, 1);
    // The four question marks stand for U+20AC, U+0141 and the two halves of U+1F600: the encoder
    // works unit by unit and does not join a pair.
    EXPECT_EQ(encoded.output, "caf\xE9\xFF????");  // units above 0xFF become '?'
    // An odd last byte is half a unit: not consumed, it waits for the rest.
    Outcome odd = run(NEWUNICODETOLATIN1ENCODINGCONVERTER, ucs2(u"ab") + "c");
    EXPECT_EQ(odd.status, -1304);
    EXPECT_EQ(odd.used, 4u);
}

TEST_F(Algorithmic, UCS4)
{
    // One character of each UTF-8 length, then U+10FFFF, the highest code point. The five
    // characters make 20 bytes of UCS-4 and 14 of UTF-16, as the last two need a pair each.
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    std::string ucs4 = *iconvConvert("UTF-8", "UCS-4LE", utf8);
    std::string utf16 = *iconvConvert("UTF-8", "UTF-16LE", utf8);
    Outcome decoded = run(NEWUCS4TOUNICODEENCODINGCONVERTER, ucs4);
    EXPECT_EQ(decoded.status, 1);
    EXPECT_EQ(decoded.output, utf16);
    Outcome encoded = run(NEWUNICODETOUCS4ENCODINGCONVERTER, utf16);
    EXPECT_EQ(encoded.status, 1);
    EXPECT_EQ(encoded.output, ucs4);

    // The first value just above the Unicode range and the largest one of 31 bits. They are passed
    // in the byte order of the machine, so the test counts on a little-endian one, like the
    // expected bytes further down.
    const uint32_t beyond[] = {0x110000, 0x7FFFFFFF};
    Outcome replaced = run(NEWUCS4TOUNICODEENCODINGCONVERTER, std::string(reinterpret_cast<const char*>(beyond), 8));
    EXPECT_EQ(units(replaced.output), u"\uFFFD\uFFFD");
    // A lone low surrogate is widened; a trailing high surrogate waits for its partner.
    Outcome lone = run(NEWUNICODETOUCS4ENCODINGCONVERTER, ucs2(u"\xDC00" u"a\xD83D"));
    EXPECT_EQ(lone.status, -1304);
    // The low surrogate and the 'a' are consumed, two bytes each; the high surrogate at the end is
    // left for the caller to pass again. The literal is split before the 'a' because the hex
    // escape would otherwise swallow it as another digit.
    EXPECT_EQ(lone.used, 4u);
    const uint32_t expected[] = {0xDC00, 'a'};
    EXPECT_EQ(lone.output, std::string(reinterpret_cast<const char*>(expected), 8));
}

TEST_F(Algorithmic, UTF8Examples)
{
    EXPECT_EQ(units(run(NEWUTF8TOUNICODEENCODINGCONVERTER, "\xE3\x81\x82").output), u"\u3042");
    EXPECT_EQ(units(run(NEWUTF8TOUNICODEENCODINGCONVERTER, "\xF0\x9F\x98\x80").output), u"\xD83D\xDE00");
    // E3 81 is a sound beginning of a three-byte character, so at the end of the input it is held
    // back and not replaced. Followed by a byte that cannot continue it, the same beginning
    // becomes U+FFFD, as the ill-formed cases below show.
    Outcome cut = run(NEWUTF8TOUNICODEENCODINGCONVERTER, "ab\xE3\x81");
    EXPECT_EQ(cut.status, -1304);
    EXPECT_EQ(cut.used, 2u);
    EXPECT_EQ(units(cut.output), u"ab");

    Outcome pair = run(NEWUNICODETOUTF8ENCODINGCONVERTER, ucs2(u"\xD83D\xDE00"));
    EXPECT_EQ(pair.output, "\xF0\x9F\x98\x80");
    EXPECT_EQ(pair.used, 4u);
    // Lone surrogates become U+FFFD, never their ill-formed three-byte form.
    EXPECT_EQ(run(NEWUNICODETOUTF8ENCODINGCONVERTER, ucs2(u"\xDC00" u"a\xD800" u"b")).output,
              "\xEF\xBF\xBD" "a\xEF\xBF\xBD" "b");
    // Room: a pair needs 4 bytes; an exactly full output is reported as full.
    Outcome tight = run(NEWUTF8TOUNICODEENCODINGCONVERTER, "\xF0\x9F\x98\x80", 4);
    // The pair fits exactly and all four input bytes are used, yet the status is 2: a full output
    // is reported as such even when no input is left.
    EXPECT_EQ(tight.status, 2);
    EXPECT_EQ(tight.used, 4u);
    // Three bytes would hold one surrogate, but a pair is written whole or not at all, so nothing
    // is consumed.
    Outcome short3 = run(NEWUTF8TOUNICODEENCODINGCONVERTER, "\xF0\x9F\x98\x80", 3);
    EXPECT_EQ(short3.status, 2);
    EXPECT_EQ(short3.used, 0u);
    Outcome full = run(NEWUNICODETOUTF8ENCODINGCONVERTER, ucs2(u"ab"), 2);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.output, "ab");
}

TEST_F(Algorithmic, UTF8IllFormedInputBecomesOneReplacementPerMaximalSubpart)
{
    // A sound beginning counts as one subpart, so E3 81 before 'A' gives a single U+FFFD. C0 and
    // F8 can start nothing, and 80 cannot follow E0, nor A0 ED, nor 90 F4, so in those rows each
    // byte is replaced alone. No row ends in a sound beginning, which would give -1304 instead of
    // 1.
    const std::pair<std::string, std::u16string> cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\x80", u"\uFFFD"},
        {"\xE3\x81" "A", u"\uFFFD" u"A"},              // a missing continuation
        {"\xF0\x9F\x98" "A", u"\uFFFD" u"A"},
    };
    for (const auto& [input, expected] : cases) {
        Outcome decoded = run(NEWUTF8TOUNICODEENCODINGCONVERTER, input);
        EXPECT_EQ(decoded.status, 1);
        EXPECT_EQ(units(decoded.output), expected);
        EXPECT_EQ(units(decoded.output), toUTF16WithICU("UTF-8", input));
    }
}

TEST_F(Algorithmic, UTF8AgreesWithICUAndIconv)
{
    // The fixed seed gives the same texts in each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::u16string text = randomText(random, 1 + random() % 40);
        std::string utf8 = utf16ToUTF8WithICU(text);
        Outcome encoded = run(NEWUNICODETOUTF8ENCODINGCONVERTER, ucs2(text));
        ASSERT_EQ(encoded.status, 1);
        ASSERT_EQ(encoded.output, utf8);
        // The texts hold no lone surrogates, so no side has to replace anything and all three
        // encoders must give the same bytes.
        ASSERT_EQ(encoded.output, *iconvConvert("UTF-16LE", "UTF-8", ucs2(text)));
        Outcome decoded = run(NEWUTF8TOUNICODEENCODINGCONVERTER, utf8);
        ASSERT_EQ(decoded.status, 1);
        ASSERT_EQ(units(decoded.output), text);
    }
    // Random bytes: the same replacements as ICU (an ASCII byte at the end, so nothing is cut).
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        // Up to 11 bytes from 0x7F to 0xFF: apart from 0x7F they are all lead, continuation or
        // invalid bytes, so most rounds hold ill-formed sequences.
        for (size_t i = random() % 12; i > 0; --i)
            bytes += static_cast<char>(0x7F + random() % 0x81);
        bytes += 'z';
        ASSERT_EQ(units(run(NEWUTF8TOUNICODEENCODINGCONVERTER, bytes).output),
                  toUTF16WithICU("UTF-8", bytes));
    }
}

TEST_F(Algorithmic, UTF7Examples)
{
    // ImIDkQ carries 36 bits: the units 0x2262 and 0x0391 and four zero bits of padding. The '.'
    // is no Base64 character, so it ends the run and is itself kept; a '-' in that place would be
    // dropped.
    Outcome decoded = run(NEWUTF7TOUNICODEENCODINGCONVERTER, "A+ImIDkQ.");
    EXPECT_EQ(decoded.status, 1);
    EXPECT_EQ(units(decoded.output), u"A\u2262\u0391.");
    EXPECT_EQ(units(run(NEWUTF7TOUNICODEENCODINGCONVERTER, "a+-b").output), u"a+b");
    // A run that ends before it has given a unit is an error, but decoding goes on and the '.'
    // still comes out.
    Outcome empty = run(NEWUTF7TOUNICODEENCODINGCONVERTER, "+.");
    EXPECT_EQ(empty.status, -1302);
    EXPECT_EQ(units(empty.output), u".");
    // AAB is 18 bits: one unit of zeros, then the two bits 01, where padding has to be zero.
    Outcome bits = run(NEWUTF7TOUNICODEENCODINGCONVERTER, "+AAB-");  // leftover bits not zero
    EXPECT_EQ(bits.status, -1302);
    // A byte above 0x7F has no place in UTF-7; it is reported, yet still passed through as the
    // character of the same value.
    Outcome high = run(NEWUTF7TOUNICODEENCODINGCONVERTER, "\xE9");
    EXPECT_EQ(high.status, -1302);
    EXPECT_EQ(units(high.output), u"\u00E9");

    EXPECT_EQ(run(NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2(u"Hi Mom -+-!")).output, "Hi Mom -+--!");
    EXPECT_EQ(run(NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2(u"A\u2262\u0391.")).output, "A+ImIDkQ.");
    // The closing '-' is needed here because 'x' is a Base64 character and would be read as part
    // of the run; the '.' in the line above ends its run without one.
    EXPECT_EQ(run(NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2(u"\u65E5\u672Cx")).output, "+ZeVnLA-x");
    // Neither character may stand for itself in UTF-7, so 0x007E and 0x005C share one run, which
    // is closed at the end of the text.
    EXPECT_EQ(run(NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2(u"~\\")).output, "+AH4AXA-");
}

TEST_F(Algorithmic, UTF7AgreesWithICU)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::u16string text = randomText(random, 1 + random() % 30);
        Outcome encoded = run(NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2(text));
        ASSERT_EQ(encoded.status, 1);
        // UTF-7 allows several spellings of one text, since some punctuation may go either direct
        // or in Base64. Equal bytes therefore also mean the same choice for each of those
        // characters as ICU makes.
        ASSERT_EQ(encoded.output, fromUTF16WithICU("UTF-7", text));
        ASSERT_EQ(toUTF16WithICU("UTF-7", encoded.output), text);
        Outcome decoded = run(NEWUTF7TOUNICODEENCODINGCONVERTER, encoded.output);
        ASSERT_EQ(decoded.status, 1);
        ASSERT_EQ(units(decoded.output), text);
    }
}

TEST_F(Algorithmic, ModifiedUTF7AgreesWithGlibcAndICU)
{
    // The texts cover '&' alone, doubled and beside a run, a pair, and a tab, which has to go into
    // Base64 because only 0x20 to 0x7E can stand for themselves.
    const std::u16string cases[] = {u"&", u"\u65E5\u672C", u"a\u65E5&b", u"INBOX", u"~peter/mail/\u53F0\u5317",
                                    u"\u00E9t\u00E9 &&", u"\U0001F600", u"tab\there"};
    EXPECT_EQ(run(NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, ucs2(u"&")).output, "&-");
    EXPECT_EQ(run(NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, ucs2(u"\u65E5\u672C")).output, "&ZeVnLA-");
    // U+65E5 fills two Base64 characters and four bits of a third, ZeU. The run is closed before
    // the '&', which has its own spelling "&-" and cannot be part of a run.
    EXPECT_EQ(run(NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, ucs2(u"a\u65E5&b")).output, "a&ZeU-&-b");
    for (const std::u16string& text : cases) {
        Outcome encoded = run(NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, ucs2(text));
        EXPECT_EQ(encoded.status, 1);
        EXPECT_EQ(encoded.output, *iconvConvert("UTF-16LE", "UTF-7-IMAP", ucs2(text)));
        EXPECT_EQ(encoded.output, fromUTF16WithICU("IMAP-mailbox-name", text));
        Outcome decoded = run(NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, encoded.output);
        EXPECT_EQ(decoded.status, 1);
        EXPECT_EQ(units(decoded.output), text);
    }
}

TEST_F(Algorithmic, ModifiedUTF7CallsEndWithTheirRunClosed)
{
    std::u16string text = u"a\u65E5\u672C\u00E9&b\U0001F600";
    // From 6 bytes on a call can always take a unit: '&', three characters and the closing.
    for (size_t size = 6; size <= 14; ++size) {
        // In one run the pair of U+1F600 takes 8 bytes, '&', six characters and '-'. With an
        // output of 6 it can only come out over two calls, as "&2D0-" and "&3gA-", and the joined
        // text must still decode to the whole pair.
        SCOPED_TRACE(size);
        TEncodingConverter* encoder = NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER();
        std::string input = ucs2(text);
        std::string joined;
        size_t position = 0;
        // The limit ends the loop if a call takes nothing; the check of the position after it then
        // fails instead of the test hanging.
        for (int calls = 0; position < input.size() && calls < 100; ++calls) {
            std::vector<unsigned char> out(size);
            size_t written = 0;
            size_t used = 0;
            // The status is left unchecked because calls that stop for lack of room are expected
            // here; progress is judged by the bytes used.
            encoder->Convert(out.data(), &written, size,
                             reinterpret_cast<const unsigned char*>(input.data()) + position,
                             input.size() - position, &used);
            std::string piece(reinterpret_cast<char*>(out.data()), written);
            // Each piece decodes on its own: no run is left open.
            EXPECT_EQ(run(NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, piece).status, 1) << piece;
            joined += piece;
            position += used;
        }
        encoder->ReleaseEncodingConverter();
        EXPECT_EQ(position, input.size());
        EXPECT_EQ(units(run(NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, joined).output), text);
    }
}

TEST_F(Algorithmic, ModifiedUTF7DecoderGoesOnAcrossCalls)
{
    TEncodingConverter* decoder = NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER();
    const std::string input = "x&ZeVnLA-y";
    std::u16string decoded;
    // Each byte is consumed even when it yields nothing, so its bits have to stay in the decoder.
    // Z and e give 12 bits and no output, V completes U+65E5 with two bits over, and n, L and A
    // complete U+672C.
    for (char c : input) {
        unsigned char out[8];
        size_t written = 0;
        size_t used = 0;
        decoder->Convert(out, &written, sizeof out, reinterpret_cast<const unsigned char*>(&c), 1, &used);
        EXPECT_EQ(used, 1u);
        decoded += units(std::string(reinterpret_cast<char*>(out), written));
    }
    EXPECT_EQ(decoded, u"x\u65E5\u672Cy");
    decoder->ReleaseEncodingConverter();
}

TEST_F(Algorithmic, UTF7DecodersForgetAnOpenRunOnReset)
{
    struct Case {
        NLS_ConverterFactory factory;
        const char* opening;  // leaves a run open with bits pending
        const char* rest;
    };
    const Case cases[] = {
        {NEWUTF7TOUNICODEENCODINGCONVERTER, "+Ze", "Vn"},
        {NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, "&Ze", "Vn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        TEncodingConverter* decoder = c.factory();
        // The calls share one decoder, so an open run and its bits live on from one to the next.
        auto convert = [decoder](const std::string& text) {
            unsigned char out[16];
            size_t written = 0;
            size_t used = 0;
            decoder->Convert(out, &written, sizeof out,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             &used);
            return units(std::string(reinterpret_cast<char*>(out), written));
        };
        // Two Base64 characters are 12 bits, too few for a unit. The next two bring them to 24,
        // which gives U+65E5 and leaves 8 bits pending in a run that is still open.
        EXPECT_EQ(convert(c.opening), u"");
        EXPECT_EQ(convert(c.rest), u"\u65E5");  // the run went on
        // What this call returns is not looked at; it goes on from the run left open above, so
        // that Reset is tried on a decoder that has been in use.
        convert(c.opening);
        decoder->Reset();
        EXPECT_EQ(convert(c.rest), u"Vn");        // read unshifted after the reset
        decoder->ReleaseEncodingConverter();
    }
}

TEST_F(Algorithmic, ConvertersDescribeThemselves)
{
    struct Case {
        NLS_ConverterFactory factory;
        const char* from;
        const char* to;
        uint16_t charsetId;
        char direction;
        // Bytes of output allowed for each source character; it is checked only through the buffer
        // size below.
        size_t characterSize;
    };
    const char* ucs2Name = "ISO-10646-UCS-2";
    const Case cases[] = {
        {NEWLATIN1TOUNICODEENCODINGCONVERTER, "ISO_8859-1:1987", ucs2Name, 2, 0, 2},
        {NEWUNICODETOLATIN1ENCODINGCONVERTER, ucs2Name, "ISO_8859-1:1987", 2, 1, 1},
        {NEWUTF8TOUNICODEENCODINGCONVERTER, "UTF-8", ucs2Name, 290, 0, 2},
        {NEWUNICODETOUTF8ENCODINGCONVERTER, ucs2Name, "UTF-8", 290, 1, 4},
        {NEWUCS4TOUNICODEENCODINGCONVERTER, "ISO-10646-UCS-4", ucs2Name, 801, 0, 2},
        {NEWUNICODETOUCS4ENCODINGCONVERTER, ucs2Name, "ISO-10646-UCS-4", 801, 1, 4},
        {NEWUTF7TOUNICODEENCODINGCONVERTER, "UNICODE-1-1-UTF-7", ucs2Name, 547, 0, 2},
        {NEWUNICODETOUTF7ENCODINGCONVERTER, ucs2Name, "UNICODE-1-1-UTF-7", 290, 1, 6},
        {NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, "IMAP-MODIFIED-UTF-7", ucs2Name, 290, 1, 6},
        {NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, ucs2Name, "IMAP-MODIFIED-UTF-7", 290, 1, 6},
        {NEWEUCSTOUNICODEENCODINGCONVERTER, "ESCAPED_UNICODE", ucs2Name, 0, 0, 2},
        {NEWUNICODETOEUCSENCODINGCONVERTER, ucs2Name, "ESCAPED_UNICODE", 0, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        TEncodingConverter* converter = c.factory();
        EXPECT_STREQ(converter->FromName(), c.from);
        EXPECT_STREQ(converter->ToName(), c.to);
        EXPECT_EQ(converter->CharsetId(), c.charsetId);
        EXPECT_EQ(converter->Direction(), c.direction);
        EXPECT_EQ(converter->GetStatus(), 1);
        size_t size = 0;
        // No text is passed, so the size has to follow from the length alone: 10 characters give
        // 22 bytes where a character may take 2, and 42 where it may take 4.
        converter->TargetBufferSize(nullptr, 10, &size);
        EXPECT_EQ(size, 10 * c.characterSize + 2);
        converter->ReleaseEncodingConverter();
    }
}

TEST_F(Algorithmic, EscapedUnicode)
{
    EXPECT_EQ(run(NEWUNICODETOEUCSENCODINGCONVERTER, ucs2(u"\u00E9")).output, "\\u00E9");
    // The backslash and the tab stay as they are, while the control character 0x01 is escaped and
    // the pair becomes two escapes, one for each half.
    EXPECT_EQ(run(NEWUNICODETOEUCSENCODINGCONVERTER, ucs2(u"a\\b\t\x01\xD83D\xDE00")).output,
              "a\\b\t\\u0001\\uD83D\\uDE00");
    const std::pair<std::string, std::u16string> decoding[] = {
        {"\\u00E9", u"\u00E9"},
        {"\\u00e9", u"\u00E9"},
        {"\\uu00e9", u"\u00E9"},
        {"\\q", u"\\q"},
        {"\\u41z", u"\u0041"},       // a short escape drops what ended it
        {"x\\u00", std::u16string(u"x\0", 2)},  // cut by the end: converted as far as it goes
        {"x\\", u"x\\"},
        {"\\uuuu", std::u16string(1, u'\0')},
    };
    for (const auto& [input, expected] : decoding) {
        Outcome decoded = run(NEWEUCSTOUNICODEENCODINGCONVERTER, input);
        EXPECT_EQ(decoded.status, 1) << input;
        EXPECT_EQ(units(decoded.output), expected) << input;
    }
    // The room rule: more than 7 bytes for each unit.
    Outcome tight = run(NEWUNICODETOEUCSENCODINGCONVERTER, ucs2(u"ab"), 8);
    // With 8 bytes free the 'a' is accepted and takes one; the 7 left are not more than 7, so 'b'
    // has to wait although it would need a single byte.
    EXPECT_EQ(tight.status, 2);
    EXPECT_EQ(tight.output, "a");
}

TEST_F(Algorithmic, EscapedUnicodeAgreesWithICUsJavaEscapes)
{
    // ICU's Java-style escapes of what US-ASCII cannot hold; the texts avoid the control
    // characters and the backslash, which this encoder treats on its own, and U+FEFF, which
    // ICU drops as ignorable.
    UErrorCode error = U_ZERO_ERROR;
    UConverter* ascii = ucnv_open("US-ASCII", &error);
    // Without this callback ICU would write its substitution character for what US-ASCII cannot
    // hold, and there would be no escapes to compare with.
    ucnv_setFromUCallBack(ascii, UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_JAVA, nullptr, nullptr,
                          &error);
    ASSERT_TRUE(U_SUCCESS(error));
    std::mt19937 random(5);
    for (int round = 0; round < 100; ++round) {
        std::u16string text;
        std::u16string sample = randomText(random, 20);
        for (char16_t unit : sample) {
            // Surrogates pass this filter, so pairs stay whole and both sides write them as two
            // escapes.
            if (unit >= 0x20 && unit != u'\\' && unit != 0xFEFF)
                text += unit;
        }
        std::string expected(text.size() * 12 + 4, '\0');
        // ICU functions do nothing when they are handed an error code that already holds a
        // failure, so each round starts from a clean one.
        error = U_ZERO_ERROR;
        int32_t length = ucnv_fromUChars(ascii, expected.data(), static_cast<int32_t>(expected.size()),
                                         text.data(), static_cast<int32_t>(text.size()), &error);
        ASSERT_TRUE(U_SUCCESS(error));
        expected.resize(length);
        Outcome encoded = run(NEWUNICODETOEUCSENCODINGCONVERTER, ucs2(text));
        ASSERT_EQ(encoded.output, expected);
        // The way back is exact because the texts hold no backslash of their own that could be
        // read as the start of an escape.
        ASSERT_EQ(units(run(NEWEUCSTOUNICODEENCODINGCONVERTER, encoded.output).output), text);
    }
    ucnv_close(ascii);
}

TEST_F(Algorithmic, EveryConverterStaysInsideSmallBuffers)
{
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80+&\\u00E9~";
    // The lone high surrogate at the end leaves the encoders with an unfinished character.
    const std::string utf16 = ucs2(u"a\u00E9\u20AC\U0001F600+&\\~\xD800");
    struct Case {
        const char* name;
        NLS_ConverterFactory factory;
        std::string input;
    };
    const Case cases[] = {
        {"latin1 to", NEWLATIN1TOUNICODEENCODINGCONVERTER, utf8},
        {"latin1 from", NEWUNICODETOLATIN1ENCODINGCONVERTER, utf16},
        {"utf8 to", NEWUTF8TOUNICODEENCODINGCONVERTER, utf8},
        {"utf8 from", NEWUNICODETOUTF8ENCODINGCONVERTER, utf16},
        {"ucs4 to", NEWUCS4TOUNICODEENCODINGCONVERTER, utf8 + "\x01\x02\x03"},
        {"ucs4 from", NEWUNICODETOUCS4ENCODINGCONVERTER, utf16},
        {"escaped to", NEWEUCSTOUNICODEENCODINGCONVERTER, utf8 + "\\u12"},
        {"escaped from", NEWUNICODETOEUCSENCODINGCONVERTER, utf16},
        {"utf7 to", NEWUTF7TOUNICODEENCODINGCONVERTER, "a+ZeVnLA-+-+AOk"},
        {"utf7 from", NEWUNICODETOUTF7ENCODINGCONVERTER, utf16},
        {"imap to", NEWMODIFIEDUTF7TOUNICODEENCODINGCONVERTER, "a&ZeVnLA-&-&AOk"},
        {"imap from", NEWUNICODETOMODIFIEDUTF7ENCODINGCONVERTER, utf16},
    };
    constexpr unsigned char kGuard = 0xA5;
    for (const Case& c : cases) {
        for (size_t size = 0; size <= 9; ++size) {
            SCOPED_TRACE(std::string(c.name) + ", output " + std::to_string(size));
            TEncodingConverter* converter = c.factory();
            std::vector<unsigned char> in(c.input.begin(), c.input.end());
            // The converter is told of size bytes only; the 16 behind them belong to the vector,
            // so a write too far changes a guard byte that can be checked instead of damaging
            // other memory.
            std::vector<unsigned char> out(size + 16, kGuard);
            // Both counts start above any allowed result, as the outputs have at most 9 bytes and
            // the inputs at most 23. A converter that leaves one unset therefore fails the checks
            // below.
            size_t written = 99;
            size_t used = 99;
            int status = converter->Convert(out.data(), &written, size, in.data(), in.size(), &used);
            converter->ReleaseEncodingConverter();
            if (status == -1009) {
                // Only the Latin-1 decoder refuses an empty output.
                EXPECT_EQ(size, 0u);
            } else {
                EXPECT_LE(written, size);
                EXPECT_LE(used, in.size());
            }
            // The guard is checked after a refused call too, which must not have written anything
            // behind the output either.
            for (size_t i = size; i < out.size(); ++i)
                ASSERT_EQ(out[i], kGuard) << "byte " << i << " written";
        }
    }
}
