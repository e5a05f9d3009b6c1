// trybind, tryuser, httpconf_checkuser, httpconf_checkport, httpconf_numbers, httpconf_exists.
#include "httpconf.h"

#include "OwnershipProbe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

int trybind(const char* address, int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Without SO_REUSEADDR, a port whose old connections still linger after a server stopped would
    // look taken.
    int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        close(fd);
        return -1;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = address != nullptr ? inet_addr(address) : htonl(INADDR_ANY);
    where.sin_port = htons(static_cast<uint16_t>(port));
    int result = bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    // listen and close may change errno, and httpconf_checkport picks its message from bind's
    // error, so it is kept here and restored after close.
    int bindError = errno;
    if (result == 0) {
        listen(fd, 5);
    }
    close(fd);
    errno = bindError;
    return result;
}

int tryuser(const char* user)
{
    if (user == nullptr) {
        return -1;
    }
    setpwent();
    passwd* entry = getpwnam(user);
    if (entry == nullptr) {
        return -1;
    }
    // The entry lies in storage that later password lookups may overwrite, so both ids are copied
    // out before the probe runs.
    uid_t uid = entry->pw_uid;
    gid_t gid = entry->pw_gid;
    // Only root can give files away, so for other users the existence of the account is the whole
    // test.
    if (geteuid() != 0) {
        return 0;
    }
    return installer::probeOwnerChange("trychown", uid, gid) == installer::ProbeResult::Refused ? -2 : 0;
}

const char* httpconf_checkuser(const char* user)
{
    switch (tryuser(user)) {
    case -1:
        return formatError("The server can't find user %s, please create it.", user ? user : "");
    case -2:
        return "The system will not allow you to use that user. Please select or create another.";
    default:
        return nullptr;
    }
}

namespace {

// The number when the text is exactly its own "%d" form (no sign of +, no blanks, no leading
// zeros, no overflow).
bool readCanonicalInt(const char* text, int* value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    // Text left after the digits fails here, as in "80x". Where long is wider than int, 2147483648
    // parses but is stopped by the INT_MAX test.
    if (errno == ERANGE || *end != '\0' || number > INT_MAX || number < INT_MIN) {
        return false;
    }
    // Printing the number back catches what strtol tolerates: "080", "+80" and " 80" all parse to
    // 80 but differ from "80". A text such as "-5" passes and is left to the caller's range check.
    if (std::to_string(number) != text) {
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

}  // namespace

const char* httpconf_checkport(const char* address, const char* port)
{
    int number = 0;
    if (!readCanonicalInt(port, &number)) {
        return formatError("%s is not a valid port.", port ? port : "");
    }
    if (number < 1 || number > 65535) {
        return formatError("%d is not a valid port number.", number);
    }
    if (trybind(address, number) == 0) {
        return nullptr;
    }
    // These tests read the errno that trybind left, so no other call may come between them and
    // trybind.
    if (errno == EADDRINUSE) {
        return formatError("Port %d is already in use", number);
    }
    if (errno == EACCES) {
        return "Ports below 1024 require super user access.  You must run the installation as root to "
               "install on that port.";
    }
    return formatError("Port %d is not available.", number);
}

int httpconf_numbers(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return 0;
        }
    }
    return 1;
}

int httpconf_exists(const char* path)
{
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as missing.
    return (path != nullptr && stat(path, &info) == 0) ? 1 : 0;
}
