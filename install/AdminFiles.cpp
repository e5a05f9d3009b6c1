// The writers of the administration files: vt-admin.conf, servers.lst, the logs folder, admpw,
// the local directory database's lcache.conf and dbswitch.conf.
#include "ServerInstall.h"

#include "InstanceFiles.h"
#include "RegularFile.h"
#include "ReplacementFile.h"
#include "TextFormat.h"
#include "httpconf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

using installer::formatText;
using installer::isSet;
using installer::textOf;

namespace {

// Writes the administration server's files under <root>/https-admserv and the local directory
// database's files under <root>/userdb. Most functions build the complete text in memory and pass
// it to a writer in one call; only the server's own line in servers.lst is appended to what is
// there. The two servers.lst functions share that file, so both read it first and keep the other
// entries. Results differ: most functions return 1 for success and 0 for failure,
// set_servers_lst_entry returns null or a message, and CreateDbswitch returns 0 or -1.
const char ownLine[] = "https:Vantrope Brevenor Server\n";

// With root "/opt/s" and name "admpw" this gives "/opt/s/https-admserv/config/admpw".
std::string adminConfig(const char* root, const char* name)
{
    return formatText("%s/%s/config/%s", textOf(root), "https-admserv", name);
}

// make_shexp hands over a malloc'ed text. The result is copied into the returned string before the
// pointer frees it, and a null result becomes the empty text.
std::string shellExpression(const char* list)
{
    std::unique_ptr<char, decltype(&std::free)> expression(make_shexp(list), &std::free);
    return expression ? expression.get() : "";
}

// The file's contents, or the empty text when nothing is there. False when something is there
// that cannot be read as a regular file.
bool readIfPresent(const std::string& path, std::string* contents)
{
    // The test needs errno just as readRegularFile left it. Callers that get false go on to report
    // that same errno.
    return installer::readRegularFile(path, contents) == 0 || errno == ENOENT;
}

}  // namespace

// Builds the settings from the arguments alone; an existing vt-admin.conf is not read, so nothing
// set in it is carried over.
int CreateAdminVtAdminConfFile(const char* root, const char* serverName, const char* port, const char* user,
                               const char* hosts, const char* addresses, const char* backups)
{
    const char* admin = "https-admserv";
    root = textOf(root);
    std::string text = formatText("CorvaneRoot %s\n", root);
    text += formatText("Port %s\n", textOf(port));
    text += formatText("User %s\n", textOf(user));
    text += formatText("ErrorLog %s/%s/logs/errors\n", root, admin);
    text += formatText("AccessLog %s/%s/logs/access\n", root, admin);
    text += formatText("PidLog %s/%s/logs/pid\n", root, admin);
    text += formatText("ServerName %s\n", textOf(serverName));
    // The count stays text: "5" gives "Backups 5", and an unset value gives "Backups 10".
    text += formatText("Backups %s\n", isSet(backups) ? backups : "10");
    text += formatText("AdminUsers %s/%s/config/admpw\n", root, admin);
    // Hosts and Addresses get a line only when the caller names some, each list first turned into
    // a shell expression.
    if (isSet(hosts)) {
        text += formatText("Hosts %s\n", shellExpression(hosts).c_str());
    }
    if (isSet(addresses)) {
        text += formatText("Addresses %s\n", shellExpression(addresses).c_str());
    }
    return installer::writeWholeFile(adminConfig(root, "vt-admin.conf"), text, 0644) == 0 ? 1 : 0;
}

// Can be called again without harm: once the server's own line is there, it returns 1 and leaves
// the file alone.
int CreateAdminServersLstFile(const char* root)
{
    std::string path = adminConfig(root, "servers.lst");
    std::string contents;
    if (!readIfPresent(path, &contents)) {
        return 0;
    }
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        // getline drops the line end, so it is put back for the comparison. It reaches the end of
        // the text only on a last line without a line end, and such a line does not count as a
        // match.
        if (!lines.eof() && line + "\n" == ownLine) {
            return 1;
        }
    }
    // O_APPEND keeps the entries of other products, and O_CREAT covers the first call, when there
    // is no list yet.
    int fd = installer::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) {
        return 0;
    }
    // A last line without its line end keeps to itself.
    std::string addition = (!contents.empty() && contents.back() != '\n' ? "\n" : "") + std::string(ownLine);
    bool written = installer::writeAll(fd, addition);
    // close comes first in the condition so that the descriptor is released even when the write
    // failed. An error from close also counts as a failure, as it can be the first sign of a lost
    // write.
    return close(fd) == 0 && written ? 1 : 0;
}

// Replaces the title of a product's entry, or adds the entry at the end: with "https" and "Web", a
// line "https:Old" becomes "https:Web".
const char* set_servers_lst_entry(const char* root, const char* productDir, const char* title)
{
    std::string path = adminConfig(root, "servers.lst");
    std::string contents;
    if (!readIfPresent(path, &contents)) {
        return installer::cannotWriteTo(path, errno, installer::WriteFailureText::FullStop);
    }
    // The colon is part of the prefix, so that "https" does not match a line beginning "https-a:".
    std::string prefix = std::string(textOf(productDir)) + ":";
    std::string entry = prefix + textOf(title) + "\n";
    std::string text;
    bool replaced = false;
    std::istringstream lines(contents);
    std::string line;
    while (std::getline(lines, line)) {
        // A line shorter than the prefix simply compares unequal. If several lines match, each is
        // replaced by the same entry.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            text += entry;
            replaced = true;
        } else {
            // The line end is added back to each kept line, so a last line that had none gains one
            // and a new entry cannot run into it.
            text += line + "\n";
        }
    }
    if (!replaced) {
        text += entry;
    }
    if (int failure = installer::writeWholeFile(path, text, 0644)) {
        return installer::cannotWriteTo(path, failure, installer::WriteFailureText::FullStop);
    }
    return nullptr;
}

// httpconf_mkdir_p returns null for success, while the httpconf_mkdir used for the userdb folders
// returns 0.
int CreateAdminLogsDirectory(const char* root)
{
    std::string path = formatText("%s/%s/logs", textOf(root), "https-admserv");
    if (httpconf_mkdir_p(path.c_str(), 0755) != nullptr) {
        std::fprintf(stderr, "ERROR: httpconf_mkdir failed [%s]\n", path.c_str());
        return 0;
    }
    return 1;
}

// Writes nothing and reports success; the password file itself is put in place by
// CopyAdminAdmpwFile.
int CreateAdminAdmpwFile()
{
    return 1;
}

// Takes over only the first line of <directory>/admpw.
int CopyAdminAdmpwFile(const char* root, const char* directory)
{
    std::string contents;
    if (installer::readRegularFile(formatText("%s/admpw", textOf(directory)), &contents) != 0) {
        return 0;
    }
    // The line end belongs to the copy: "a:b\nc:d\n" gives "a:b\n". A source without any line end
    // is taken whole.
    std::string first = contents.substr(0, contents.find('\n') == std::string::npos ? contents.size()
                                                                                   : contents.find('\n') + 1);
    if (first.empty()) {
        return 0;
    }
    // Mode 0600 leaves the password file to its owner alone, unlike the 0644 of the configuration
    // files.
    return installer::writeFileWithMode(adminConfig(root, "admpw"), first, 0600) == 0 ? 1 : 0;
}

int CreateLdapDefaultSwitch(const char* root)
{
    root = textOf(root);
    // Each parent comes before its children, so that every folder is made inside one that already
    // exists. The first failure ends the work and leaves the folders made so far.
    for (const char* folder : {"%s/userdb", "%s/userdb/ldap", "%s/userdb/ldap/config", "%s/userdb/ldap/db"}) {
        std::string path = formatText(folder, root);
        if (httpconf_mkdir(path.c_str(), 0755) != 0) {
            std::fprintf(stderr, "ERROR: httpconf_mkdir failed [%s]\n", path.c_str());
            return 0;
        }
    }
    const char* db = "userdb/ldap/db";
    std::string text = "#############################\n"
                       "# local database definition #\n"
                       "#############################\n"
                       "suffix\t\t\"\"\n"
                       "\n"
                       "index\t\tentrydn\t\teq\n"
                       "index\t\tcn,sn\t\teq,sub,approx\n"
                       "index\t\tmail\t\teq,sub\n"
                       "index\t\tuid\t\teq\n"
                       "index\t\tdefault\t\tnone\n"
                       "\n";
    text += formatText("directory\t%s/%s\n", root, db);
    text += formatText("lockfile\t%s/%s/lock\n", root, db);
    text += "dbcachesize\t100000\n"
            "lookthrough\t10\n";
    std::string path = formatText("%s/%s", root, "userdb/ldap/config/lcache.conf");
    if (installer::writeWholeFile(path, text, 0644) != 0) {
        std::fprintf(stderr, "ERROR: fopen failed [%s]\n", path.c_str());
        return 0;
    }
    return 1;
}

// Both the URL and the base are needed for a real directory. Without either one the text names the
// null directory, and the bind name and password are left out as well.
std::string dbswitchText(const char* url, const char* baseDN, const char* bindDN, const char* bindPassword)
{
    if (!isSet(url) || !isSet(baseDN)) {
        return "directory default null:///none\n";
    }
    std::string escaped;
    // The base becomes part of a URL, so it is escaped first; the slash between the two is added
    // here.
    std::string text = formatText("directory default %s/%s\n", url, escape_ldap_uri(escaped, baseDN).c_str());
    if (isSet(bindDN)) {
        text += formatText("default:binddn %s\n", bindDN);
    }
    if (isSet(bindPassword)) {
        int length = static_cast<int>(std::strlen(bindPassword));
        // Four characters for each begun group of three bytes, plus the closing NUL: 8 bytes make
        // 3 groups, so 13 characters.
        std::vector<char> encoded(static_cast<size_t>(4 * ((length + 2) / 3) + 1));
        do_uuencode(reinterpret_cast<const unsigned char*>(bindPassword), encoded.data(), length);
        text += formatText("default:encoded bindpw %s\n", encoded.data());
    }
    return text;
}

// Writes to the caller's stream and leaves it open. The flush brings out errors that buffering
// would otherwise hide until the stream is closed. The first parameter is not used.
int CreateDbswitch(const char*, FILE* stream, const char* url, const char* baseDN, const char* bindDN,
                   const char* bindPassword)
{
    std::string text = dbswitchText(url, baseDN, bindDN, bindPassword);
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0) {
        return -1;
    }
    return 0;
}
