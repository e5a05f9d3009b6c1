// The message convention and the user and port checks.
#include "TestSupport.h"
#include "httpconf.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace installtest;

namespace {

std::string message(const char* text)
{
    return text ? text : "(null)";
}

TEST(ConfigMessages, FormatErrorReusesOneBufferOfAnyLength)
{
    const char* first = formatError("%s %d", "value", 7);
    // Each result is compared before the next call, because the next call reuses the buffer and
    // the earlier pointer may then show other text or none.
    EXPECT_STREQ(first, "value 7");
    std::string big(10000, 'b');
    const char* second = formatError("%s", big.c_str());
    EXPECT_EQ(std::string(second), big);
    // The inner call's result is an argument of the outer one, so the new text has to be complete
    // before the old content of the shared buffer is given up.
    const char* third = formatError("%s.", formatError("nested"));
    EXPECT_STREQ(third, "nested.");
}

TEST(PortCheck, RefusesTextsThatAreNotPlainPortNumbers)
{
    // Two texts are told apart. "not a valid port." answers what is not a plainly written number,
    // including a leading zero, a sign '+', blanks and a value too long to hold. "not a valid port
    // number." answers a readable number outside 1 to 65535, such as 0, -1 or 65536.
    const std::pair<const char*, const char*> cases[] = {
        {"080", "080 is not a valid port."},
        {"8O", "8O is not a valid port."},
        {"", " is not a valid port."},
        {"+80", "+80 is not a valid port."},
        {" 80", " 80 is not a valid port."},
        {"80 ", "80  is not a valid port."},
        {"99999999999999999999", "99999999999999999999 is not a valid port."},
        {"0", "0 is not a valid port number."},
        {"70000", "70000 is not a valid port number."},
        {"65536", "65536 is not a valid port number."},
        {"-1", "-1 is not a valid port number."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message(httpconf_checkport(nullptr, c.first)), c.second) << c.first;
    }
    // Null is reported like the empty text.
    EXPECT_EQ(message(httpconf_checkport(nullptr, nullptr)), " is not a valid port.");
}

TEST(PortCheck, AFreePortPassesAndABoundOneIsInUse)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = inet_addr("127.0.0.1");
    // Port 0 lets the kernel choose a free port, which getsockname reads back below, so the test
    // depends on no fixed number.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    socklen_t size = sizeof where;
    getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    std::string port = std::to_string(ntohs(where.sin_port));
    EXPECT_EQ(message(httpconf_checkport("127.0.0.1", port.c_str())), "Port " + port + " is already in use");
    EXPECT_EQ(trybind("127.0.0.1", ntohs(where.sin_port)), -1);
    close(fd);
    // No connection was ever accepted on the socket, so nothing keeps the port busy once it is
    // closed.
    EXPECT_EQ(httpconf_checkport("127.0.0.1", port.c_str()), nullptr);
    EXPECT_EQ(message(httpconf_checkport("192.0.2.250", port.c_str())), "Port " + port + " is not available.");
}

int unprivilegedPortStart()
{
    std::ifstream in("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    // This value stands when the file cannot be opened, since reading from a failed stream leaves
    // the variable as it is.
    int start = 1024;
    in >> start;
    return start;
}

TEST(PortCheck, WithoutPrivilegesALowPortNeedsTheSuperUser)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to drop privileges";
    }
    // Ports from the start value upwards are open to everyone. With a start of 80 or less the
    // check would find no missing privilege to report.
    if (unprivilegedPortStart() <= 80) {
        GTEST_SKIP() << "port 80 is open to every user on this machine";
    }
    std::string result = runWithoutPrivileges([] { return message(httpconf_checkport(nullptr, "80")); });
    EXPECT_EQ(result,
              "Ports below 1024 require super user access.  You must run the installation as root to install on "
              "that port.");
}

TEST(UserCheck, UnknownAndNullUsers)
{
    EXPECT_EQ(tryuser("no-such-user-here"), -1);
    EXPECT_EQ(message(httpconf_checkuser("no-such-user-here")),
              "The server can't find user no-such-user-here, please create it.");
    EXPECT_EQ(message(httpconf_checkuser(nullptr)), "The server can't find user , please create it.");
}

TEST(UserCheck, AsRootAnOrdinaryUserIsUsable)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root";
    }
    TempDir dir;
    // The probe file is made in this empty folder, so one left behind would show up in the listing
    // below.
    setenv("TMPDIR", dir.path().c_str(), 1);
    EXPECT_EQ(tryuser("nobody"), 0);
    EXPECT_EQ(httpconf_checkuser("nobody"), nullptr);
    unsetenv("TMPDIR");
    EXPECT_TRUE(entries(dir.path()).empty()) << "the probe file is removed again";
}

TEST(UserCheck, WithoutPrivilegesAnyExistingUserIsUsable)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to drop privileges";
    }
    std::string result = runWithoutPrivileges(
        [] { return std::to_string(tryuser("root")) + " " + std::to_string(tryuser("no-such-user-here")); });
    // Without privileges an existing user passes even when the process is not that user, while an
    // unknown name still fails.
    EXPECT_EQ(result, "0 -1");
}

TEST(Numbers, DigitsOnly)
{
    // The empty text holds nothing but digits and so passes, while null does not.
    EXPECT_EQ(httpconf_numbers(""), 1);
    EXPECT_EQ(httpconf_numbers("0123"), 1);
    EXPECT_EQ(httpconf_numbers("12a"), 0);
    EXPECT_EQ(httpconf_numbers("-1"), 0);
    EXPECT_EQ(httpconf_numbers(nullptr), 0);
}

}  // namespace
