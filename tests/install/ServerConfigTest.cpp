// The server-configuration record, the package list, the server-id check and the generic
// component installer.
#include "TestSupport.h"
#include "server_config.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Error texts are compared as std::string, because EXPECT_EQ on two char pointers would compare
// addresses. A null result, which means success here, becomes "(null)", since building a
// std::string from a null pointer is undefined.
std::string message(const char* text)
{
    return text ? text : "(null)";
}

TEST(ServerConfig, DefaultsAndServerIds)
{
    // The server id is the part of the machine name before the first dot: "a.b.c" gives "a",
    // "host." gives "host", ".x" gives an empty id, and a name without a dot is taken whole.
    const std::pair<const char*, const char*> ids[] = {
        {"a.b.c", "a"}, {"abc", "abc"}, {".x", ""}, {"", ""}, {"host.", "host"}};
    for (const auto& c : ids) {
        server_config_s record{};
        set_defaults("/srv/root", c.first, &record);
        EXPECT_STREQ(record.serverId, c.second) << c.first;
    }

    server_config_s record{};
    // A value-initialised record already has zeros here, so the flags are set to 1 first. Only
    // then does the zero check at the end show that set_defaults clears the selection.
    for (int& flag : record.selected) {
        flag = 1;
    }
    std::string root = "/srv/root";
    set_defaults(root.c_str(), "www.example.com", &record);
    // Changing the caller's string after the call shows that the record holds its own text. A
    // record that had merely kept the pointer would fail the serverRoot check below.
    root = "changed";
    EXPECT_STREQ(record.serverRoot, "/srv/root");
    EXPECT_STREQ(record.machineName, "www.example.com");
    EXPECT_STREQ(record.productDir, "https");
    EXPECT_STREQ(record.productTitle, "Vantrope Brevenor Server");
    EXPECT_STREQ(record.portText, "80");
    EXPECT_EQ(record.port, 80);
    EXPECT_EQ(record.adminPort, 8888);
    EXPECT_EQ(record.bindAddress, nullptr);
    EXPECT_EQ(record.serverUser, nullptr);
    EXPECT_STREQ(record.dns, "off");
    EXPECT_STREQ(record.mailHost, "localhost");
    EXPECT_STREQ(record.security, "off");
    EXPECT_STREQ(record.docRoot, "/srv/root/docs");
    EXPECT_STREQ(record.loadObjects, "obj.conf");
    EXPECT_STREQ(record.rootObject, "default");
    EXPECT_EQ(record.objOverrides.extraAtEnd, nullptr);
    for (int i = 0; i < COMPONENT_COUNT; ++i) {
        EXPECT_EQ(record.installed[i], 0);
        EXPECT_EQ(record.selected[i], 0);
    }
    EXPECT_STREQ(component_names[COMPONENT_SSJSDB], "ssjsdb");
}

TEST(ServerConfig, ACopyOfTheRecordKeepsItsTextsWhenTheOriginalIsGone)
{
    // The original lives on the heap so that it can be destroyed before the copies are read. Copy
    // construction and copy assignment are separate operations, so both are tried. A text owned by
    // the original alone would leave dangling pointers in the copies.
    auto original = std::make_unique<server_config_s>();
    set_defaults("/srv/root", "www.example.com", original.get());
    server_config_s copy = *original;
    server_config_s assigned{};
    assigned = *original;
    original.reset();
    EXPECT_STREQ(copy.serverRoot, "/srv/root");
    EXPECT_STREQ(copy.serverId, "www");
    EXPECT_STREQ(assigned.docRoot, "/srv/root/docs");
    // Adding a text to one copy must not disturb the other, so a field of the assigned record is
    // read again afterwards.
    EXPECT_STREQ(server_config_hold(&copy, "held"), "held");
    EXPECT_STREQ(assigned.machineName, "www.example.com");
}

TEST(PackageList, IsReadAsFarAsItIsWellFormed)
{
    struct Case {
        const char* text;
        std::vector<int> flags;
    };
    // Reading stops at the first malformed entry and leaves the remaining flags 0. In "1;1:1:" the
    // first 1 counts, but the wrong separator ends the list. A last number without its colon still
    // counts, numbers past the eighth are ignored, a 2 is kept as 2, and a number too large for an
    // int is expected as 1.
    const Case cases[] = {
        {"0:0:0:0:1:0:0:0:", {0, 0, 0, 0, 1, 0, 0, 0}},
        {"1:0:", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"1:1:1:1:1:1:1:1:9:9:", {1, 1, 1, 1, 1, 1, 1, 1}},
        {"0:2:0:0:1", {0, 2, 0, 0, 1, 0, 0, 0}},
        {"1:x:1:", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"1;1:1:", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"garbage", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"0:0:0:0:99999999999999:0:0:0:", {0, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        makeDirectories(dir / "setup");
        writeFile(dir / "setup/installed.pkg", c.text);
        server_config_s record{};
        for (int& flag : record.installed) {
            // The 7 marks slots that set_defaults fails to write. For "garbage" each slot has to
            // come back as 0, not as the old 7.
            flag = 7;
        }
        set_defaults(dir.path().c_str(), "m", &record);
        EXPECT_EQ(std::vector<int>(record.installed, record.installed + COMPONENT_COUNT), c.flags) << c.text;
    }
}

TEST(PackageList, RegisterWritesAllEightFlagsWithoutLineEnd)
{
    TempDir dir;
    makeDirectories(dir / "setup");
    server_config_s record{};
    set_defaults(dir.path().c_str(), "m", &record);
    // COMPONENT_SSJSDB is index 4, so the fifth flag turns to 1. COMPONENT_SVRCORE below is index
    // 0, and its registration must keep the flag set by the first call.
    EXPECT_EQ(registerPackage(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_EQ(readFile(dir / "setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    EXPECT_EQ(registerPackage(&record, COMPONENT_SVRCORE), nullptr);
    EXPECT_EQ(readFile(dir / "setup/installed.pkg"), "1:0:0:0:1:0:0:0:");
    // The list is the sole entry left in the folder, so a helper file used while writing must be
    // gone by the time the call returns.
    EXPECT_EQ(entries(dir / "setup"), (std::vector<std::string>{"installed.pkg"}));
    // Valid indexes run from 0 to 7, so 8 is the first one past the end and has to be refused, not
    // written outside the array.
    EXPECT_EQ(message(registerPackage(&record, 8)), "Cannot register package");
}

TEST(PackageList, ARewriteKeepsTheFileMode)
{
    TempDir dir;
    makeDirectories(dir / "setup");
    // Mode 0600 is narrower than what a newly created file usually gets, so a rewrite that puts a
    // new file in place has to carry the mode over. The flag already set at index 1 must survive
    // as well.
    writeFile(dir / "setup/installed.pkg", "0:1:0:0:0:0:0:0:", 0600);
    server_config_s record{};
    set_defaults(dir.path().c_str(), "m", &record);
    EXPECT_EQ(registerPackage(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_EQ(readFile(dir / "setup/installed.pkg"), "0:1:0:0:1:0:0:0:");
    struct stat info;
    ASSERT_EQ(stat((dir / "setup/installed.pkg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PackageList, AFailedRegistrationLosesNothing)
{
    TempDir dir;
    server_config_s record{};
    set_defaults(dir.path().c_str(), "m", &record);
    // There is no setup folder yet, so the list has nowhere to go and the call fails.
    EXPECT_EQ(message(registerPackage(&record, COMPONENT_SSJSDB)), "Cannot register package");
    EXPECT_EQ(record.installed[COMPONENT_SSJSDB], 1) << "the flag in memory stays set";

    // A folder where the list belongs cannot be replaced; it stays as it was.
    makeDirectories(dir / "setup/installed.pkg");
    // The file inside serves as a witness: if the folder were removed or emptied to make room for
    // the list, "kept" would be lost.
    writeFile(dir / "setup/installed.pkg/kept", "k");
    EXPECT_EQ(message(registerPackage(&record, COMPONENT_SSJSDB)), "Cannot register package");
    EXPECT_EQ(readFile(dir / "setup/installed.pkg/kept"), "k");
    EXPECT_EQ(entries(dir / "setup"), (std::vector<std::string>{"installed.pkg"}));
}

TEST(PackageList, FlagsRegisteredByOthersSinceTheRecordWasFilledAreKept)
{
    TempDir dir;
    makeDirectories(dir / "setup");
    server_config_s record{};
    set_defaults(dir.path().c_str(), "m", &record);
    // The list is written after set_defaults, so the record in memory still holds eight zeros.
    // Writing those back plus the new flag would give 0:0:0:0:1:0:0:0: and erase flags 1 and 7.
    // The call therefore has to merge the file's flags with its own.
    writeFile(dir / "setup/installed.pkg", "0:1:0:0:0:0:0:1:");
    EXPECT_EQ(registerPackage(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_EQ(readFile(dir / "setup/installed.pkg"), "0:1:0:0:1:0:0:1:");
    // The merged flags must reach the record too, not just the file.
    EXPECT_EQ(std::vector<int>(record.installed, record.installed + COMPONENT_COUNT),
              (std::vector<int>{0, 1, 0, 0, 1, 0, 0, 1}));
}

// Eight installers, one per component, each fill their record before any of them registers.
TEST(PackageList, EightInstallersRegisteringAtOnceLoseNoFlag)
{
    // Lost updates depend on how the processes happen to interleave, so one round proves little.
    // Each round starts with an empty folder.
    for (int round = 0; round < 10; ++round) {
        TempDir dir;
        makeDirectories(dir / "setup");
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int index = 0; index < COMPONENT_COUNT; ++index) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The pipe is a starting gate on which nothing is ever written. A read on it
                // returns at end of file, which comes once every copy of the write end is closed.
                // Each child inherits a copy, and one that kept it open would wait on itself and
                // hold up the others.
                close(start[1]);
                server_config_s record{};
                set_defaults(dir.path().c_str(), "m", &record);
                char go;
                ssize_t ignored = read(start[0], &go, 1);  // returns once the parent closes its end
                (void)ignored;
                // _exit leaves without running the exit handlers or flushing the stdio buffers
                // inherited from the test process. The exit status carries the result to the
                // parent: 0 for a null error text, 1 otherwise.
                _exit(registerPackage(&record, index) == nullptr ? 0 : 1);
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // WEXITSTATUS has meaning only for a child that ended normally, so WIFEXITED is tested
            // first. A child killed by a signal counts as a failure.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(readFile(dir / "setup/installed.pkg"), "1:1:1:1:1:1:1:1:") << "round " << round;
        EXPECT_EQ(entries(dir / "setup"), (std::vector<std::string>{"installed.pkg"}));
    }
}

// Only a regular file is read or replaced: whatever else stands in the list's place is left as it
// is, read as no flags, and refused at once (a pipe is neither waited on nor a device written).
TEST(PackageList, OnlyARegularFileIsReadOrReplaced)
{
    enum Kind { LinkToDevice, Pipe, LinkToPipe, LinkToFile, DanglingLink };
    for (Kind kind : {LinkToDevice, Pipe, LinkToPipe, LinkToFile, DanglingLink}) {
        TempDir dir;
        makeDirectories(dir / "setup");
        std::string list = dir / "setup/installed.pkg";
        // The target holds eight ones, so following the link would show up as "11111111" where
        // "00000000" is expected.
        writeFile(dir / "elsewhere", "1:1:1:1:1:1:1:1:");
        mkfifo((dir / "pipe").c_str(), 0644);
        switch (kind) {
        case LinkToDevice: ASSERT_EQ(symlink("/dev/null", list.c_str()), 0); break;
        case Pipe: ASSERT_EQ(mkfifo(list.c_str(), 0644), 0); break;
        case LinkToPipe: ASSERT_EQ(symlink((dir / "pipe").c_str(), list.c_str()), 0); break;
        case LinkToFile: ASSERT_EQ(symlink((dir / "elsewhere").c_str(), list.c_str()), 0); break;
        case DanglingLink: ASSERT_EQ(symlink((dir / "nothing").c_str(), list.c_str()), 0); break;
        }
        struct stat before;
        // lstat describes the link itself, where stat would follow it and fail on the dangling
        // one.
        ASSERT_EQ(lstat(list.c_str(), &before), 0);
        std::string root = dir.path();
        // The flags read and the registration result come back joined in one string, so a single
        // comparison covers both. A plain open of a pipe for reading waits until a writer appears,
        // and there is none here.
        std::string outcome = runInChild([root] {
            server_config_s record{};
            set_defaults(root.c_str(), "m", &record);
            std::string flags;
            for (int flag : record.installed) {
                flags += std::to_string(flag);
            }
            return flags + " " + message(registerPackage(&record, COMPONENT_SSJSDB));
        });
        EXPECT_EQ(outcome, "00000000 Cannot register package") << kind;
        struct stat after;
        ASSERT_EQ(lstat(list.c_str(), &after), 0) << kind;
        // The same inode number and file type show that the entry was neither replaced by a
        // regular file nor removed and made anew.
        EXPECT_EQ(after.st_ino, before.st_ino) << kind;
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << kind;
        EXPECT_EQ(readFile(dir / "elsewhere"), "1:1:1:1:1:1:1:1:") << kind;
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(exists(dir / "nothing")) << kind;
        EXPECT_EQ(entries(dir / "setup"), (std::vector<std::string>{"installed.pkg"})) << kind;
    }
}

TEST(SanityCheck, EveryShellAndControlCharacterInTheServerIdIsRefused)
{
    const std::string refused = std::string("/ &;`'\"|*!?~<>^()[]{}$\\") + '\t' + '\n' + '\r' + '\x01' + '\x7f';
    for (char c : refused) {
        server_config_s record{};
        // The character sits before the first dot, so it ends up in the server id, as in "ab$cd".
        // Placed after the dot it would not be part of the id.
        std::string machine = std::string("ab") + c + "cd.example.com";
        set_defaults("/srv", machine.c_str(), &record);
        EXPECT_EQ(message(sanity_check(&record, 1, 1)),
                  std::string("You used a shell-specific character in your server id (the character was ") + c + ").")
            << static_cast<int>(c);
    }
    server_config_s record{};
    // With two refused characters in the id, the first one from the left is named: "$", not the
    // space.
    set_defaults("/srv", "a$b c.example.com", &record);
    EXPECT_EQ(message(sanity_check(&record, 1, 1)),
              "You used a shell-specific character in your server id (the character was $).");
    set_defaults("/srv", "ok-name_1.example.com", &record);
    EXPECT_EQ(sanity_check(&record, 1, 1), nullptr);
}

TEST(SanityCheck, IdOnlyLooksAtNothingElse)
{
    server_config_s record{};
    // Root, user, port and document root are all unacceptable to the full check. A nonzero third
    // argument, whether -1 or 7, limits the check to the id, which is fine here.
    set_defaults("relative", "acme", &record);
    record.serverUser = "no-such-user-here";
    record.portText = "bad";
    record.docRoot = "relative";
    EXPECT_EQ(sanity_check(&record, 1, -1), nullptr);
    EXPECT_EQ(sanity_check(&record, 0, 7), nullptr);
}

TEST(SanityCheck, TheFullCheckTakesUserPortDirectoryAndDocumentRootInTurn)
{
    TempDir dir;
    server_config_s record{};
    // From here on, each step repairs the value just refused and expects the complaint about the
    // next one, which pins the order of the checks. The user is still null after set_defaults and
    // appears as an empty name in the first text.
    set_defaults(dir.path().c_str(), "acme.example.com", &record);
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "The server can't find user , please create it.");
    record.serverUser = "no-such-user-here";
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "The server can't find user no-such-user-here, please create it.");
    record.serverUser = "nobody";
    // The second character is the letter O. The whole text has to be a number, so it is refused
    // instead of being read as 8. The "0" below is a number but out of range, and gets a different
    // text.
    record.portText = "8O";
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "8O is not a valid port.");
    record.portText = "0";
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "0 is not a valid port number.");
    record.bindAddress = "127.0.0.1";
    // The record keeps the raw pointer assigned to portText, so this string must live as long as
    // the checks that read it.
    std::string freePort = std::to_string(freeLoopbackPort());
    record.portText = freePort.c_str();
    EXPECT_EQ(sanity_check(&record, 1, 0), nullptr);
    // With 1 as second argument the check looks for the folder "https-acme", and with 0 for plain
    // "acme". That is why the same record still passes with 0 until the second folder is made.
    makeDirectories(dir / "https-acme");
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "Server root identifier already exists.");
    EXPECT_EQ(sanity_check(&record, 0, 0), nullptr);
    makeDirectories(dir / "acme");
    EXPECT_EQ(message(sanity_check(&record, 0, 0)), "Server root identifier already exists.");
    // The folder has to go again, or the check would stop at it before reaching the document root.
    rmdir((dir / "acme").c_str());
    record.docRoot = "docs";
    EXPECT_EQ(message(sanity_check(&record, 0, 0)), "Document root must be an absolute path.");
}

// The members are built in order of declaration, so dir must come before root, which is placed
// inside it. The expected calls are written as the argument count followed by each argument in
// brackets, so "2[-a][...]" is a call with two arguments.
class InstallDummy : public ::testing::Test {
protected:
    TempDir dir;
    SampleServerRoot root{dir / "root"};
    server_config_s record{};
    void SetUp() override { set_defaults(root.path().c_str(), "acme.example.com", &record); }
    std::vector<std::string> twoRuns() const
    {
        return {"2[-a][" + root.path() + "]", "2[-s][" + root.path() + "]"};
    }
};

TEST_F(InstallDummy, AnInstalledComponentDoesNothing)
{
    record.installed[COMPONENT_SSJSDB] = 1;
    record.selected[COMPONENT_SSJSDB] = 1;
    // An id that the sanity check would refuse shows that the installed flag is looked at first:
    // the call returns success without checking the id.
    record.serverId = "bad$id";
    EXPECT_EQ(installDummy(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_TRUE(root.calls().empty());
    EXPECT_FALSE(exists(root.path() + "/setup/installed.pkg"));
}

TEST_F(InstallDummy, ASelectedComponentIsRegisteredThenCreateIndexRunsTwice)
{
    record.selected[COMPONENT_SSJSDB] = 1;
    EXPECT_EQ(installDummy(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_EQ(readFile(root.path() + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    EXPECT_EQ(root.calls(), twoRuns());
}

TEST_F(InstallDummy, AComponentNotSelectedIsNotRegisteredButCreateIndexRuns)
{
    EXPECT_EQ(installDummy(&record, COMPONENT_SSJSDB), nullptr);
    EXPECT_FALSE(exists(root.path() + "/setup/installed.pkg"));
    EXPECT_EQ(root.calls(), twoRuns());
}

TEST_F(InstallDummy, AFailingCreateIndexStillSucceeds)
{
    root.failCreateIndex(1);
    EXPECT_EQ(installDummy(&record, COMPONENT_SSJSDB), nullptr);
    // Both runs are recorded, so a failure of the first does not prevent the second.
    EXPECT_EQ(root.calls().size(), 2u);
}

TEST_F(InstallDummy, ABadServerIdStopsBeforeAnythingIsWritten)
{
    set_defaults(root.path().c_str(), "ac;me.example.com", &record);
    record.selected[COMPONENT_SSJSDB] = 1;
    EXPECT_EQ(message(installDummy(&record, COMPONENT_SSJSDB)),
              "You used a shell-specific character in your server id (the character was ;).");
    EXPECT_TRUE(root.calls().empty());
    EXPECT_FALSE(exists(root.path() + "/setup/installed.pkg"));
}

TEST_F(InstallDummy, ARegistrationFailureStopsBeforeCreateIndex)
{
    // Without the setup folder the list cannot be written, which makes the registration fail while
    // the id is still valid.
    rmdir((root.path() + "/setup").c_str());
    record.selected[COMPONENT_SSJSDB] = 1;
    EXPECT_EQ(message(installDummy(&record, COMPONENT_SSJSDB)), "Cannot register package");
    EXPECT_TRUE(root.calls().empty());
}

}  // namespace
