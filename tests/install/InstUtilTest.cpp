// The system queries of InstUtil.
#include "InstUtil.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <cstring>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

std::string text(const VTString& s)
{
    // A null text reads as empty, so comparisons that must tell the two apart use length()
    // instead.
    return s.text() ? s.text() : "";
}

TEST(InstUtil, DirName)
{
    // One trailing slash does not count as a level, so "/a/b/" and "/a/b" both give "/a". A name
    // without a slash gives ".", as do "." and "..", and the root is its own parent.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/", "/a"}, {"/a/b", "/a"}, {"/a", "/"}, {"a", "."}, {"/", "/"}, {"", "."},
        {".", "."},      {"..", "."},    {"a/b", "a"}, {"a/b/c/", "a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(InstUtil::dirName(c.first)), c.second) << c.first;
    }
    EXPECT_EQ(text(InstUtil::dirName(nullptr)), ".");
}

TEST(InstUtil, DoUUEncodeIsBase64)
{
    // Three bytes become four characters, and '=' fills up the last group: one byte leaves two of
    // them, two bytes leave one. 0xff 0xfe splits into the six-bit values 63, 63 and 56, which
    // give "//4=", and would come out wrong if the bytes were taken as signed.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
    };
    for (const auto& c : cases) {
        char out[32];
        int count = InstUtil::doUUEncode(reinterpret_cast<const unsigned char*>(c.first.data()), out,
                                         static_cast<int>(c.first.size()));
        EXPECT_STREQ(out, c.second);
        // The count leaves out the closing zero, which the comparison above relies on.
        EXPECT_EQ(count, static_cast<int>(std::strlen(c.second)));
    }
}

TEST(InstUtil, CreateDirectoryMakesEveryLevelOrSaysWhy)
{
    TempDir dir;
    EXPECT_EQ(InstUtil::createDirectory((dir / "a/b/c").c_str(), 0755), 0);
    EXPECT_TRUE(InstUtil::dirExists((dir / "a/b/c").c_str()));
    // A folder that is already there counts as success.
    EXPECT_EQ(InstUtil::createDirectory((dir / "a/b/c").c_str(), 0755), 0);
    writeFile(dir / "file", "");
    // A regular file gives -2 both as a parent on the way, as here, and as the last level, as in
    // the next check.
    EXPECT_EQ(InstUtil::createDirectory((dir / "file/sub").c_str(), 0755), -2);
    EXPECT_EQ(InstUtil::createDirectory((dir / "file").c_str(), 0755), -2);
}

TEST(InstUtil, FileAndDirectoryTests)
{
    TempDir dir;
    EXPECT_TRUE(InstUtil::dirEmpty(dir.path().c_str()));
    // A folder that is missing is not reported as empty, so callers cannot take false to mean that
    // it has content.
    EXPECT_FALSE(InstUtil::dirEmpty((dir / "missing").c_str()));
    writeFile(dir / "f", "x");
    EXPECT_FALSE(InstUtil::dirEmpty(dir.path().c_str()));
    EXPECT_TRUE(InstUtil::fileExists((dir / "f").c_str()));
    EXPECT_FALSE(InstUtil::dirExists((dir / "f").c_str()));
    EXPECT_TRUE(InstUtil::dirWritable(dir.path().c_str()));
    EXPECT_FALSE(InstUtil::fileExists((dir / "missing").c_str()));

    EXPECT_FALSE(InstUtil::isServerRoot(dir.path().c_str()));
    // The marker file alone makes the folder a server root. The legacy test below also asks for
    // "setup", and it has to be a folder, so the plain file of that name is tried first and then
    // removed.
    writeFile(dir / ".paxtorel", "");
    EXPECT_TRUE(InstUtil::isServerRoot(dir.path().c_str()));
    EXPECT_FALSE(InstUtil::isLegacyServerRoot(dir.path().c_str()));
    writeFile(dir / "setup", "not a folder");
    EXPECT_FALSE(InstUtil::isLegacyServerRoot(dir.path().c_str()));
    unlink((dir / "setup").c_str());
    makeDirectories(dir / "setup");
    EXPECT_TRUE(InstUtil::isLegacyServerRoot(dir.path().c_str()));
}

TEST(InstUtil, CopyFileTakesTheTargetFirst)
{
    TempDir dir;
    std::string content(3000, 'q');
    writeFile(dir / "source", content);
    EXPECT_EQ(InstUtil::copyFile((dir / "target").c_str(), (dir / "source").c_str()), 0);
    EXPECT_EQ(readFile(dir / "target"), content);
    // A failure returns the errno value itself. A missing source and a missing target folder both
    // give ENOENT, so the code does not say which path was at fault.
    EXPECT_EQ(InstUtil::copyFile((dir / "target").c_str(), (dir / "missing").c_str()), ENOENT);
    EXPECT_EQ(InstUtil::copyFile((dir / "missing/target").c_str(), (dir / "source").c_str()), ENOENT);
    // A copy onto the source itself loses nothing.
    EXPECT_EQ(InstUtil::copyFile((dir / "source").c_str(), (dir / "source").c_str()), 0);
    EXPECT_EQ(readFile(dir / "source"), content);
    // The old text has 24 characters and the new one 3, so anything beyond "new" in the target
    // would be left over from the old content.
    writeFile(dir / "target", "longer than the new text");
    writeFile(dir / "source", "new");
    EXPECT_EQ(InstUtil::copyFile((dir / "target").c_str(), (dir / "source").c_str()), 0);
    EXPECT_EQ(readFile(dir / "target"), "new");
}

TEST(InstUtil, ConfigurationValuesOfTheServerRoot)
{
    TempDir dir;
    // No configuration file exists yet, and the answer is an empty string.
    EXPECT_EQ(InstUtil::getDefaultHostName(dir.path().c_str()).length(), 0);
    makeDirectories(dir / "admin-serv/config");
    makeDirectories(dir / "shared/config");
    writeFile(dir / "admin-serv/config/vt-admin.conf", "ServerName host.example.com\n");
    writeFile(dir / "shared/config/pxusers.conf", "PaxtorelUser nobody\nPaxtorelGroup nogroup\n");
    // The value runs to the end of its line, blank included, so "the secret" must come back whole
    // and not as "the".
    writeFile(dir / "admin-serv/config/adm.conf", "siepid: the secret\nother=x\n");
    EXPECT_EQ(text(InstUtil::getDefaultHostName(dir.path().c_str())), "host.example.com");
    EXPECT_EQ(text(InstUtil::getDefaultUser(dir.path().c_str())), "nobody");
    EXPECT_EQ(text(InstUtil::getDefaultGroup(dir.path().c_str())), "nogroup");
    EXPECT_EQ(text(InstUtil::getAdmPwd(dir.path().c_str())), "the secret");
}

TEST(InstUtil, GuessDomainReadsTheResolverFileThenTheSystemName)
{
    TempDir dir;
    std::string resolv = dir / "resolv.conf";
    // The key matches in either case, the leading dot is dropped, the value ends at the first
    // blank, and the first domain line wins over the later one.
    writeFile(resolv, "nameserver 127.0.0.1\nDOMAIN   .example.com  trailing\ndomain later.org\n");
    EXPECT_EQ(text(InstUtil::guessDomainFrom(resolv.c_str(), "system.net")), "example.com");
    // Neither line is a domain line: "domainx" only starts with the word. The system name is used
    // instead, and it loses its leading dot too.
    writeFile(resolv, "search a.b\ndomainx y\n");
    EXPECT_EQ(text(InstUtil::guessDomainFrom(resolv.c_str(), ".system.net")), "system.net");
    // "(none)" is what Linux reports when no domain name is set, so it counts as no answer.
    EXPECT_EQ(text(InstUtil::guessDomainFrom((dir / "missing").c_str(), "(none)")), "");
    EXPECT_EQ(text(InstUtil::guessDomainFrom(nullptr, nullptr)), "");
}

TEST(InstUtil, GuessHostnameNeverAppendsNone)
{
    std::string name = text(InstUtil::guessHostname());
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find("(none)"), std::string::npos);
    EXPECT_FALSE(text(InstUtil::getSysVersion()).empty());
    EXPECT_EQ(text(InstUtil::getHostIpAddress("127.0.0.1")), "127.0.0.1");
    // The ending .invalid is reserved and never resolves, so the lookup has to fail on each
    // machine.
    EXPECT_EQ(InstUtil::getHostIpAddress("no-such-host.invalid").length(), 0);
}

TEST(InstUtil, PortAvailableAndGuessPort)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    socklen_t size = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    int port = ntohs(where.sin_port);
    // 0 means that the port is taken; the listener is still open at this point.
    EXPECT_EQ(InstUtil::portAvailable(port), 0);
    close(fd);
    int guessed = InstUtil::guessPort();
    EXPECT_GE(guessed, 1024);
    EXPECT_LE(guessed, 65534);
}

TEST(InstUtil, ExecProgramRunsInTheFolderAndLeavesOursAlone)
{
    TempDir dir;
    std::string before = text(InstUtil::getCurrentDir());
    // The redirection and the second command need a shell. The result is a wait status and not the
    // exit code, so it is unpacked with WEXITSTATUS.
    int status = InstUtil::execProgram("pwd > here.txt; exit 3", dir.path().c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readFile(dir / "here.txt"), dir.path() + "\n");
    // The folder change must happen in the child only, or relative paths in this process would
    // point elsewhere afterwards.
    EXPECT_EQ(text(InstUtil::getCurrentDir()), before);
    // If the folder cannot be entered, the command must not run at all. It would otherwise run in
    // this process's folder, which is why the file is looked for there.
    status = InstUtil::execProgram("touch ran", (dir / "missing").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 127);
    EXPECT_FALSE(exists(before + "/ran"));
}

TEST(InstUtil, UnknownUsersAndGroups)
{
    EXPECT_EQ(InstUtil::availUser("no-such-user-here"), -1);
    // The number does not fit a signed 32-bit integer and names no account, so it is refused like
    // an unknown name.
    EXPECT_EQ(InstUtil::availUser("4000000000"), -1);
    EXPECT_EQ(InstUtil::availUser(""), -1);
    // The codes tell the causes apart: -1 for an unknown user, -2 for an unknown group and -3 for
    // two that exist but where the user does not belong to the group.
    EXPECT_EQ(InstUtil::availGroup("no-such-user-here", "nogroup"), -1);
    EXPECT_EQ(InstUtil::availGroup("nobody", "no-such-group-here"), -2);
    EXPECT_EQ(InstUtil::availGroup("root", "nogroup"), -3);
    EXPECT_EQ(text(InstUtil::getSelfUserID()).empty(), false);
}

TEST(InstUtil, AsRootTheProbeUsesAFreshFileAndFollowsNoPlantedLink)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root";
    }
    TempDir dir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    writeFile(dir / "victim", "root's file");
    // The name the probe would have had with a fixed pattern.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / ("trychown." + std::to_string(getpid()))).c_str()), 0);
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / ("trychown_grp." + std::to_string(getpid()))).c_str()), 0);
    EXPECT_EQ(InstUtil::availUser("nobody"), 0);
    // Ids written as digits are accepted like names, for users here and for groups below.
    EXPECT_EQ(InstUtil::availUser(std::to_string(nobodyUid()).c_str()), 0);
    EXPECT_EQ(InstUtil::availGroup("nobody", "nogroup"), 0);
    EXPECT_EQ(InstUtil::availGroup("nobody", std::to_string(nobodyGid()).c_str()), 0);
    // The variable belongs to the whole test process, so it is cleared before later tests run.
    unsetenv("TMPDIR");
    struct stat info;
    ASSERT_EQ(stat((dir / "victim").c_str(), &info), 0);
    // A change of owner through either link would have given the victim to nobody.
    EXPECT_EQ(info.st_uid, 0u);
    // The three entries are the victim and the two links.
    EXPECT_EQ(entries(dir.path()).size(), 3u) << "the probe file is removed again";
}

TEST(InstUtil, WithoutPrivilegesOnlyTheEffectiveUserIsUsable)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to drop privileges";
    }
    // The answers come back as one string, since the checks run with the privileges dropped and
    // the comparison is made here.
    std::string results = runWithoutPrivileges([] {
        return std::to_string(InstUtil::availUser("nobody")) + " " + std::to_string(InstUtil::availUser("root")) +
               " " + std::to_string(InstUtil::availGroup("nobody", "nogroup")) + " " +
               std::to_string(InstUtil::availGroup("root", "root")) + " " + text(InstUtil::getSelfUserID());
    });
    // In order: nobody is the effective user and passes, root exists but cannot be used (-2),
    // nobody with its group passes, root with its group cannot be used (-4), and the process
    // reports itself as nobody.
    EXPECT_EQ(results, "0 -2 0 -4 nobody");
}

}  // namespace
