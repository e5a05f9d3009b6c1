// The general class library: strings, tokenizer, collections, the external error.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JXCString.h"
#include "JXCTokenizer.h"
#include "JXCollectableString.h"
#include "JXExternalErr.h"
#include "JXOrdered.h"
#include "JXSet.h"

namespace {

// Exercises the string, tokenizer and collection classes directly, without a database. Strings
// carry a length and may hold NUL bytes, and the tokenizer returns such strings until a null one
// marks the end. The collections hold pointers and leave deletion to the caller unless
// clearAndDestroy is used, which the tests follow through a counter of destroyed elements. The
// last tests cover saving to a stream and throwing the external error.
TEST(JXCStringTest, EmbeddedNulBytesAreKept) {
    JXCString s("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    // The byte just past the length is a terminator, so data() can go to C functions even though
    // length() does not count it.
    EXPECT_EQ(s.data()[3], '\0');
    EXPECT_NE(s, "a");
    // The text searched for begins with a NUL byte, so the search has to go by length; taken as a
    // C string it would be empty.
    EXPECT_EQ(s.index(JXCString("\0b", 2)), 1u);
    JXCString joined = s + JXCString("\0", 1);
    EXPECT_EQ(joined.length(), 4u);
}

// Null is no separate state here: an empty text is null whichever way it came about. Loops that
// stop on isNull() therefore stop on an empty string too.
TEST(JXCStringTest, EmptyAndNullPointerCountAsNull) {
    EXPECT_TRUE(JXCString().isNull());
    EXPECT_TRUE(JXCString(static_cast<const char*>(nullptr)).isNull());
    EXPECT_TRUE(JXCString("").isNull());
    EXPECT_FALSE(JXCString(" ").isNull());
    EXPECT_TRUE(JXCString() == "");
}

TEST(JXCStringTest, CaseComparisonIsAsciiOnly) {
    JXCString a("Table_1"), b("TABLE_1");
    EXPECT_NE(a.compareTo(b), 0);
    EXPECT_EQ(a.compareTo(b, JXCString::IgnoreCase), 0);
    // Strings that compare equal without case must also hash equally without case, or a hashed
    // lookup would miss them.
    EXPECT_EQ(a.hash(JXCString::IgnoreCase), b.hash(JXCString::IgnoreCase));
    EXPECT_EQ(a.index("table", 0, JXCString::IgnoreCase), 0u);
    EXPECT_EQ(a.index("table"), JXCString::npos);
    // Bytes from 0x80 are not letters to the comparison: "\xe9" (e acute in Latin-1) stays as it is.
    EXPECT_EQ(toUpper("caf\xe9 x"), "CAF\xe9 X");
    // 0xE9 and 0xC9 differ by 0x20, just as 'a' and 'A' do, so folding that bit without checking
    // for a letter would make them equal.
    EXPECT_NE(JXCString("\xe9").compareTo("\xc9", JXCString::IgnoreCase), 0);
    // Unsigned byte order: 0xFF sorts after 'a'.
    EXPECT_GT(JXCString("\xff").compareTo("a"), 0);
    EXPECT_LT(JXCString("ab").compareTo("abc"), 0);
}

// Positions count from 0 and the second argument of subString is a length: from 6, five characters
// give "table". A start past the end gives an empty string. The search for "e" from 4 skips the
// one at 3 and finds the one at 10.
TEST(JXCStringTest, SubstringsAndSearch) {
    JXCString s("owner.table;2");
    EXPECT_EQ(s.first('.'), 5u);
    EXPECT_EQ(s.last(';'), 11u);
    EXPECT_TRUE(s.contains(";"));
    EXPECT_TRUE(JXCString("d..t").contains(".."));
    EXPECT_EQ(s.subString(6, 5), "table");
    EXPECT_EQ(s.subString(99), "");
    EXPECT_EQ(s.index("e", 4), 10u);
    EXPECT_EQ(s.index("zz"), JXCString::npos);
}

// Comparing the data pointers shows that no new buffer was taken: 60 and then 7 characters fit
// where 100 were.
TEST(JXCStringTest, AssigningWithinCapacityKeepsTheBuffer) {
    JXCString t(std::string(100, 'x'));
    const char* kept = t.data();
    t.assign(std::string(60, 'q').data(), 60);
    t = "shorter";
    EXPECT_EQ(t.data(), kept);
    EXPECT_EQ(t, "shorter");
}

struct TokenCase {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
};

// GoogleTest finds this by its name and prints the text of a failed case instead of its raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizer, SplitsWithoutEmptyTokens) {
    const TokenCase& c = GetParam();
    JXCTokenizer next(c.text);
    std::vector<std::string> got;
    // A null token can serve as the end mark because empty tokens are not returned: "d..t" gives
    // "d" and "t" with nothing between them.
    for (JXCString t = next(c.delimiters); !t.isNull(); t = next(c.delimiters)) got.push_back(t.str());
    EXPECT_EQ(got, c.tokens);
    EXPECT_TRUE(next(c.delimiters).isNull()) << "the end stays the end";
}

// The last row passes a null delimiter set, which splits at white space, here blanks and a tab.
INSTANTIATE_TEST_SUITE_P(Table, Tokenizer,
                         ::testing::Values(TokenCase{"a.b.c", ".", {"a", "b", "c"}},
                                           TokenCase{"d..t", ".", {"d", "t"}},
                                           TokenCase{".t", ".", {"t"}},
                                           TokenCase{"t.", ".", {"t"}},
                                           TokenCase{"", ".", {}},
                                           TokenCase{"...", ".", {}},
                                           TokenCase{"db.owner.proc;2", ".;", {"db", "owner", "proc", "2"}},
                                           TokenCase{"  two words\t", nullptr, {"two", "words"}}));

// Delimiter sets can change between calls, as the catalog code splits names in stages.
TEST(JXCTokenizerTest, DelimitersMayChangeBetweenCalls) {
    JXCTokenizer next("a.b;c");
    EXPECT_EQ(next(";"), "a.b");
    // The delimiter that ended the first token was not consumed. The rest is ";c", and since ';'
    // is no delimiter in this call it becomes part of the token.
    EXPECT_EQ(next("."), ";c");
}

// Counts destructions, so tests can see who deletes what.
struct Tracked : JXCollectableString {
    // Shared by the tests that use it, so each of them sets it to 0 before creating elements.
    static int destroyed;
    explicit Tracked(const char* s) : JXCollectableString(s) {}
    ~Tracked() override { ++destroyed; }
};
int Tracked::destroyed = 0;

// After the four insertions the order is first, a, between, b. Removing b hands its pointer back
// undestroyed, and the test deletes it itself, which makes the count 1.
TEST(JXOrderedTest, KeepsOrderAndDeletesOnlyOnRequest) {
    Tracked::destroyed = 0;
    JXOrdered list;
    Tracked* b = new Tracked("b");
    list.append(new Tracked("a"));
    list.append(b);
    list.insertAt(1, new Tracked("between"));
    list.prepend(new Tracked("first"));
    ASSERT_EQ(list.entries(), 4u);
    EXPECT_EQ(*static_cast<JXCString*>(static_cast<JXCollectableString*>(list[0])), "first");
    EXPECT_EQ(*static_cast<JXCollectableString*>(list.at(2)), "between");
    EXPECT_EQ(list.at(4), nullptr);

    // A separate object with equal text finds the element, so the lookup goes by value and not by
    // address.
    JXCollectableString key("b");
    EXPECT_EQ(list.index(&key), 3u);
    EXPECT_EQ(list.remove(&key), b);
    EXPECT_EQ(Tracked::destroyed, 0);
    delete b;

    // The copy holds the same pointers, not new elements. Clearing it forgets them and leaves the
    // count at 1; clearAndDestroy on the original then deletes the remaining three, giving 4.
    JXOrdered forget = list;
    forget.clear();
    EXPECT_EQ(Tracked::destroyed, 1);
    list.clearAndDestroy();
    EXPECT_EQ(Tracked::destroyed, 4);
    EXPECT_TRUE(list.isEmpty());
}

// A returned pointer other than the one passed in tells the caller that the element was refused
// and is still the caller's to delete.
TEST(JXSetTest, InsertOfAnEqualElementReturnsTheOneInTheSet) {
    Tracked::destroyed = 0;
    JXSet visited(JXCollection::DEFAULT_CAPACITY);
    Tracked* first = new Tracked("SCOTT.EMP");
    EXPECT_EQ(visited.insert(first), first);
    Tracked* again = new Tracked("SCOTT.EMP");
    EXPECT_EQ(visited.insert(again), first);
    EXPECT_EQ(visited.entries(), 1u);
    delete again;  // not taken by the set
    Tracked* other = new Tracked("SCOTT.DEPT");
    EXPECT_EQ(visited.insert(other), other);
    EXPECT_EQ(visited.insert(nullptr), nullptr);

    JXCollectableString probe("SCOTT.DEPT");
    EXPECT_EQ(visited.find(&probe), other);
    EXPECT_TRUE(visited.contains(&probe));
    JXCollectableString absent("scott.dept");
    EXPECT_FALSE(visited.contains(&absent)) << "comparison is exact";

    EXPECT_EQ(visited.remove(&probe), other);
    delete other;
    // The two are the refused duplicate and the removed element. The set still holds the first
    // one, which clearAndDestroy brings to 3.
    EXPECT_EQ(Tracked::destroyed, 2);
    visited.clearAndDestroy();
    EXPECT_EQ(Tracked::destroyed, 3);
    EXPECT_TRUE(visited.isEmpty());
}

// The text has a NUL byte and a quote in it, so storing must go by length. The number of bytes
// written has to match binaryStoreSize(), on which a caller may rely to reserve room.
TEST(JXCollectableStringTest, SavesAndRestoresItsBytes) {
    JXCollectableString s(JXCString("a\0b'c", 5));
    std::stringstream buffer;
    s.saveGuts(buffer);
    EXPECT_EQ(buffer.str().size(), s.binaryStoreSize());
    JXCollectableString back;
    back.restoreGuts(buffer);
    EXPECT_TRUE(back.isEqual(&s));
    EXPECT_EQ(back.compareTo(&s), 0);

    // The copy is a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<JXCollectable> copy(s.copy());
    EXPECT_TRUE(copy->isEqual(&s));
    EXPECT_EQ(copy->isA(), static_cast<JXClassID>(JX_COLLECTABLESTRING));

    // A truncated stream leaves the contents alone.
    std::stringstream cut(buffer.str().substr(0, 3));
    // Three bytes cannot hold even the five characters of the saved text, so the restore has to
    // notice the short read before it touches the old contents.
    JXCollectableString keep("kept");
    keep.restoreGuts(cut);
    EXPECT_EQ(keep, "kept");
}

TEST(JXExternalErrTest, ThrownThroughJXThrow) {
    try {
        JXThrow(JXExternalErr("Mutex Creation Failed"));
        // Reached only if the call comes back. An exception of an unrelated type would pass the
        // handler below and fail the test as well.
        FAIL() << "JXThrow returned";
    } catch (const JXExternalErr& e) {
        EXPECT_EQ(e.message(), "Mutex Creation Failed");
        EXPECT_STREQ(e.what(), "Mutex Creation Failed");
    }
}

}  // namespace
