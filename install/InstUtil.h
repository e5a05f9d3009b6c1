// Questions about the machine and a server root, as static helpers. Texts come back as
// VTString, empty when nothing is found. Users and groups are given as names or as numbers: a
// text whose first character is a letter is a name, anything else a decimal id.
#pragma once

#include "VTString.h"

#include <sys/types.h>

class InstUtil {
public:
    // ServerName of "<root>/admin-serv/config/vt-admin.conf".
    static VTString getDefaultHostName(const char* root);
    // Dotted-decimal text of the first IPv4 address of `name` (null: guessHostname()).
    static VTString getHostIpAddress(const char* name);
    // PaxtorelUser / PaxtorelGroup of "<root>/shared/config/pxusers.conf".
    static VTString getDefaultUser(const char* root);
    static VTString getDefaultGroup(const char* root);
    // siepid of "<root>/admin-serv/config/adm.conf" (':' as the delimiter). A secret: callers
    // must not log or show it.
    static VTString getAdmPwd(const char* root);
    // The operating system's name and release joined without a separator.
    static VTString getSysVersion();
    // The DNS domain without a leading '.': the first "domain" line of /etc/resolv.conf, else
    // the system's domain name; "(none)" counts as no domain.
    static VTString guessDomain();
    // guessDomain on the given resolver file and system domain name (null: none).
    static VTString guessDomainFrom(const char* resolvConfPath, const char* systemDomain);
    // The host name, with the domain appended when it has no '.' and a domain is known.
    static VTString guessHostname();

    // 1 when a TCP socket can be bound to the port on every local address, else 0.
    static int portAvailable(int port);
    // A free port from 1024 to 65534 drawn at random; 0 when none was found in 10000 draws.
    static int guessPort();

    // 0 usable, -1 unknown user, -2 the user cannot own the server's files (as root: the system
    // refuses to give a file to it; otherwise: it is not the effective user).
    static int availUser(const char* user);
    // 0 usable, -1 unknown user, -2 unknown group, -3 the user is not in the group, -4 not
    // usable (as availUser, with the group as the file's group).
    static int availGroup(const char* user, const char* group);

    // The login name of the effective user; empty when it has no password entry.
    static VTString getSelfUserID();
    // The current working directory; empty when it cannot be read.
    static VTString getCurrentDir();

    static bool dirWritable(const char* path);  // access with write permission
    static bool fileExists(const char* path);   // stat succeeds
    static bool dirExists(const char* path);    // stat succeeds and it is a directory
    // True when the directory holds nothing but "." and ".."; false when it cannot be read.
    static bool dirEmpty(const char* path);

    // Copies the source onto the target (made or truncated). 0, or the error number of the
    // failing call.
    static int copyFile(const char* target, const char* source);
    // The directory part of a path: "." for none, "/" for the root.
    static VTString dirName(const char* path);
    // Makes every missing directory of the path with `mode`. 0; -1 when one cannot be made, -2
    // when a prefix exists but is not a directory, -3 when the final one is not writable.
    static int createDirectory(const char* path, mode_t mode);

    static bool isServerRoot(const char* dir);        // "<dir>/.paxtorel" exists
    static bool isLegacyServerRoot(const char* dir);  // admin-serv, admserv, setup or userdb

    // Runs the command line through /bin/sh -c, in `dir` when it is not null (the child changes
    // directory; this process's working directory never changes), and waits. Returns the wait
    // status as system() does: -1 when no child could be made; a child that cannot change to
    // `dir` runs nothing and exits with 127.
    static int execProgram(const char* command, const char* dir);

    // Base64 of `length` bytes into `target` (which must hold 4 * ((length + 2) / 3) + 1
    // characters), NUL-terminated, without line breaks. Returns the number of characters.
    static int doUUEncode(const unsigned char* source, char* target, int length);
};
