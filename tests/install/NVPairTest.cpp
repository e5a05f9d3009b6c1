// NVPair and VTString.
#include "NVPair.h"
#include "TestSupport.h"
#include "VTString.h"

#include <gtest/gtest.h>

using namespace installtest;

namespace {

// Exercises NVPair, which wraps a property tree, and VTString, whose copies share one text.
// Sections come back as owned NVPair views that work on the owner's tree, so a change made through
// one view shows in the next and a view must not outlive its owner. Names, values and list items
// are plain pointers into the tree, and several tests pass them straight back to calls that change
// it. The VTString tests compare text pointers to tell sharing from mere equality.
TEST(NVPair, InListIgnoresCaseAndTurnsThePairIntoAList)
{
    TempDir dir;
    writeFile(dir / "s.inf", "[Brevenor]\nComponents = ssjsdb, jre\n");
    NVPair script((dir / "s.inf").c_str());
    std::unique_ptr<NVPair> section = script.getSection("brevenor");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->id(), "brevenor");
    EXPECT_STREQ(section->get("Components"), "ssjsdb, jre");
    EXPECT_FALSE(section->listExists("Components"));
    // The first list question splits the pair "ssjsdb, jre" into two items and removes the pair,
    // so the checks of get() and listExists() above have to run before this line.
    EXPECT_TRUE(section->inList("components", "SSJSDB"));
    EXPECT_EQ(section->get("Components"), nullptr);
    EXPECT_TRUE(section->listExists("Components"));
    EXPECT_EQ(section->numListItems("Components"), 2);
    // An absent item, an absent name and a null item all answer false.
    EXPECT_FALSE(section->inList("Components", "webpub"));
    EXPECT_FALSE(section->inList("Missing", "x"));
    EXPECT_FALSE(section->inList("Components", nullptr));
    // The view works on the owner's tree.
    std::unique_ptr<NVPair> again = script.getSection("Brevenor");
    EXPECT_TRUE(again->listExists("Components"));
}

TEST(NVPair, NamesTakenFromTheTreeItselfStayValid)
{
    NVPair pairs;
    pairs.set("First", "a b");
    pairs.set("Second", "c, d");
    // name(0) points into the pair that inList() removes while turning it into a list, so the name
    // must survive that removal. Afterwards "Second" is the only pair left and becomes name(0).
    EXPECT_TRUE(pairs.inList(pairs.name(0), "B"));
    // Counting converts as well: "c, d" becomes a list of two, which is why list(1) below is
    // "Second".
    EXPECT_EQ(pairs.numListItems(pairs.name(0)), 2);
    // Adds "a" from "First" to "Second", giving c, d, a, with both arguments pointing into the
    // tree being changed.
    pairs.add(pairs.list(1), pairs.getListItem("First", 0));
    EXPECT_TRUE(pairs.inList("Second", "a"));
    // The item passed is the very text being deleted, "c"; d and a remain.
    pairs.delListItem(pairs.list(1), pairs.getListItem("Second", 0));
    EXPECT_EQ(pairs.numListItems("Second"), 2);
    std::unique_ptr<NVPair> section = pairs.createSection(pairs.list(0));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->id(), "First");
}

TEST(NVPair, ListItemsAddAndDelete)
{
    NVPair pairs;
    pairs.set("Caps", "read, write");
    // The array ends with a null pointer and is the caller's to release with freeListItems(); an
    // unknown list gives null instead.
    char** items = pairs.getListItems("Caps");
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items[0], "read");
    EXPECT_STREQ(items[1], "write");
    EXPECT_EQ(items[2], nullptr);
    NVPair::freeListItems(items);
    EXPECT_EQ(pairs.getListItems("None"), nullptr);

    // Items are compared without case, so "WRITE" adds nothing. With "admin" and then "delete" the
    // list ends as read, write, admin, delete.
    pairs.add("Caps", "WRITE");
    pairs.add("Caps", VTString("admin"));
    // The array form adds items up to the null pointer, so leaving it out would read past the end.
    const char* more[] = {"read", "delete", nullptr};
    pairs.add("Caps", more);
    EXPECT_EQ(pairs.numListItems("Caps"), 4);
    EXPECT_STREQ(pairs.getListItem("Caps", 3), "delete");
    EXPECT_EQ(pairs.getListItem("Caps", 4), nullptr);
    // Deletion ignores case too: "write" goes and "admin" moves from index 2 to 1.
    pairs.delListItem("Caps", "WRITE");
    EXPECT_STREQ(pairs.getListItem("Caps", 1), "admin");
    EXPECT_STREQ(pairs.list(0), "Caps");
    EXPECT_EQ(pairs.numList(), 1);
    pairs.delList("caps");
    EXPECT_EQ(pairs.numList(), 0);
    // A deleted list counts as 0 here, whereas ADM_pi_list() reports -1 for one.
    EXPECT_EQ(pairs.numListItems("Caps"), 0);

    pairs.add("Section", "List", "item");
    std::unique_ptr<NVPair> section = pairs.getSection("Section");
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->inList("List", "ITEM"));
}

TEST(NVPair, SetFormsAndSectionsMadeOnDemand)
{
    NVPair pairs;
    pairs.set("Text", "t");
    pairs.set("Long", -5L);
    pairs.set("Unsigned", 7UL);
    pairs.set("String", VTString("s"));
    // With three arguments the first names a section, which is made on the first call and reused
    // by the second, so numSections() is 1.
    pairs.set("Sect", "Inner", "i");
    pairs.set("Sect", "Number", 3L);
    // A null section name drops the whole call; the pair does not land at the top level, and
    // numName() stays 4.
    pairs.set(static_cast<const char*>(nullptr), "Ignored", "x");
    EXPECT_STREQ(pairs.get("Long"), "-5");
    EXPECT_STREQ(pairs.get("Unsigned"), "7");
    EXPECT_STREQ(pairs.get("String"), "s");
    EXPECT_EQ(pairs.numName(), 4);
    EXPECT_STREQ(pairs.name(0), "Text");
    EXPECT_EQ(pairs.name(4), nullptr);
    EXPECT_EQ(pairs.numSections(), 1);
    std::unique_ptr<NVPair> sect = pairs.getSection(0);
    ASSERT_NE(sect, nullptr);
    EXPECT_EQ(sect->id(), "Sect");
    EXPECT_STREQ(sect->get("Number"), "3");
    EXPECT_EQ(pairs.getSection(1), nullptr);
    pairs.rename("Text", "Renamed");
    EXPECT_STREQ(pairs.get("renamed"), "t");
    pairs.remove("Renamed");
    EXPECT_EQ(pairs.get("Renamed"), nullptr);
}

TEST(NVPair, AddSectionReplacesOrMerges)
{
    NVPair pairs;
    pairs.set("S", "old", "1");
    NVPair other;
    other.set("new", "2");
    other.add("L", "a");
    other.set("Flagless", "3");
    // An existing section of that name is replaced, not merged: "old" is gone and the count stays
    // 1.
    pairs.addSection("S", &other);
    std::unique_ptr<NVPair> s = pairs.getSection("S");
    EXPECT_EQ(s->get("old"), nullptr);
    EXPECT_STREQ(s->get("new"), "2");
    EXPECT_EQ(pairs.numSections(), 1);

    pairs.set("new", "0");
    // With a null name the source is merged into the top level instead, so "new" changes from "0"
    // to "2" and the list comes along.
    pairs.addSection(nullptr, &other);
    EXPECT_STREQ(pairs.get("new"), "2");
    EXPECT_TRUE(pairs.inList("L", "a"));
    pairs.addSection("S", nullptr);
    EXPECT_EQ(pairs.numSections(), 1);
    // A view on the section being replaced is copied first.
    pairs.addSection("S", s.get());
    EXPECT_STREQ(pairs.getSection("S")->get("new"), "2");
}

TEST(NVPair, CopiesAreIndependentAndAssignmentKeepsItsFormat)
{
    TempDir dir;
    NVPair original;
    original.setFormat(1);
    original.set("a", "1");
    // The copy constructor takes the format over, which the "[General]" line and the "=" in the
    // written file show.
    NVPair copy(original);
    copy.set("a", "changed");
    EXPECT_STREQ(original.get("a"), "1");
    EXPECT_EQ(copy.write((dir / "copy.conf").c_str()), 0);
    EXPECT_EQ(readFile(dir / "copy.conf"), "[General]\na=   changed\n");

    NVPair assigned;
    // Assignment takes the content but leaves the target's own format 0, so the same pair is
    // written as "a   1".
    assigned = original;
    const NVPair& sameObject = assigned;
    // Self-assignment must not empty the tree before copying from it.
    assigned = sameObject;
    EXPECT_STREQ(assigned.get("a"), "1");
    EXPECT_EQ(assigned.write((dir / "assigned.conf").c_str()), 0);
    EXPECT_EQ(readFile(dir / "assigned.conf"), "a   1\n");

    std::unique_ptr<NVPair> view;
    {
        NVPair owner;
        owner.set("S", "k", "v");
        view = owner.getSection("S");
        NVPair detached;
        // Assigning from a view copies the section's name and content into a tree of its own.
        detached = *view;
        EXPECT_EQ(detached.id(), "S");
        EXPECT_STREQ(detached.get("k"), "v");
        // The view is dropped while its owner is still alive, because it works on the owner's
        // tree.
        view.reset();
    }
}

TEST(NVPair, ReadClearWriteAndIsEmpty)
{
    TempDir dir;
    std::string path = dir / "f.conf";
    NVPair missing(path.c_str());
    EXPECT_TRUE(missing.isEmpty());
    writeFile(path, "a = 1\n");
    missing.read(path.c_str());
    EXPECT_FALSE(missing.isEmpty());
    missing.set("b", "2");
    // Without an argument, write() goes back to the file the object is tied to.
    EXPECT_EQ(missing.write(), 0);
    EXPECT_EQ(readFile(path), "a   1\nb   2\n");

    NVPair colon;
    // The format has to be set before reading, since it decides which separator ends a name.
    colon.setFormat(2);
    writeFile(path, "siepid: secret value\n");
    colon.read(path.c_str());
    EXPECT_STREQ(colon.get("siepid"), "secret value");
    colon.clear();
    EXPECT_TRUE(colon.isEmpty());

    // A path taken from the tree being replaced.
    writeFile(dir / "next.conf", "Next = " + path + "\n");
    NVPair chain((dir / "next.conf").c_str());
    // The path points into the tree that read() throws away, so it must be kept until the file is
    // open. The file still holds the colon line, which format 0 reads as well.
    chain.read(chain.get("Next"));
    EXPECT_STREQ(chain.get("siepid"), "secret value");

    NVPair stampOnly;
    stampOnly.stampTime();
    // A time stamp alone counts as content.
    EXPECT_FALSE(stampOnly.isEmpty());
}

TEST(VTString, CopiesShareOneRepresentation)
{
    VTString a("hello");
    VTString b(a);
    // Equal pointers, not just equal texts, prove that the copy shares the representation.
    EXPECT_EQ(a.text(), b.text());
    VTString c;
    c = b;
    EXPECT_EQ(c.text(), a.text());
    // Clearing gives up only this object's share: its text becomes null while b keeps "hello".
    a.clear();
    EXPECT_EQ(a.text(), nullptr);
    EXPECT_STREQ(b.text(), "hello");
    c = "other";
    EXPECT_STREQ(c.text(), "other");
    EXPECT_STREQ(b.text(), "hello");
    // The source is the object's own text, so it must be copied before the old share is released.
    c = c.text();
    EXPECT_STREQ(c.text(), "other");
    const VTString& sameString = c;
    c = sameString;
    EXPECT_EQ(c.length(), 5);
}

TEST(VTString, ComparisonAndConcatenation)
{
    VTString empty;
    // An empty string equals a null pointer as well as "", whichever way it was built.
    EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(empty == VTString(""));
    EXPECT_TRUE(VTString(static_cast<const char*>(nullptr)) == empty);
    VTString ab = VTString("a") + VTString("b");
    EXPECT_TRUE(ab == "ab");
    EXPECT_TRUE(ab != "abc");
    EXPECT_TRUE((ab + "c") == "abc");
    EXPECT_TRUE(("x" + ab) == VTString("xab"));
    EXPECT_EQ(VTString("abcdef", 3).length(), 3);
    EXPECT_STREQ(VTString("abcdef", 3).text(), "abc");
    EXPECT_EQ((empty + empty).length(), 0);
}

TEST(VTString, AssignDropsTheOldShare)
{
    VTString a("first");
    VTString b("second");
    a.assign(b);  // under the leak checker, the old "first" must not be left behind
    EXPECT_EQ(a.text(), b.text());
    a.assign(a);
    // Assigning an empty string through assign() leaves the old text in place.
    a.assign(VTString());
    EXPECT_STREQ(a.text(), "second");
    b.clear();
    EXPECT_STREQ(a.text(), "second");
}

TEST(VTString, ANullTextOrANegativeLengthGivesTheEmptyText)
{
    // The length of 4 is not used to read from the null pointer.
    VTString fromNull(nullptr, 4);
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_STREQ(fromNull.text(), "");
    EXPECT_EQ(VTString("abc", -2).length(), 0);
    // Each piece is judged alone: the negative length empties only "abc", leaving "de".
    VTString joined("abc", -1, "de", 2);
    EXPECT_EQ(joined.length(), 2);
    EXPECT_STREQ(joined.text(), "de");
    VTString both("abc", 3, "de", -7);
    EXPECT_EQ(both.length(), 3);
    EXPECT_STREQ(both.text(), "abc");
}

}  // namespace
