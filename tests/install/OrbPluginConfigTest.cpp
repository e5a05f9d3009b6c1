// The ORB plug-in interface: its start file and the naming-service folders.
#include "ComponentRootFixture.h"
#include "JavaConfig.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Runs installTOLM() on a temporary component root and checks the returned message, the start-tolm
// file, the package list, the index runs and the naming folders. The record steers it through the
// selection flag, the ORB directory, the server user and the server id. A message of "(null)"
// means there was nothing to report. Owner and mode changes need root, so those checks are left
// out or skipped for other users.
TEST(InstallTOLM, NothingWhenNotSelected)
{
    ComponentRoot root;
    root.record.orbDir = "/opt/orb";
    EXPECT_EQ(message(installTOLM(&root.record)), "(null)");
    EXPECT_FALSE(exists(root / "https-admserv/start-tolm"));
    EXPECT_EQ(root.createIndexRuns(), 0u);
    EXPECT_EQ(root.packageList(), "");
}

TEST(InstallTOLM, WritesTheStartFileSettlesTheNamingFoldersAndRegisters)
{
    // The argument holds a printf conversion, so text built from it has to be treated as data and
    // not as a format.
    ComponentRoot root("srv%s");
    root.record.selected[COMPONENT_TOLM] = 1;
    root.record.orbDir = "/opt/orb";
    makeDirectories(root / "tolm/NameService");
    // chmod() sets the wide mode whatever the umask is, so that 0755 below can only come from the
    // install step.
    ASSERT_EQ(chmod((root / "tolm").c_str(), 0777), 0);
    ASSERT_EQ(chmod((root / "tolm/NameService").c_str(), 0777), 0);

    EXPECT_EQ(message(installTOLM(&root.record)), "(null)");
    EXPECT_EQ(readFile(root / "https-admserv/start-tolm"), golden("start-tolm", root.root()));
    EXPECT_EQ(root.packageList(), "0:0:0:0:0:0:0:1:");
    EXPECT_EQ(root.createIndexRuns(), 2u);
    if (!runningAsRoot()) {
        EXPECT_FALSE(exists(root / "tolm/NameService/www")) << "only root settles the folders";
        return;
    }
    EXPECT_EQ(modeOf(root / "tolm"), 0755u);
    EXPECT_EQ(modeOf(root / "tolm/NameService"), 0755u);
    std::string own = root / "tolm/NameService/www";
    struct stat info;
    // lstat() looks at the entry itself, so a link to a directory would not pass as one.
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask 07777 also covers the set-id and sticky bits, which must be clear.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(info.st_uid, nobodyUid());
    EXPECT_EQ(info.st_gid, nobodyGid());
}

TEST(InstallTOLM, TheOrbDirectoryIsQuotedForTheShellOnlyWhenItMustBe)
{
    ComponentRoot root;
    root.record.selected[COMPONENT_TOLM] = 1;
    // Unquoted, the blank would split the assignment and the semicolon would start a second
    // command.
    root.record.orbDir = "/opt/my orb;touch ran";
    EXPECT_EQ(message(installTOLM(&root.record)), "(null)");
    std::string start = root / "https-admserv/start-tolm";
    // The quotes enclose only the directory; ${LD_LIBRARY_PATH} stays outside them because single
    // quotes would stop its expansion.
    EXPECT_EQ(readFile(start), "LD_LIBRARY_PATH='/opt/my orb;touch ran'/lib:${LD_LIBRARY_PATH}; export LD_LIBRARY_PATH\n");
    // A real shell sources the file with /x as the earlier value. The "sh" argument fills $0,
    // which makes the file's path $1.
    ProgramResult run = runCapturing({"/bin/sh", "-c", "LD_LIBRARY_PATH=/x; . \"$1\" && printf %s \"$LD_LIBRARY_PATH\"",
                                      "sh", start},
                                     root.root());
    EXPECT_EQ(run.standardOutput, "/opt/my orb;touch ran/lib:/x");
    // A file named ran would be the trace of the text after the semicolon having been run as a
    // command.
    EXPECT_FALSE(exists(root / "ran"));
}

// Links planted where the naming folders lie are neither followed nor given away.
TEST(InstallTOLM, LinksAmongTheNamingFoldersAreNotFollowed)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "only root settles the folders";
    }
    ComponentRoot root;
    root.record.selected[COMPONENT_TOLM] = 1;
    root.record.orbDir = "/opt/orb";
    std::string target = root / "target";
    makeDirectories(target);
    // Mode 0700 and owner root differ from what the www folder would be given, so a followed link
    // would show in either value.
    ASSERT_EQ(chmod(target.c_str(), 0700), 0);
    makeDirectories(root / "tolm/NameService");
    ASSERT_EQ(symlink(target.c_str(), (root / "tolm/NameService/www").c_str()), 0);
    EXPECT_EQ(message(installTOLM(&root.record)), "(null)");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, 0u);
}

TEST(InstallTOLM, FailureTexts)
{
    ComponentRoot root;
    root.record.selected[COMPONENT_TOLM] = 1;
    EXPECT_EQ(message(installTOLM(&root.record)), "ORB directory not specified.");
    // An empty directory is refused with the same text as an unset one.
    root.record.orbDir = "";
    EXPECT_EQ(message(installTOLM(&root.record)), "ORB directory not specified.");

    // From here each step repairs the previous fault, so that the next one is what gets reported.
    root.record.orbDir = "/opt/orb";
    root.record.serverUser = "no-such-user-here";
    EXPECT_EQ(message(installTOLM(&root.record)), "The server can't find user no-such-user-here, please create it.");
    // A null user is printed as empty text, which leaves the blank before the comma.
    root.record.serverUser = nullptr;
    EXPECT_EQ(message(installTOLM(&root.record)), "The server can't find user , please create it.");

    root.record.serverUser = server_config_hold(&root.record, serverUserName().c_str());
    root.record.serverId = "a|b";
    EXPECT_EQ(message(installTOLM(&root.record)),
              "You used a shell-specific character in your server id (the character was |).");

    root.record.serverId = "www";
    // A directory in the file's place makes the write fail even for root, so this case needs no
    // privilege check.
    makeDirectories(root / "https-admserv/start-tolm");
    EXPECT_EQ(message(installTOLM(&root.record)),
              "Could not write " + (root / "https-admserv/start-tolm") + " (Is a directory).");
    // None of the failures above registered the component or ran the index step.
    EXPECT_EQ(root.packageList(), "");
    EXPECT_EQ(root.createIndexRuns(), 0u);
}

}  // namespace
