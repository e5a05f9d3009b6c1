// The installation log.
#include "InstallLog.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

TEST(InstallLog, OpensWithAnEmptyLineAndAppendsOneLinePerMessage)
{
    TempDir dir;
    std::string path = dir / "install.log";
    // Earlier content must survive: the log adds an empty line and then its own messages.
    writeFile(path, "earlier run\n");
    {
        InstallLog log(path.c_str());
        EXPECT_EQ(log.isValid(), 1);
        log.logMessage("Start", "Brevenor", "Installing %s...", "it");
        // The text comes in as an argument and is not read as a format. It ends in a dot and the
        // format adds another, hence the two dots expected below.
        log.logMessage("Fatal", "Brevenor", "%s.", "You used (the character was $).");
        // 5000 characters show that a long message is neither cut nor split.
        std::string longText(5000, 'x');
        log.logMessage("Info", "C", "%s", longText.c_str());
        // The file is read while the log is still open, so each message has to be in the file by
        // the time logMessage returns.
        EXPECT_EQ(readFile(path), "earlier run\n\n[Brevenor] Start Installing it...\n"
                                  "[Brevenor] Fatal You used (the character was $)..\n"
                                  "[C] Info " + longText + "\n");
    }
}

TEST(InstallLog, OnlyOneLogPerProcessAndDeletingAnyObjectClosesIt)
{
    TempDir dir;
    std::string firstPath = dir / "first.log";
    std::string secondPath = dir / "second.log";
    auto first = std::make_unique<InstallLog>(firstPath.c_str());
    auto second = std::make_unique<InstallLog>(secondPath.c_str());
    EXPECT_EQ(first->isValid(), 1);
    // The second object opens nothing and creates no file, yet its messages go to the first one's
    // file, because the open log belongs to the process and not to an object.
    EXPECT_EQ(second->isValid(), 0);
    EXPECT_FALSE(exists(secondPath));
    second->logMessage("Info", "c", "through the second");
    EXPECT_EQ(readFile(firstPath), "\n[c] Info through the second\n");
    // Deleting the object that did not open the log closes it all the same, so the message sent
    // through the first object is dropped without an error.
    second.reset();
    first->logMessage("Info", "c", "nowhere");
    EXPECT_EQ(readFile(firstPath), "\n[c] Info through the second\n");
    first.reset();
    // A new log can be opened afterwards.
    InstallLog third(secondPath.c_str());
    EXPECT_EQ(third.isValid(), 1);
}

TEST(InstallLog, AnUnopenablePathOrNullGivesNoLogAndNoError)
{
    TempDir dir;
    InstallLog missing((dir / "missing/install.log").c_str());
    EXPECT_EQ(missing.isValid(), 0);
    missing.logMessage("Info", "c", "dropped");
    EXPECT_FALSE(exists(dir / "missing"));
    InstallLog none(nullptr);
    EXPECT_EQ(none.isValid(), 0);
}

// A link at the log's path is not followed and nothing but a regular file is opened: such a
// path gives no log, at once (a pipe without a reader would block an appending open for ever).
TEST(InstallLog, ALinkOrAnythingButARegularFileGivesNoLog)
{
    enum Kind { LinkToFile, DanglingLink, LinkToDevice, PipeWithoutReader, PipeWithReader };
    for (Kind kind : {LinkToFile, DanglingLink, LinkToDevice, PipeWithoutReader, PipeWithReader}) {
        TempDir dir;
        std::string path = dir / "install.log";
        writeFile(dir / "victim", "root only\n", 0600);
        switch (kind) {
        case LinkToFile: ASSERT_EQ(symlink((dir / "victim").c_str(), path.c_str()), 0); break;
        // Opening this link for appending with creation would make "created", whose absence is
        // checked at the end of the loop.
        case DanglingLink: ASSERT_EQ(symlink((dir / "created").c_str(), path.c_str()), 0); break;
        case LinkToDevice: ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); break;
        case PipeWithoutReader:
        case PipeWithReader: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
        }
        // With a reader present a writing open would succeed at once, so this case is refused only
        // if the type of file is checked. O_NONBLOCK lets the reading end open although no writer
        // exists.
        int reader = kind == PipeWithReader ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // The log is tried in a child process, so its process-wide state starts afresh for each
        // kind and does not touch this process.
        std::string outcome = runInChild([path] {
            InstallLog log(path.c_str());
            log.logMessage("Info", "c", "line");
            return std::to_string(log.isValid());
        });
        EXPECT_EQ(outcome, "0") << kind;
        if (reader >= 0) {
            char byte;
            // A read gives 0 when no writer is left and -1 when there is nothing to read yet; only
            // a positive count would mean that the log line arrived.
            EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the pipe";
            close(reader);
        }
        EXPECT_EQ(readFile(dir / "victim"), "root only\n") << kind;
        EXPECT_FALSE(exists(dir / "created")) << kind;
    }
}

TEST(InstallLog, LogTimeWritesOneInfoLine)
{
    TempDir dir;
    std::string path = dir / "time.log";
    InstallLog log(path.c_str());
    log.logTime("x");
    std::string text = readFile(path);
    // The leading line end is the empty line that opening the log writes.
    const std::string prefix = "\n[x] Info Log starts ";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    std::string when = text.substr(prefix.size());
    // ctime's form: "Sun Dec 27 15:13:07 2026" and the one line end of the log line.
    ASSERT_EQ(when.size(), 25u) << text;
    EXPECT_EQ(when.back(), '\n');
    // The text from ctime ends in a line end of its own. Finding the first one at index 24, the
    // last of 25 characters, shows that the line has just one.
    EXPECT_EQ(when.find('\n'), 24u);
    EXPECT_EQ(when[3], ' ');
    EXPECT_EQ(when[13], ':');
    EXPECT_EQ(when[16], ':');
}

}  // namespace
