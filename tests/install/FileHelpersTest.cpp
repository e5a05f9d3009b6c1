// Copying, directories, start scripts, shell words and the setup-file rewrite.
#include "ShellQuote.h"
#include "TestSupport.h"
#include "httpconf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

std::string message(const char* text)
{
    return text ? text : "(null)";
}

mode_t modeOf(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(FileCopy, CopiesTheBytesWithTheModeLessTheUmask)
{
    TempDir dir;
    std::string content;
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, zero and
    // line end included. A copy that stopped at a zero byte would end after the first byte.
    for (int i = 0; i < 10000; ++i) {
        content += static_cast<char>(i * 7);
    }
    writeFile(dir / "source", content);
    EXPECT_EQ(httpconf_copy((dir / "source").c_str(), (dir / "target").c_str(), 0666), nullptr);
    EXPECT_EQ(readFile(dir / "target"), content);
    // 0666 becomes 0644 under a umask of 022, which this check takes for granted.
    EXPECT_EQ(modeOf(dir / "target"), 0644u);
    writeFile(dir / "short", "s");
    // The target still holds 10000 bytes, so a copy that did not cut the old content off would
    // leave its tail behind the "s".
    EXPECT_EQ(copy_file((dir / "short").c_str(), (dir / "target").c_str(), 0644), 0);
    EXPECT_EQ(readFile(dir / "target"), "s");
}

TEST(FileCopy, AFileCopiedOntoItselfIsKept)
{
    TempDir dir;
    std::string source = dir / "source";
    writeFile(source, "keep me");
    ASSERT_EQ(symlink(source.c_str(), (dir / "link").c_str()), 0);
    // Emptying the target before reading the source would destroy the file here. The next call
    // reaches the same file through a link, so comparing the two path texts would not be enough to
    // notice it.
    EXPECT_EQ(httpconf_copy(source.c_str(), source.c_str(), 0644), nullptr);
    EXPECT_EQ(copy_file(source.c_str(), (dir / "link").c_str(), 0644), 0);
    EXPECT_EQ(readFile(source), "keep me");
}

TEST(FileCopy, EachFailureHasItsText)
{
    TempDir dir;
    std::string source = dir / "source";
    writeFile(source, "x");
    makeDirectories(dir / "folder");
    EXPECT_EQ(message(httpconf_copy((dir / "missing").c_str(), (dir / "t").c_str(), 0644)),
              "Cannot open " + (dir / "missing") + " for reading (No such file or directory)");
    EXPECT_EQ(message(httpconf_copy((dir / "folder").c_str(), (dir / "t").c_str(), 0644)),
              (dir / "folder") + " is not a regular file");
    // The source is refused before the target is opened, so no empty file is left.
    EXPECT_FALSE(exists(dir / "t"));
    EXPECT_EQ(message(httpconf_copy(source.c_str(), (dir / "no/t").c_str(), 0644)),
              "Cannot open file " + (dir / "no/t") + " for writing (No such file or directory)");
    // /dev/full can be opened, but each write to it fails for lack of space, which reaches the
    // write error without filling a disk.
    EXPECT_EQ(message(httpconf_copy(source.c_str(), "/dev/full", 0644)),
              "Error writing to file /dev/full from copy of " + source + " (No space left on device)");
    // A folder as source counts as success here, although httpconf_copy reports it as an error; a
    // missing source still fails.
    EXPECT_EQ(copy_file((dir / "folder").c_str(), (dir / "t").c_str(), 0644), 0);
    EXPECT_EQ(copy_file((dir / "missing").c_str(), (dir / "t").c_str(), 0644), -1);
    EXPECT_EQ(copy_group_files("a", "b", "c"), 0);
    EXPECT_EQ(copy_group_bins("a", "b", "c"), 0);
    EXPECT_EQ(copy_group_files_using_mode("a", "b", "c", 0600), 0);
}

TEST(Directories, MkdirAppliesTheModeAlsoToAnExistingFolder)
{
    TempDir dir;
    std::string path = dir / "d";
    EXPECT_EQ(httpconf_mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(modeOf(path), 0700u);
    // The folder exists already, so plain mkdir would fail and leave 0700 in place; success and
    // the new mode are both required.
    EXPECT_EQ(httpconf_mkdir(path.c_str(), 0750), 0);
    EXPECT_EQ(modeOf(path), 0750u);
    // One level is made at most: x is missing, so x/y fails, and x is not made on the way.
    EXPECT_EQ(httpconf_mkdir((dir / "x/y").c_str(), 0755), -1);
    EXPECT_EQ(httpconf_exists(path.c_str()), 1);
    EXPECT_EQ(httpconf_exists((dir / "x").c_str()), 0);
}

TEST(Directories, MkdirPMakesEveryLevelAndNamesTheFirstThatFails)
{
    TempDir dir;
    EXPECT_EQ(httpconf_mkdir_p((dir / "a/b/c").c_str(), 0755), nullptr);
    EXPECT_EQ(modeOf(dir / "a/b/c"), 0755u);
    writeFile(dir / "file", "");
    // "file" exists and is passed over, so the first level that fails is file/sub, and the message
    // names that one and not the full path asked for.
    EXPECT_EQ(message(httpconf_mkdir_p((dir / "file/sub/deeper").c_str(), 0755)),
              "mkdir " + (dir / "file/sub") + " failed (Not a directory)");
    std::string longPath = dir.path();
    // Thirty levels of 61 characters add 1830 to the path, more than a buffer of 1024 would hold
    // but below Linux's limit of 4096 for one path.
    for (int i = 0; i < 30; ++i) {
        longPath += "/" + std::string(60, 'a' + i % 26);
    }
    EXPECT_EQ(httpconf_mkdir_p(longPath.c_str(), 0755), nullptr);
    EXPECT_EQ(httpconf_exists(longPath.c_str()), 1);
}

TEST(StartScript, WritesTheShellHeaderAndTheTextWithMode0755)
{
    TempDir dir;
    EXPECT_EQ(gen_script(dir.path().c_str(), "start", "cd %s\nexec ./run %d\n", "/srv", 80), nullptr);
    EXPECT_EQ(readFile(dir / "start"), "#!/bin/sh\n\ncd /srv\nexec ./run 80\n");
    EXPECT_EQ(modeOf(dir / "start"), 0755u);
    EXPECT_EQ(message(gen_script((dir / "missing").c_str(), "start", "x")),
              "Could not write to " + (dir / "missing/start") + " (No such file or directory).");
}

TEST(StartScript, AnExistingLinkInItsPlaceIsNotFollowed)
{
    TempDir dir;
    writeFile(dir / "victim", "untouched");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "start").c_str()), 0);
    // The link must make the call fail; writing through it would replace the victim's text.
    EXPECT_NE(gen_script(dir.path().c_str(), "start", "x"), nullptr);
    EXPECT_EQ(readFile(dir / "victim"), "untouched");
}

TEST(ShellWords, OrdinaryValuesStandAsTheyAreOthersAreQuoted)
{
    // Words made of ordinary characters come back unchanged. The empty text needs its quotes, or
    // the word would vanish from the command line. In "it's" the quoted part ends before the
    // apostrophe, the apostrophe follows behind a backslash, and a new quoted part takes the rest:
    // 'it'\''s'.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/srv-1/bin_x.y", "/opt/srv-1/bin_x.y"},
        {"host.example.com:8080", "host.example.com:8080"},
        {"a=b,c+d@e%f", "a=b,c+d@e%f"},
        {"", "''"},
        {"my root", "'my root'"},
        {"$(touch x)", "'$(touch x)'"},
        {"it's", "'it'\\''s'"},
        {"a;b`c`", "'a;b`c`'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installer::quoteForShell(c.first), c.second) << c.first;
    }
}

TEST(SetupFile, ForceUseLdapRewritesOnlyUseLdapLinesAndKeepsTheFile)
{
    TempDir dir;
    makeDirectories(dir / "setup/Brevenor");
    std::string path = dir / "setup/Brevenor/Brevenor.inf";
    // The percent signs would be altered if a line were ever used as a format. The indented
    // comment line counts as a UseLdap line because it contains the word, and it is replaced
    // whole. The last line has no line end and must not gain one.
    writeFile(path, "[General]\nUseLdap=FALSE\nFormat=%s %d 100%\n  # UseLdap comment\nLast line", 0640);
    testing::internal::CaptureStderr();
    force_useLdap(dir.path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile(path), "[General]\nUseLdap=TRUE\nFormat=%s %d 100%\nUseLdap=TRUE\nLast line");
    EXPECT_EQ(modeOf(path), 0640u);
    // The folder holds nothing else, so no temporary file remains from the rewrite.
    EXPECT_EQ(entries(dir / "setup/Brevenor"), (std::vector<std::string>{"Brevenor.inf"}));
}

TEST(SetupFile, ForceUseLdapWarnsWithoutTheFile)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    force_useLdap(dir.path().c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot locate " + (dir / "setup/Brevenor/Brevenor.inf") + "\n");
    // A missing file is only reported; neither it nor its folder is created.
    EXPECT_FALSE(exists(dir / "setup"));
}

}  // namespace
