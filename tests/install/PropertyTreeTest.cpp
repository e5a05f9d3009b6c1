// The name/value file reader and writer and the property-tree operations.
#include "ADM_piTree.h"
#include "NVPair.h"
#include "TestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Reads, writes and edits property trees through the ADM_pi functions, with files in temporary
// folders. A tree keeps pairs, booleans, lists and sections in separate containers, plus a time
// stamp and a format number that sets the separators. Lists are written as joined text and come
// back as pairs until ADM_pi_2List() splits them. The root tree is owned by Tree, which calls
// ADM_pi_done(), while section pointers are borrowed from it and must not be freed.
struct TreeDeleter {
    void operator()(ADM_piTree* tree) const { ADM_pi_done(tree); }
};
using Tree = std::unique_ptr<ADM_piTree, TreeDeleter>;

// Writes the text to a file first, since the reader works on paths. A later call with the same
// folder overwrites that file, which does not disturb trees already read.
Tree readText(const TempDir& dir, const std::string& text, int format = 0)
{
    std::string path = dir / "file.conf";
    writeFile(path, text);
    return Tree(ADM_pi_init(path.c_str(), format));
}

std::string writtenText(const TempDir& dir, const ADM_piTree* tree)
{
    std::string path = dir / "written.conf";
    EXPECT_EQ(ADM_pi_write(tree, path.c_str()), 0);
    return readFile(path);
}

// One line read in one format: what it becomes.
struct LineCase {
    // Decides where the name ends: format 0 stops at the first blank or separator, 1 at "=", and 2
    // at ":". So "a b = c" gives "a" with "b = c" in format 0, but "a b" with "c" in format 1.
    int format;
    const char* line;
    char kind;  // 'p' pair, 'b' boolean, '-' nothing
    // Not looked at when the line gives no entry.
    const char* name;
    const char* value;  // pair value, or "1"/"0" for a boolean
};

// GoogleTest finds this by its name and parameter type and uses it in failure messages, in place
// of a raw byte dump.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << "format " << c.format << " line \"" << c.line << "\"";
}

class ReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderLines, GiveTheirEntry)
{
    const LineCase& c = GetParam();
    TempDir dir;
    Tree tree = readText(dir, std::string(c.line) + "\n", c.format);
    switch (c.kind) {
    case 'p':
        ASSERT_EQ(tree->pairs.size(), 1u);
        // Checking the other container as well catches a line that would be stored twice under
        // different kinds.
        EXPECT_TRUE(tree->booleans.empty());
        EXPECT_EQ(tree->pairs[0].name, c.name);
        EXPECT_EQ(tree->pairs[0].value, c.value);
        break;
    case 'b':
        ASSERT_EQ(tree->booleans.size(), 1u);
        EXPECT_TRUE(tree->pairs.empty());
        EXPECT_EQ(tree->booleans[0].name, c.name);
        EXPECT_EQ(tree->booleans[0].value, std::string(c.value) == "1");
        break;
    default:
        EXPECT_TRUE(tree->pairs.empty());
        EXPECT_TRUE(tree->booleans.empty());
        EXPECT_TRUE(tree->sections.empty());
    }
}

// Separators inside a value are kept, and blanks at both ends and a carriage return are dropped.
// Only format 0 knows booleans, where "TRUE" in capitals counts as true and "yes" as false. A line
// without a name is ignored, but a name without a value becomes a pair with empty text.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderLines,
    ::testing::Values(LineCase{0, "a b = c", 'p', "a", "b = c"},
                      LineCase{1, "a b = c", 'p', "a b", "c"},
                      LineCase{2, "a b : c", 'p', "a b", "c"},
                      LineCase{2, "a b = c", 'p', "a b = c", ""},
                      LineCase{0, "ServerRoot /opt/srv root", 'p', "ServerRoot", "/opt/srv root"},
                      LineCase{0, "ServerRoot=/opt", 'p', "ServerRoot", "/opt"},
                      LineCase{0, "ServerRoot: /opt", 'p', "ServerRoot", "/opt"},
                      LineCase{0, "  Indented   =   value with blanks   \t", 'p', "Indented", "value with blanks"},
                      LineCase{0, "Components = ssjsdb, jre", 'p', "Components", "ssjsdb, jre"},
                      LineCase{0, "Lonely", 'p', "Lonely", ""},
                      LineCase{0, "Empty =", 'p', "Empty", ""},
                      LineCase{0, "x ? TRUE", 'b', "x", "1"},
                      LineCase{0, "x?yes", 'b', "x", "0"},
                      LineCase{1, "x ? true", 'p', "x ? true", ""},
                      LineCase{0, "Windows = yes\r", 'p', "Windows", "yes"},
                      LineCase{0, "# a comment = no", '-', "", ""},
                      LineCase{0, "   ", '-', "", ""},
                      LineCase{0, "= no name", '-', "", ""},
                      LineCase{1, "  = no name", '-', "", ""}));

TEST(PropertyFileReader, SectionsGeneralAndTimeStamps)
{
    TempDir dir;
    Tree tree = readText(dir,
                         "Top = 1\n"
                         "[First extra words]\n"
                         "InFirst = 2\n"
                         "[(LATEST-installation-date)]\n"
                         "StillFirst = 3\n"
                         "[general]\n"
                         "TopAgain = 4\n"
                         "[Sun Dec 27 15:13:07 2026]\n"
                         "[Second]\n"
                         "[Mon Dec 28 10:00:00 2026]\n"
                         "InSecond = 5\n"
                         "[]\n"
                         "AlsoSecond = 6\n"
                         "[Second]\n"
                         "InLaterSecond = 7\n");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(ADM_pi_value(tree.get(), "top"), "1");
    // "[general]" leads back to the top level and makes no section, so TopAgain is found beside
    // Top and the stamp that follows belongs to the root.
    EXPECT_STREQ(ADM_pi_value(tree.get(), "TopAgain"), "4");
    EXPECT_STREQ(ADM_pi_when(tree.get()), "Sun Dec 27 15:13:07 2026");
    // "Second" appears twice and stays two sections; the stamp headers and "[]" make none.
    ASSERT_EQ(tree->sections.size(), 3u);
    // Only the first word in the brackets becomes the name.
    EXPECT_STREQ(ADM_pi_sectName(tree.get(), 0), "First");
    ADM_piTree* first = ADM_pi_nsection(tree.get(), 0);
    EXPECT_STREQ(ADM_pi_value(first, "InFirst"), "2");
    // The "[(LATEST-installation-date)]" line neither opens a section nor ends the current one.
    EXPECT_STREQ(ADM_pi_value(first, "StillFirst"), "3");
    ADM_piTree* second = ADM_pi_nsection(tree.get(), 1);
    EXPECT_STREQ(ADM_pi_when(second), "Mon Dec 28 10:00:00 2026");
    EXPECT_STREQ(ADM_pi_value(second, "InSecond"), "5");
    // An empty header is passed over in the same way, so the pair after it stays in "Second".
    EXPECT_STREQ(ADM_pi_value(second, "AlsoSecond"), "6");
    // The last section of a name is the one found.
    EXPECT_STREQ(ADM_pi_value(ADM_pi_section(tree.get(), "SECOND"), "InLaterSecond"), "7");
    // An index past the end or below zero gives null.
    EXPECT_EQ(ADM_pi_nsection(tree.get(), 3), nullptr);
    EXPECT_EQ(ADM_pi_sectName(tree.get(), -1), nullptr);
}

TEST(PropertyFileReader, ASecondTimeStampInOneSectionEndsReading)
{
    TempDir dir;
    Tree tree = readText(dir,
                         "[Sun Dec 27 15:13:07 2026]\n"
                         "Kept = 1\n"
                         "[Mon Dec 28 10:00:00 2026]\n"
                         "Lost = 2\n");
    // The second stamp would overwrite the first in the same section, so reading stops there:
    // entries before it stay, later ones are not read, and the first stamp is kept.
    EXPECT_STREQ(ADM_pi_value(tree.get(), "Kept"), "1");
    EXPECT_EQ(ADM_pi_value(tree.get(), "Lost"), nullptr);
    EXPECT_STREQ(ADM_pi_when(tree.get()), "Sun Dec 27 15:13:07 2026");
}

TEST(PropertyFileReader, ALastSectionLineWithoutLineEndKeepsItsName)
{
    TempDir dir;
    // The closing bracket is the file's last byte, so the name must not lose a character to a line
    // end that is not there.
    Tree plain = readText(dir, "A = 1\n[Brevenor]");
    EXPECT_NE(ADM_pi_section(plain.get(), "Brevenor"), nullptr);
    // With CRLF line ends the carriage return must stay out of both the section name and the
    // value.
    Tree crlf = readText(dir, "A = 1\r\n[Brevenor]\r\n");
    EXPECT_NE(ADM_pi_section(crlf.get(), "Brevenor"), nullptr);
    EXPECT_STREQ(ADM_pi_value(crlf.get(), "A"), "1");
}

TEST(PropertyFileReader, LongLinesAreReadWhole)
{
    TempDir dir;
    // Name, separator and value make a line of 8003 characters, far beyond common line buffers.
    std::string name(3000, 'n');
    std::string value(5000, 'v');
    Tree tree = readText(dir, name + " = " + value + "\n");
    EXPECT_EQ(std::string(ADM_pi_value(tree.get(), name.c_str())), value);
}

TEST(PropertyFileReader, AMissingFileOrNullPathGivesAnEmptyTreeWithTheFormat)
{
    TempDir dir;
    // An absent file is not an error: the caller gets a usable empty tree that remembers the
    // requested format.
    Tree missing(ADM_pi_init((dir / "missing").c_str(), 2));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->format, 2);
    EXPECT_TRUE(missing->pairs.empty());
    Tree none(ADM_pi_init(nullptr));
    EXPECT_EQ(none->format, 0);
}

TEST(PropertyFileWriter, WritesEachFormatExactly)
{
    TempDir dir;
    Tree tree(ADM_pi_init(nullptr, 0));
    ADM_pi_timeStamp(tree.get(), "Sun Dec 27 15:13:07 2026");
    ADM_pi_setValue(tree.get(), "Name", "value one");
    ADM_pi_setValue(tree.get(), "Empty", "");
    // Setting a capability again under the same name appends to the list, giving "a,b" when
    // written.
    ADM_pi_setCapability(tree.get(), "Caps", "a");
    ADM_pi_setCapability(tree.get(), "Caps", "b");
    // Booleans are stored as truth values, so "TRUE" comes out as "true".
    ADM_pi_setBoolean(tree.get(), "Flag", "TRUE");
    ADM_pi_setBoolean(tree.get(), "Off", "false");
    ADM_piTree* section = ADM_pi_addSection(tree.get(), "Sect");
    ADM_pi_setValue(section, "Inner", "x");
    ADM_pi_setCapability(section, "L", "only");

    // In format 0 the mark after the name tells the kind: none for a pair, ":" for a list, "?" for
    // a boolean. The kinds are written in the order pairs, lists, booleans, sections.
    EXPECT_EQ(writtenText(dir, tree.get()),
              "[Sun Dec 27 15:13:07 2026]\n"
              "Name   value one\n"
              "Empty   \n"
              "Caps:   a,b\n"
              "Flag?   true\n"
              "Off?   false\n"
              "\n[Sect]\n"
              "Inner   x\n"
              "L:   only\n");

    // Formats 1 and 2 use one separator for all kinds, so a written file no longer shows which
    // entries were lists or booleans.
    ADM_pi_setFormat(tree.get(), 1);
    EXPECT_EQ(writtenText(dir, tree.get()),
              "[General]\n"
              "[Sun Dec 27 15:13:07 2026]\n"
              "Name=   value one\n"
              "Empty=   \n"
              "Caps=   a,b\n"
              "Flag=   true\n"
              "Off=   false\n"
              "\n[Sect]\n"
              "Inner=   x\n"
              "L=   only\n");

    ADM_pi_setFormat(tree.get(), 2);
    EXPECT_EQ(writtenText(dir, tree.get()),
              "[Sun Dec 27 15:13:07 2026]\n"
              "Name:   value one\n"
              "Empty:   \n"
              "Caps:   a,b\n"
              "Flag:   true\n"
              "Off:   false\n"
              "\n[Sect]\n"
              "Inner:   x\n"
              "L:   only\n");
}

TEST(PropertyFileWriter, FormatOneWritesGeneralOnlyWithTopLevelPairs)
{
    TempDir dir;
    Tree tree(ADM_pi_init(nullptr, 1));
    // Only the section has content, so the file starts with the blank line before its header and
    // has no "[General]".
    ADM_pi_setValue(ADM_pi_addSection(tree.get(), "S"), "a", "b");
    EXPECT_EQ(writtenText(dir, tree.get()), "\n[S]\na=   b\n");
}

TEST(PropertyFileWriter, RoundTripKeepsPairsSectionsAndDuplicates)
{
    TempDir dir;
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        Tree tree = readText(dir,
                             "Root = /srv/root dir\n"
                             "Dup = first\n"
                             "Dup = second\n"
                             "[Brevenor]\n"
                             "Components = ssjsdb, jre\n"
                             "[Other]\n"
                             "Key = v\n",
                             1);
        // The text was read in format 1 each time; changing the format now affects only how it is
        // written.
        ADM_pi_setFormat(tree.get(), format);
        std::string path = dir / "round.conf";
        ASSERT_EQ(ADM_pi_write(tree.get(), path.c_str()), 0);
        Tree back(ADM_pi_init(path.c_str(), format));
        EXPECT_STREQ(ADM_pi_value(back.get(), "Root"), "/srv/root dir");
        // Root and both Dup lines: the reader keeps duplicates where ADM_pi_setValue() would
        // replace the first.
        ASSERT_EQ(back->pairs.size(), 3u);
        EXPECT_EQ(back->pairs[2].value, "second");
        EXPECT_STREQ(ADM_pi_value(ADM_pi_section(back.get(), "Brevenor"), "Components"), "ssjsdb, jre");
        EXPECT_STREQ(ADM_pi_value(ADM_pi_section(back.get(), "Other"), "Key"), "v");
        // Writing the reread tree must give the same bytes, so repeated rewriting does not change
        // a file.
        EXPECT_EQ(writtenText(dir, back.get()), readFile(path));
    }
}

TEST(PropertyFileWriter, AWrittenListReadsBackAsAPairUntilTheNextListOperation)
{
    TempDir dir;
    Tree tree(ADM_pi_init(nullptr));
    ADM_pi_setCapability(tree.get(), "Caps", "a");
    ADM_pi_setCapability(tree.get(), "Caps", "b");
    std::string path = dir / "list.conf";
    ASSERT_EQ(ADM_pi_write(tree.get(), path.c_str()), 0);
    Tree back(ADM_pi_init(path.c_str()));
    // The written line is "Caps:   a,b", and format 0 reads its colon as a plain separator.
    EXPECT_STREQ(ADM_pi_value(back.get(), "Caps"), "a,b");
    // -1 says that there is no such list, which differs from 0 for a list without the item.
    EXPECT_EQ(ADM_pi_canDo(back.get(), "Caps", "b"), -1);
    ADM_pi_2List(back.get(), "Caps");
    EXPECT_EQ(ADM_pi_canDo(back.get(), "Caps", "B"), 1);
}

TEST(PropertyFileWriter, AStampTimeStampReadsBackAsAStampNotASection)
{
    TempDir dir;
    NVPair pairs;
    pairs.stampTime();
    pairs.set("After", "1");
    const char* stamp = pairs.timeStamp();
    ASSERT_NE(stamp, nullptr);
    // The stamp is written in brackets just like a section name, so the reader has only its shape
    // to go by: 15 characters ending in Z.
    ASSERT_EQ(std::strlen(stamp), 15u);
    EXPECT_EQ(stamp[14], 'Z');
    std::string path = dir / "stamped.conf";
    ASSERT_EQ(pairs.write(path.c_str()), 0);
    NVPair back(path.c_str());
    EXPECT_STREQ(back.timeStamp(), stamp);
    EXPECT_STREQ(back.get("After"), "1");
    EXPECT_EQ(back.numSections(), 0);
}

TEST(PropertyFileWriter, LineEndsInsideTextsAreWrittenAsBlanks)
{
    TempDir dir;
    Tree tree(ADM_pi_init(nullptr));
    // Written as they are, these line ends would turn "Injected = yes" into a pair of its own.
    ADM_pi_setValue(tree.get(), "Key", "one\ntwo\r\nInjected = yes");
    std::string path = dir / "injected.conf";
    ASSERT_EQ(ADM_pi_write(tree.get(), path.c_str()), 0);
    Tree back(ADM_pi_init(path.c_str()));
    EXPECT_EQ(ADM_pi_value(back.get(), "Injected"), nullptr);
    // Each line-end character becomes one blank, so "\n" gives one and "\r\n" gives two.
    EXPECT_STREQ(ADM_pi_value(back.get(), "Key"), "one two  Injected = yes");
}

TEST(PropertyFileWriter, AFailedWriteGivesMinusOneAndLeavesTheOldFile)
{
    TempDir dir;
    Tree tree(ADM_pi_init(nullptr));
    ADM_pi_setValue(tree.get(), "a", "b");
    EXPECT_EQ(ADM_pi_write(tree.get(), (dir / "missing/file.conf").c_str()), -1);
    EXPECT_EQ(ADM_pi_write(nullptr, (dir / "x").c_str()), -1);
    // A folder in the file's place cannot be replaced: nothing changes.
    makeDirectories(dir / "taken");
    // The file inside keeps the folder from being removed or replaced as an empty one.
    writeFile(dir / "taken/keep", "kept");
    EXPECT_EQ(ADM_pi_write(tree.get(), (dir / "taken").c_str()), -1);
    EXPECT_EQ(readFile(dir / "taken/keep"), "kept");
    // The failed writes leave no temporary file behind, nor the "x" of the null tree.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"taken"}));
}

TEST(PropertyFileWriter, APipeOrADeviceIsWrittenIntoNotReplacedByAFile)
{
    TempDir dir;
    std::string pipePath = dir / "pipe";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    Tree tree(ADM_pi_init(nullptr));
    ADM_pi_setValue(tree.get(), "a", "1");
    // Nobody reads the pipe yet: a failure, not a wait.
    EXPECT_EQ(ADM_pi_write(tree.get(), pipePath.c_str()), -1);

    // Opening for reading without blocking succeeds before there is a writer, and from then on the
    // writer finds a reader.
    int reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The few bytes fit into the pipe's buffer, so one thread can finish the write before it
    // reads.
    EXPECT_EQ(ADM_pi_write(tree.get(), pipePath.c_str()), 0);
    char buffer[64] = "";
    ssize_t got = read(reader, buffer, sizeof buffer - 1);
    close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "a   1\n");
    struct stat info;
    // The path must still name the pipe; writing a temporary file and renaming it over the path
    // would leave a regular file here.
    ASSERT_EQ(lstat(pipePath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"pipe"}));
}

TEST(PropertyFileWriter, WithoutAPathTheTreeGoesToStandardOutput)
{
    NVPair pairs;
    pairs.set("a", "1");
    testing::internal::CaptureStdout();
    // This object was never tied to a file, so write() has only standard output to go to.
    EXPECT_EQ(pairs.write(), 0);
    // A null tree gives a null section, and writing that fails without printing, as the captured
    // text shows.
    EXPECT_EQ(ADM_pi_write(ADM_pi_section(nullptr, "x"), nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a   1\n");
}

TEST(PropertyFileWriter, RewritingKeepsTheFileMode)
{
    TempDir dir;
    std::string path = dir / "secret.conf";
    // A newly created file would usually be readable by others, so 0600 survives only if the
    // writer carries the old mode over.
    writeFile(path, "a = 1\n", 0600);
    Tree tree(ADM_pi_init(path.c_str()));
    ADM_pi_setValue(tree.get(), "a", "2");
    ASSERT_EQ(ADM_pi_write(tree.get(), path.c_str()), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(path), "a   2\n");
}

TEST(PropertyTree, SetValueSetBooleanAndCanDo)
{
    Tree tree(ADM_pi_init(nullptr));
    ADM_pi_setValue(tree.get(), "Key", "one");
    // Names match without case, so this replaces the value instead of adding a second pair.
    ADM_pi_setValue(tree.get(), "KEY", "two");
    // A null value or a null name leaves the tree unchanged.
    ADM_pi_setValue(tree.get(), "Key", nullptr);
    ADM_pi_setValue(tree.get(), nullptr, "x");
    ASSERT_EQ(tree->pairs.size(), 1u);
    EXPECT_STREQ(ADM_pi_value(tree.get(), "key"), "two");
    // The new value is the pair's own text, so it must survive the replacement.
    ADM_pi_setValue(tree.get(), "Key", ADM_pi_value(tree.get(), "Key"));
    EXPECT_STREQ(ADM_pi_value(tree.get(), "key"), "two");

    // Only "true" and "false" in any case are accepted here. "yes" creates nothing, whereas the
    // file reader turns "x?yes" into a false boolean.
    ADM_pi_setBoolean(tree.get(), "Flag", "yes");
    // With a null item the question goes to the booleans, and -1 means there is none of that name.
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "Flag", nullptr), -1);
    ADM_pi_setBoolean(tree.get(), "Flag", "True");
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "flag", nullptr), 1);
    ADM_pi_setBoolean(tree.get(), "FLAG", "FALSE");
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "flag", nullptr), 0);
    EXPECT_EQ(tree->booleans.size(), 1u);

    ADM_pi_setCapability(tree.get(), "Caps", "Read");
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "caps", "READ"), 1);
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "caps", "write"), 0);
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "none", "read"), -1);

    EXPECT_EQ(ADM_pi_value(nullptr, "Key"), nullptr);
    EXPECT_EQ(ADM_pi_canDo(nullptr, "Caps", "Read"), -1);
    EXPECT_EQ(ADM_pi_setValue(nullptr, "a", "b"), nullptr);
}

TEST(PropertyTree, TwoListSplitsMergesAndDropsDuplicates)
{
    Tree tree(ADM_pi_init(nullptr));
    // The list exists before the pair of the same name; the two live side by side until they are
    // merged.
    ADM_pi_setCapability(tree.get(), "Components", "JRE");
    ADM_pi_setValue(tree.get(), "Components", ",ssjsdb,, jre  webpub,SSJSDB");
    // Commas and blanks both split, and empty pieces are dropped. That gives ssjsdb, jre, webpub,
    // SSJSDB, of which jre repeats the existing JRE and SSJSDB repeats ssjsdb, so three items
    // remain.
    ADM_pi_2List(tree.get(), "Components");
    EXPECT_EQ(ADM_pi_value(tree.get(), "Components"), nullptr);
    std::vector<std::string> items;
    EXPECT_EQ(ADM_pi_list(tree.get(), "components", &items), 3);
    EXPECT_EQ(items, (std::vector<std::string>{"JRE", "ssjsdb", "webpub"}));
    ADM_pi_delCapability(tree.get(), "Components", "SSJSDB");
    // The vector is refilled, not extended: it held three items and now holds two.
    ADM_pi_list(tree.get(), "Components", &items);
    EXPECT_EQ(items, (std::vector<std::string>{"JRE", "webpub"}));
    ADM_pi_delList(tree.get(), "COMPONENTS");
    // The vector is optional when only the count is wanted.
    EXPECT_EQ(ADM_pi_list(tree.get(), "Components", nullptr), -1);
    // Without a pair nothing happens.
    ADM_pi_2List(tree.get(), "Components");
    EXPECT_EQ(ADM_pi_list(tree.get(), "Components", nullptr), -1);
}

TEST(PropertyTree, DeletersTakeTheFirstMatch)
{
    Tree tree(ADM_pi_init(nullptr));
    // The pairs are pushed in directly because ADM_pi_setValue() would replace the first.
    tree->pairs.push_back({"Dup", "1"});
    tree->pairs.push_back({"Dup", "2"});
    ADM_pi_delValue(tree.get(), "dup");
    EXPECT_STREQ(ADM_pi_value(tree.get(), "Dup"), "2");
    ADM_pi_setValue(ADM_pi_addSection(tree.get(), "S"), "n", "first");
    // ADM_pi_addSection() makes another section even when the name is taken.
    ADM_pi_setValue(ADM_pi_addSection(tree.get(), "S"), "n", "second");
    // Lookup takes the last section of a name but deletion takes the first, so "second" is found
    // both before and after the deletion.
    EXPECT_STREQ(ADM_pi_value(ADM_pi_section(tree.get(), "s"), "n"), "second");
    ADM_pi_delSection(tree.get(), "s");
    ASSERT_EQ(tree->sections.size(), 1u);
    EXPECT_STREQ(ADM_pi_value(ADM_pi_section(tree.get(), "S"), "n"), "second");
}

TEST(PropertyTree, RenameTakesPairThenBooleanElseEveryListAndSection)
{
    Tree tree(ADM_pi_init(nullptr));
    ADM_pi_setValue(tree.get(), "Old", "p");
    ADM_pi_setBoolean(tree.get(), "Old", "true");
    ADM_pi_setCapability(tree.get(), "Old", "x");
    ADM_pi_addSection(tree.get(), "Old");
    // One call renames only the pair, the first kind in its order; the boolean, list and section
    // keep the old name.
    ADM_pi_rename(tree.get(), "old", "New");
    EXPECT_STREQ(ADM_pi_value(tree.get(), "New"), "p");
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "Old", nullptr), 1);
    // With no pair left under the old name, the same call now takes the boolean, and the list
    // still waits.
    ADM_pi_rename(tree.get(), "old", "New");
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "New", nullptr), 1);
    EXPECT_EQ(ADM_pi_canDo(tree.get(), "Old", "x"), 1);
    // Pushed in directly to get a second list whose name differs only in case;
    // ADM_pi_setCapability() would extend the first.
    tree->lists.push_back({"OLD", {"y"}});
    ADM_pi_addSection(tree.get(), "old");
    // No pair or boolean is left, so both lists and both sections are renamed together.
    ADM_pi_rename(tree.get(), "Old", "Renamed");
    EXPECT_EQ(ADM_pi_list(tree.get(), "Old", nullptr), -1);
    EXPECT_EQ(tree->lists[0].name, "Renamed");
    EXPECT_EQ(tree->lists[1].name, "Renamed");
    EXPECT_EQ(ADM_pi_section(tree.get(), "Old"), nullptr);
    EXPECT_EQ(tree->sections.size(), 2u);
    // A null old or new name changes nothing.
    ADM_pi_rename(tree.get(), nullptr, "x");
    ADM_pi_rename(tree.get(), "Renamed", nullptr);
    EXPECT_EQ(tree->lists[0].name, "Renamed");
}

TEST(PropertyTree, CopyIsDeepAndKeepsTheDestinationFormat)
{
    Tree source(ADM_pi_init(nullptr, 1));
    ADM_pi_timeStamp(source.get(), "stamp words a b c");
    ADM_pi_setValue(source.get(), "a", "1");
    ADM_pi_setBoolean(source.get(), "f", "true");
    ADM_pi_setCapability(source.get(), "l", "i");
    // A section within a section shows that the copy goes down more than one level.
    ADM_pi_setValue(ADM_pi_addSection(ADM_pi_addSection(source.get(), "S"), "Deep"), "d", "2");
    Tree copy(ADM_pi_init(nullptr, 2));
    ADM_pi_copy(copy.get(), source.get());
    // Copying a tree onto itself must not clear it first.
    ADM_pi_copy(copy.get(), copy.get());
    // The source is destroyed before the checks, so text still shared with it would be read after
    // being freed. release() keeps the smart pointer from freeing it again.
    ADM_pi_done(source.release());

    // The format stays the destination's 2 and is not taken from the source's 1.
    EXPECT_EQ(copy->format, 2);
    EXPECT_STREQ(ADM_pi_when(copy.get()), "stamp words a b c");
    EXPECT_STREQ(ADM_pi_value(copy.get(), "a"), "1");
    EXPECT_EQ(ADM_pi_canDo(copy.get(), "f", nullptr), 1);
    EXPECT_EQ(ADM_pi_canDo(copy.get(), "l", "i"), 1);
    EXPECT_STREQ(ADM_pi_value(ADM_pi_section(ADM_pi_section(copy.get(), "S"), "Deep"), "d"), "2");
}

}  // namespace
