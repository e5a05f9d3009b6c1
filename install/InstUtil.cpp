/*
 * Answers the installer's questions about the machine and a server root, and does its basic file,
 * directory and process work. The configuration getters share one key lookup, while the host name,
 * domain and address guesses build on each other: the address of an unnamed host comes from the
 * guessed host name, which may need the guessed domain. The user and group checks resolve names or
 * numeric ids through common helpers and then test ownership, by a probe when running as root and
 * by comparing user ids otherwise. No state is kept between calls, but several of them use library
 * lookups with shared static storage, so they are not meant for concurrent threads.
 */
#include "InstUtil.h"

#include "AsciiText.h"
#include "NVPair.h"
#include "OwnershipProbe.h"
#include "TextFormat.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using installer::formatText;

namespace {

VTString valueFromFile(const char* root, const char* file, const char* key, int format)
{
    if (root == nullptr) {
        return VTString();
    }
    std::string path = formatText("%s/%s", root, file);
    NVPair pairs;
    // The format selects the delimiter, so it has to be set before the file is read.
    pairs.setFormat(format);
    pairs.read(path.c_str());
    if (pairs.isEmpty()) {
        return VTString();
    }
    return VTString(pairs.get(key));
}

// Accepts digits only, from the first character to the last. The check of the first one matters
// because strtoul itself would skip spaces and take a sign, turning "-1" into a huge number; "12x"
// fails at the end test.
bool readDecimalId(const char* text, unsigned long* id)
{
    if (text == nullptr || !installer::isAsciiDigit(*text)) {
        return false;
    }
    // strtoul reports overflow only through errno and never clears it, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    *id = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// Copies the entry's fields but not the strings they point to. Those stay in the library's static
// storage and the next lookup may overwrite them, so callers should use only the numeric ids, as
// availUser and availGroup do.
bool lookUpUser(const char* user, passwd* found)
{
    if (user == nullptr || *user == '\0') {
        return false;
    }
    const passwd* entry = nullptr;
    unsigned long id = 0;
    if (installer::isAsciiLetter(user[0])) {
        setpwent();
        entry = getpwnam(user);
    } else if (readDecimalId(user, &id)) {
        entry = getpwuid(static_cast<uid_t>(id));
    }
    if (entry == nullptr) {
        return false;
    }
    *found = *entry;
    return true;
}

// Sets the gid and appends the members only when the group is found. The names are copied into
// strings because the library may reuse the group entry on its next lookup.
bool lookUpGroup(const char* group, gid_t* gid, std::vector<std::string>* members)
{
    if (group == nullptr || *group == '\0') {
        return false;
    }
    const struct group* entry = nullptr;
    unsigned long id = 0;
    if (installer::isAsciiLetter(group[0])) {
        entry = getgrnam(group);
    } else if (readDecimalId(group, &id)) {
        entry = getgrgid(static_cast<gid_t>(id));
    }
    if (entry == nullptr) {
        return false;
    }
    *gid = entry->gr_gid;
    for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member) {
        members->push_back(*member);
    }
    return true;
}

// A member that starts with a letter is compared with the user's text, any other as a number: with
// uid 1001, the member "1001" matches.
bool isMember(const char* user, uid_t uid, const std::vector<std::string>& members)
{
    for (const std::string& member : members) {
        if (!member.empty() && installer::isAsciiLetter(member[0])) {
            if (member == user) {
                return true;
            }
        } else {
            unsigned long id = 0;
            if (readDecimalId(member.c_str(), &id) && id == uid) {
                return true;
            }
        }
    }
    return false;
}

// Gives the first run of characters without white space, so "  example.com  x" becomes
// "example.com"; blank text gives an empty string.
std::string firstWord(const std::string& text)
{
    std::string::size_type start = 0;
    while (start < text.size() && installer::isAsciiSpace(text[start])) {
        ++start;
    }
    std::string::size_type end = start;
    while (end < text.size() && !installer::isAsciiSpace(text[end])) {
        ++end;
    }
    return text.substr(start, end - start);
}

}  // namespace

VTString InstUtil::getDefaultHostName(const char* root)
{
    return valueFromFile(root, "admin-serv/config/vt-admin.conf", "ServerName", ADM_PI_FORMAT_BLANK);
}

VTString InstUtil::getHostIpAddress(const char* name)
{
    // Only a null name asks for this machine's own name; an empty one ends in an empty result
    // below.
    VTString host = name != nullptr ? VTString(name) : guessHostname();
    if (host.length() == 0) {
        return VTString();
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.text(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return VTString();
    }
    char text[INET_ADDRSTRLEN] = "";
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    // The address points into this list, so it is turned into text before the list is freed.
    freeaddrinfo(found);
    return ok ? VTString(text) : VTString();
}

VTString InstUtil::getDefaultUser(const char* root)
{
    return valueFromFile(root, "shared/config/pxusers.conf", "PaxtorelUser", ADM_PI_FORMAT_BLANK);
}

VTString InstUtil::getDefaultGroup(const char* root)
{
    return valueFromFile(root, "shared/config/pxusers.conf", "PaxtorelGroup", ADM_PI_FORMAT_BLANK);
}

VTString InstUtil::getAdmPwd(const char* root)
{
    return valueFromFile(root, "admin-serv/config/adm.conf", "siepid", ADM_PI_FORMAT_COLON);
}

VTString InstUtil::getSysVersion()
{
    utsname system{};
    if (uname(&system) != 0) {
        return VTString();
    }
    // For example, "Linux" and "6.1.0" give "Linux6.1.0".
    return VTString(formatText("%s%s", system.sysname, system.release).c_str());
}

VTString InstUtil::guessDomainFrom(const char* resolvConfPath, const char* systemDomain)
{
    std::string domain;
    bool found = false;
    if (FILE* file = resolvConfPath ? std::fopen(resolvConfPath, "re") : nullptr) {
        char* buffer = nullptr;
        size_t capacity = 0;
        ssize_t length;
        // getline enlarges one buffer as needed and reuses it for every line, so it is freed once,
        // after the loop.
        while (!found && (length = getline(&buffer, &capacity, file)) >= 0) {
            std::string line(buffer, static_cast<size_t>(length));
            // The seven characters are the word and one space, in upper or lower case. A "search"
            // line is not considered.
            if (line.size() >= 7 && installer::equalsIgnoringCase(line.substr(0, 7), "domain ")) {
                domain = firstWord(line.substr(7));
                // Set even when no word follows: a blank domain line ends the search and also
                // keeps the system's domain from being used.
                found = true;
            }
        }
        std::free(buffer);
        std::fclose(file);
    }
    if (!found && systemDomain != nullptr) {
        domain = systemDomain;
    }
    if (domain == "(none)") {
        domain.clear();
    }
    // Removes one leading dot, so ".example.com" becomes "example.com" and guessHostname does not
    // join the parts with two dots.
    if (!domain.empty() && domain[0] == '.') {
        domain.erase(0, 1);
    }
    return VTString(domain.c_str());
}

VTString InstUtil::guessDomain()
{
    char system[257] = "";
    // Passing one byte less than the buffer holds leaves its last zero in place, so a name that is
    // cut off is still terminated.
    if (getdomainname(system, sizeof system - 1) != 0) {
        system[0] = '\0';
    }
    return guessDomainFrom("/etc/resolv.conf", system);
}

VTString InstUtil::guessHostname()
{
    char host[257] = "";
    if (gethostname(host, sizeof host - 1) != 0) {
        return VTString();
    }
    // A dot means the name is already qualified. Otherwise "web1" and the domain "example.com"
    // give "web1.example.com", and without a domain the short name is returned.
    if (std::strchr(host, '.') != nullptr) {
        return VTString(host);
    }
    VTString domain = guessDomain();
    if (domain.length() == 0) {
        return VTString(host);
    }
    return VTString(formatText("%s.%s", host, domain.text()).c_str());
}

// Any failure counts as not available, including a refused permission for a low port. The socket
// is closed at once and reserves nothing, so the answer holds only for the moment of the call.
int InstUtil::portAvailable(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_ANY);
    where.sin_port = htons(static_cast<uint16_t>(port));
    int result = bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    close(fd);
    return result == 0 ? 1 : 0;
}

int InstUtil::guessPort()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int draw = 0; draw < 10000; ++draw) {
        // The remainder runs from 0 to 64510, so the port lies between 1024 and 65534.
        int port = std::rand() % 64511 + 1024;
        if (portAvailable(port)) {
            return port;
        }
    }
    return 0;
}

int InstUtil::availUser(const char* user)
{
    passwd entry{};
    if (!lookUpUser(user, &entry)) {
        return -1;
    }
    if (geteuid() == 0) {
        // Only root can give files away, so only root can try it. Just an outright refusal makes
        // the user unusable; other probe results pass.
        return installer::probeOwnerChange("trychown", entry.pw_uid, entry.pw_gid) ==
                       installer::ProbeResult::Refused
                   ? -2
                   : 0;
    }
    return geteuid() == entry.pw_uid ? 0 : -2;
}

// The checks run from the user to the group to the membership to ownership, and the first that
// fails decides the code. An unknown user therefore gives -1 even when the group is unknown too.
int InstUtil::availGroup(const char* user, const char* group)
{
    passwd entry{};
    if (!lookUpUser(user, &entry)) {
        return -1;
    }
    uid_t uid = entry.pw_uid;
    gid_t primary = entry.pw_gid;
    gid_t gid = 0;
    std::vector<std::string> members;
    if (!lookUpGroup(group, &gid, &members)) {
        return -2;
    }
    // A user's primary group usually does not list that user as a member, so the gid is compared
    // before the member list is searched.
    if (gid != primary && !isMember(user, uid, members)) {
        return -3;
    }
    if (geteuid() == 0) {
        return installer::probeOwnerChange("trychown_grp", uid, gid) == installer::ProbeResult::Refused ? -4 : 0;
    }
    return geteuid() == uid ? 0 : -4;
}

VTString InstUtil::getSelfUserID()
{
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? VTString(entry->pw_name) : VTString();
}

VTString InstUtil::getCurrentDir()
{
    // With a null buffer and size 0, glibc allocates as much as the path needs, which is why it is
    // freed here.
    char* path = getcwd(nullptr, 0);
    VTString result(path);
    std::free(path);
    return result;
}

bool InstUtil::dirWritable(const char* path)
{
    // access judges by the real user id, not the effective one, and does not check that the path
    // is a directory.
    return path != nullptr && access(path, W_OK) == 0;
}

bool InstUtil::fileExists(const char* path)
{
    struct stat info;
    // stat follows links, so a link whose target is gone does not exist for this test.
    return path != nullptr && stat(path, &info) == 0;
}

bool InstUtil::dirExists(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool InstUtil::dirEmpty(const char* path)
{
    DIR* folder = path != nullptr ? opendir(path) : nullptr;
    if (folder == nullptr) {
        return false;
    }
    bool empty = true;
    while (dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(folder);
    return empty;
}

int InstUtil::copyFile(const char* target, const char* source)
{
    FILE* in = std::fopen(source, "re");
    if (in == nullptr) {
        return errno;
    }
    // O_TRUNC is left out on purpose: the target may be emptied only after it has been compared
    // with the source. A new file gets mode 0666 less the umask, not the source's mode.
    int fd = target != nullptr ? open(target, O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        // The number is saved before fclose, which may change errno.
        int error = target != nullptr ? errno : EFAULT;
        std::fclose(in);
        return error;
    }
    // Truncating a target that is the source itself (the same path, a link) would lose it.
    struct stat sourceInfo;
    struct stat targetInfo;
    if (fstat(fileno(in), &sourceInfo) != 0 || fstat(fd, &targetInfo) != 0) {
        int error = errno;
        close(fd);
        std::fclose(in);
        return error;
    }
    // The same device and inode mean one file under two names. Its content is already right, so
    // this is a success.
    if (sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino) {
        close(fd);
        std::fclose(in);
        return 0;
    }
    // Only a regular file is truncated, since ftruncate fails on a device or pipe. Once fdopen
    // succeeds the stream owns the descriptor and fclose closes it; until then it needs its own
    // close.
    FILE* out = (S_ISREG(targetInfo.st_mode) && ftruncate(fd, 0) != 0) ? nullptr : fdopen(fd, "w");
    if (out == nullptr) {
        int error = errno;
        close(fd);
        std::fclose(in);
        return error;
    }
    int error = 0;
    char block[1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
        if (std::fwrite(block, 1, got, out) != got) {
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (error == 0 && std::ferror(in)) {
        error = errno != 0 ? errno : EIO;
    }
    std::fclose(in);
    // Buffered data may be written only now, so a full disk can first show here. An earlier error
    // is kept in preference to this one.
    if (std::fclose(out) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

VTString InstUtil::dirName(const char* path)
{
    if (path == nullptr || *path == '\0' || std::strcmp(path, ".") == 0 || std::strcmp(path, "..") == 0) {
        return VTString(".");
    }
    if (std::strcmp(path, "/") == 0) {
        return VTString("/");
    }
    std::string text = path;
    // One trailing slash is dropped, so "/a/b/" gives "/a". A path such as "/a" is left empty
    // after the erase and becomes "/".
    if (text.back() == '/') {
        text.pop_back();
    }
    std::string::size_type slash = text.rfind('/');
    if (slash == std::string::npos) {
        return VTString(".");
    }
    text.erase(slash);
    return VTString(text.empty() ? "/" : text.c_str());
}

int InstUtil::createDirectory(const char* path, mode_t mode)
{
    if (path == nullptr || *path == '\0') {
        return -1;
    }
    std::string whole = path;
    // Starting at index 1 skips the leading slash, which would otherwise give an empty prefix.
    // "/a/b" is handled as "/a" and then "/a/b".
    std::string::size_type slash = whole.find('/', 1);
    for (;;) {
        std::string prefix = slash == std::string::npos ? whole : whole.substr(0, slash);
        struct stat info;
        if (stat(prefix.c_str(), &info) != 0) {
            if (mkdir(prefix.c_str(), mode) != 0) {
                // Directories made for earlier prefixes stay in place when a later one fails.
                return -1;
            }
        } else if (!S_ISDIR(info.st_mode)) {
            return -2;
        }
        if (slash == std::string::npos) {
            break;
        }
        slash = whole.find('/', slash + 1);
    }
    return dirWritable(path) ? 0 : -3;
}

bool InstUtil::isServerRoot(const char* dir)
{
    return dir != nullptr && fileExists(formatText("%s/.paxtorel", dir).c_str());
}

bool InstUtil::isLegacyServerRoot(const char* dir)
{
    if (dir == nullptr) {
        return false;
    }
    // One of these directories is enough.
    for (const char* sub : {"admin-serv", "admserv", "setup", "userdb"}) {
        if (dirExists(formatText("%s/%s", dir, sub).c_str())) {
            return true;
        }
    }
    return false;
}

int InstUtil::execProgram(const char* command, const char* dir)
{
    if (command == nullptr) {
        return -1;
    }
    pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (dir != nullptr && chdir(dir) != 0) {
            // _exit leaves without running the parent's exit handlers or flushing the stdio
            // buffers inherited through fork, which could write their content twice.
            _exit(127);
        }
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR starts it again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // This is the raw wait status, so an exit code of 1 appears as 256; callers need WIFEXITED and
    // WEXITSTATUS to take it apart.
    return status;
}

int InstUtil::doUUEncode(const unsigned char* source, char* target, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int out = 0;
    // Each step packs up to three bytes into 24 bits and writes four 6-bit characters. Missing
    // bytes stay zero and their places become '=': "Ma" gives "TWE=".
    for (int at = 0; at < length; at += 3) {
        unsigned value = static_cast<unsigned>(source[at]) << 16;
        int have = length - at < 3 ? length - at : 3;
        if (have > 1) {
            value |= static_cast<unsigned>(source[at + 1]) << 8;
        }
        if (have > 2) {
            value |= static_cast<unsigned>(source[at + 2]);
        }
        target[out++] = alphabet[(value >> 18) & 63];
        target[out++] = alphabet[(value >> 12) & 63];
        target[out++] = have > 1 ? alphabet[(value >> 6) & 63] : '=';
        target[out++] = have > 2 ? alphabet[value & 63] : '=';
    }
    target[out] = '\0';
    return out;
}
