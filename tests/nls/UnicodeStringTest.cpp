// The UnicodeString additions and the UTF-16 helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "NlsTestSupport.h"
#include "UnicodeHelpers.h"
#include "UnicodeStringAdditions.h"

using namespace nlstest;
using icu::UnicodeString;

namespace {

// Checks conversions between byte strings and UnicodeString, case-insensitive comparison, and the
// helpers on plain UTF-16 arrays. The fixture serves the tests that work on UnicodeString; the
// array test needs none and uses a plain TEST. Results that the caller owns are given back in two
// ways: byte strings through CString, which calls free, and UTF-16 arrays through release. Several
// inputs name an encoding without a converter on purpose, to reach the fallback paths.
class StringAdditions : public NlsTest {};

// Builds the copy from pointer and length, since the buffer of a UnicodeString need not end in a 0
// unit.
std::u16string text(const UnicodeString& string)
{
    return std::u16string(string.getBuffer(), string.length());
}

// The byte strings are released with free, so a default unique_ptr, which uses delete, would not
// fit them.
struct Freed {
    void operator()(char* bytes) const { std::free(bytes); }
};
using CString = std::unique_ptr<char, Freed>;

}  // namespace

TEST_F(StringAdditions, BuildingFromBytes)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* encoding;
        std::u16string expected;
        bool failed;
    };
    const Case cases[] = {
        {"latin1", "caf\xE9", "iso-8859-1", u"caf\u00E9", false},
        {"utf-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "UTF-8", u"caf\u00E9 \U0001F600", false},
        {"no converter: widened", "caf\xE9", "EUC-KR", u"caf\u00E9", true},
        {"null encoding: widened", "ab", nullptr, u"ab", true},
        {"cut sequence: empty", "ab\xE3\x81", "UTF-8", u"", true},
        {"empty text", "", "UTF-8", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the check.
        bool failed = !c.failed;
        UnicodeString string = nls::makeUnicodeString(c.bytes, c.encoding, &failed);
        EXPECT_EQ(text(string), c.expected);
        EXPECT_EQ(failed, c.failed);
    }
    bool failed = false;
    EXPECT_EQ(nls::makeUnicodeString(nullptr, "UTF-8", &failed).length(), 0);
    EXPECT_TRUE(failed);
}

TEST_F(StringAdditions, ConvertingBack)
{
    CString utf8(nls::toCString(UnicodeString(u"\u00E9"), "UTF-8"));
    EXPECT_STREQ(utf8.get(), "\xC3\xA9");
    // U+20AC has no Latin-1 code and becomes '?', while U+00E9 keeps its value as the byte E9.
    CString latin(nls::toCString(UnicodeString(u"caf\u00E9\u20AC"), "latin1"));
    EXPECT_STREQ(latin.get(), "caf\xE9?");
    // No converter: the low bytes.
    CString low(nls::toCString(UnicodeString(u"A\u0142"), "EUC-KR"));
    // U+0142 keeps only its low byte 0x42, which is 'B'.
    EXPECT_STREQ(low.get(), "AB");
    CString truncated(nls::toCStringTruncate(UnicodeString(u"x\u0141y")));
    EXPECT_STREQ(truncated.get(), "xAy");
    CString empty(nls::toCString(UnicodeString(), "UTF-8"));
    EXPECT_STREQ(empty.get(), "");
}

TEST_F(StringAdditions, CompareIgnoreCase)
{
    UnicodeString abc(u"abc");
    EXPECT_EQ(nls::compareIgnoreCase(abc, "ABC"), 0);
    EXPECT_EQ(nls::compareIgnoreCase(UnicodeString(u"abd"), "ABC"), 1);
    EXPECT_EQ(nls::compareIgnoreCase(UnicodeString(u"ab"), "ABC"), -1);
    EXPECT_EQ(nls::compareIgnoreCase(abc, "ab"), 1);
    // Upper-casing, not case folding: '_' (0x5F) sorts after 'A' (0x41).
    EXPECT_EQ(nls::compareIgnoreCase(UnicodeString(u"_"), "a"), 1);
    // Bytes from 0x80 are taken as their own value (0xE9 is U+00E9, upper-cased U+00C9).
    EXPECT_EQ(nls::compareIgnoreCase(UnicodeString(u"\u00C9T\u00C9"), "\xE9t\xE9"), 0);
    // The named encoding turns C3 89 into the single character U+00C9. Taken byte by byte, it
    // would be two characters and the strings would differ.
    EXPECT_EQ(nls::compareIgnoreCase(UnicodeString(u"\u00E9t\u00E9"), "\xC3\x89T\xC3\x89", "UTF-8"), 0);
    EXPECT_EQ(nls::compareIgnoreCase(abc, UnicodeString(u"ABC")), 0);
    EXPECT_EQ(nls::compareIgnoreCase(abc, u"ABD"), -1);
    // The count of 3 ends the comparison before the extra 'D'.
    EXPECT_EQ(nls::compareIgnoreCase(abc, u"ABCD", 3), 0);
}

TEST(UnicodeHelpers, ArrayHelpers)
{
    using namespace nls::Unicode;
    const UChar text[] = u"abcabc";
    EXPECT_EQ(length(text), 6);
    EXPECT_EQ(length(nullptr), 0);
    EXPECT_EQ(indexOf(text, 6, u"bc", 2, 0), 1);
    EXPECT_EQ(indexOf(text, 6, u"bc", 2, 2), 4);
    EXPECT_EQ(indexOf(text, 6, u"abcabcx", 7, 0), -1);
    EXPECT_EQ(lastIndexOf(text, 6, u"bc", 2, 100), 4);  // a start beyond the text: the end
    // The start limits where a match may begin: the one at 4 lies after 3, so the one at 1 is
    // found.
    EXPECT_EQ(lastIndexOf(text, 6, u"bc", 2, 3), 1);
    EXPECT_EQ(lastIndexOf(text, 6, u"c", 1, 100), 5);
    EXPECT_EQ(strchr(text, 6, u'c'), text + 2);
    EXPECT_EQ(strrchr(text, 6, u'c'), text + 5);
    // The first 'c' is at index 2, just outside the two units given.
    EXPECT_EQ(strchr(text, 2, u'c'), nullptr);
    EXPECT_EQ(compare(text, 3, u"abd", 3), -1);
    EXPECT_EQ(compare(text, 3, text, 6), -1);
    EXPECT_EQ(compareIgnoreCase(u"ABC", 3, text, 3), 0);
    // Unlike the line above, case counts here: 'A' (0x41) sorts before 'a' (0x61).
    EXPECT_EQ(fileNameCompare(u"ABC", 3, text, 3), -1);

    UChar* joined = appendString(text, 3, u"xyz", 3);
    EXPECT_EQ(std::u16string(joined), u"abcxyz");
    release(joined);
    // A null second string adds nothing, even with a length of 5; a null first string makes the
    // whole result null.
    UChar* alone = appendString(text, 2, nullptr, 5);
    EXPECT_EQ(std::u16string(alone), u"ab");
    release(alone);
    EXPECT_EQ(appendString(nullptr, 0, text, 3), nullptr);
    // Copying null still gives an allocated, empty string, which has to be released.
    UChar* copied = copy(nullptr);
    EXPECT_EQ(copied[0], 0);
    release(copied);

    UChar mixed[] = u"a\u00E9Z";
    // Works in place on exactly 3 units, so the closing 0 stays where it is.
    toUpperCase(mixed, 3);
    EXPECT_EQ(std::u16string(mixed), u"A\u00C9Z");
    toLowerCase(mixed, 3);
    EXPECT_EQ(std::u16string(mixed), u"a\u00E9z");
}
