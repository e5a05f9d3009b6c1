// Shell expressions on UTF-16 text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegExp.h"
#include "UnicodeHelpers.h"

using nls::RegExp;

namespace {

// Drives RegExp with small tables of patterns and texts and checks both the yes-or-no answer and
// the finer result codes. This helper passes explicit lengths, and the matching and the star tests
// go through it. The validity test calls the lower-level functions directly, because a plain
// search reports an invalid pattern and a mismatch alike as 0. The last two tests cover what the
// table cannot show: lengths shorter than the stored data, and the cost of many stars on a long
// text.
int search(const std::u16string& text, const std::u16string& pattern)
{
    return RegExp::search(text.data(), static_cast<int>(text.size()), pattern.data(),
                          static_cast<int>(pattern.size()));
}

}  // namespace

TEST(ShellExpression, Matching)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        int expected;
    };
    // A 0 here does not say why a pattern failed: "[abc" is malformed, while "abc" on "ABC" is
    // well formed and differs only in case.
    const Case cases[] = {
        {u"*.html", u"index.html", 1},
        {u"*.html", u"index.htm", 0},
        {u"*.html", u".html", 1},
        {u"[a-z]*", u"abc", 1},
        {u"[a-z]*", u"Abc", 0},
        {u"[^a]?", u"bc", 1},
        {u"[^a]?", u"ac", 0},
        {u"[0-9]", u"-", 1},        // not a range: its ends are not letters
        {u"[0-9]", u"5", 0},
        {u"[\u00E0-\u00FF]x", u"\u00E9x", 1},
        {u"\\*", u"\\*", 1},         // no special character: only the identical text
        {u"\\*", u"*", 0},
        {u"a\\*b*", u"a*bcd", 1},
        {u"a\\*b*", u"axbcd", 0},
        {u"abc", u"abc", 1},
        {u"abc", u"ABC", 0},
        {u"abc", u"abcd", 0},
        {u"ab?", u"ab", 0},
        {u"*b$", u"ab", 1},
        {u"a$", u"ab", 0},
        {u"*", u"", 1},
        {u"(a|b)", u"a", 1},        // unions work
        {u"(a|b)", u"b", 1},
        {u"(a|b)", u"c", 0},
        {u"x(ab|c)*.txt", u"xc-notes.txt", 1},
        {u"x(ab|c)*.txt", u"xd.txt", 0},
        {u"(a|(b|c)d)e", u"cde", 1},
        {u"*.txt~secret*", u"notes.txt", 1},   // A~B: A and not B
        {u"*.txt~secret*", u"secret.txt", 0},
        {u"*.txt~secret*", u"notes.doc", 0},
        {u"a~b~c", u"a", 0},         // two exclusions: invalid
        {u"[abc", u"a", 0},          // invalid sets and unions never match
        {u"a]", u"a]", 0},
        {u"(a)", u"a", 0},
        {u"()", u"", 0},
        {u"(a|b", u"a", 0},
        {u"x\\", u"x\\", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.text, c.pattern), c.expected)
            << testing::PrintToString(std::u16string(c.pattern)) << " on "
            << testing::PrintToString(std::u16string(c.text));
}

TEST(ShellExpression, Validity)
{
    EXPECT_EQ(RegExp::validSubExpression(u"plain", 0), RegExp::kNotSpecial);
    EXPECT_EQ(RegExp::validSubExpression(u"\\*", 0), RegExp::kNotSpecial);
    // A positive result is the number of units in the expression. With u'|' as the stop character,
    // "ab|cd" counts only the "ab" before it, hence 2.
    EXPECT_EQ(RegExp::validSubExpression(u"a*b", 0), 3);
    EXPECT_EQ(RegExp::validSubExpression(u"ab|cd", u'|'), 2);
    EXPECT_EQ(RegExp::validSubExpression(u"[]", 0), RegExp::kInvalid);
    EXPECT_EQ(RegExp::validSubExpression(u"a~b~", 0), RegExp::kInvalid);
    EXPECT_TRUE(RegExp::validRegularExpression(u"(a|b)*"));
    EXPECT_FALSE(RegExp::validRegularExpression(u"(ab)"));
    EXPECT_TRUE(RegExp::simpleRegularExpression(u"index.html"));
    EXPECT_FALSE(RegExp::simpleRegularExpression(u"*.html"));
    // The text comes first and the pattern second. "ab" runs out while the pattern still wants
    // 'c', which is reported apart from a plain mismatch.
    EXPECT_EQ(RegExp::shexpressionMatch(u"ab", u"abc"), RegExp::kCutShort);
    EXPECT_EQ(RegExp::shexpressionMatch(u"abc", u"a?c"), RegExp::kMatch);
    EXPECT_EQ(RegExp::handleUnion(u"b", u"(a|b)"), RegExp::kMatch);
}

TEST(ShellExpression, LengthsAreHonoured)
{
    // Neither text nor pattern is 0-terminated within the given lengths.
    std::vector<char16_t> text = {u'a', u'b', u'c'};
    std::vector<char16_t> pattern = {u'a', u'*'};
    EXPECT_EQ(RegExp::search(text.data(), 3, pattern.data(), 2), 1);
    // With length 1 the pattern is just "a", which does not match "ab". Reading on to the star
    // would give 1 instead.
    EXPECT_EQ(RegExp::search(text.data(), 2, pattern.data(), 1), 0);
    EXPECT_EQ(nls::Unicode::regularExpressionSearch(text.data(), 3, "a?c"), 1);
    EXPECT_EQ(nls::Unicode::regularExpressionSearch(text.data(), 3, "*d"), 0);
}

TEST(ShellExpression, StarsDoNotBacktrackWithoutEnd)
{
    // No time is measured, so a return to exhaustive backtracking would show as a run that hardly
    // ends.
    std::u16string text(10000, u'a');
    // Finishes promptly because a cut-short rest stops the search for a later start.
    EXPECT_EQ(search(text, u"*a*a*a*a*a*a*a*a*b"), 0);
    // One 'b' at the end makes the same pattern match, so the early stop must not give up a real
    // match.
    EXPECT_EQ(search(text + u"b", u"*a*a*a*a*a*a*a*a*b"), 1);
}
