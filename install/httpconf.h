// The lowest layer of the server-configuration library: the message convention, the checks of
// a server user and port, file copying, directories, ownership changes of an instance's files,
// start-script writing and the rewrite of the product's setup file.
//
// A routine that reports a problem returns a message text and null on success. A message with
// arguments is formatted into one static buffer (formatError) that the next message overwrites;
// httpconf_mkdir_p has a second buffer of its own. Paths are relative to the working directory
// unless absolute.
#pragma once

#include <sys/types.h>

// The formatted text, in the static message buffer.
const char* formatError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Write the formatted text to standard error.
void printWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Binds a TCP socket (SO_REUSEADDR) to the address (dotted text; null: any address) and port,
// listens and closes it again. Returns bind's result, 0 or -1, with errno as bind left it.
int trybind(const char* address, int port);

// 0 when the user exists and the system lets this process give files to it (only tested when
// running as root), -1 for an unknown user, -2 when the owner change is refused.
int tryuser(const char* user);

// Null, or the message for an unknown user (a null user counts as unknown) or a refused one.
const char* httpconf_checkuser(const char* user);

// Null when the port text is a plain decimal number from 1 to 65535 that can be bound on the
// address (null: any address); else "%s is not a valid port.", "%d is not a valid port number.",
// "Port %d is already in use", the super-user text, or "Port %d is not available.".
const char* httpconf_checkport(const char* address, const char* port);

// Copies a regular file onto `target` (made with `mode` less the umask 022 this sets for the
// process, or truncated). 0, or -1 on any failure; a source that is not a regular file copies
// nothing and gives 0.
int copy_file(const char* source, const char* target, mode_t mode);

// The same copy; null, or the message of the step that failed (the source is not a regular
// file is one).
const char* httpconf_copy(const char* source, const char* target, mode_t mode);

// Placeholders kept for their callers: they copy nothing and return 0.
int copy_group_files(const char* from, const char* to, const char* group);
int copy_group_bins(const char* from, const char* to, const char* group);
int copy_group_files_using_mode(const char* from, const char* to, const char* group, mode_t mode);

// Makes the directory when it is missing, then applies `mode` with chmod in either case.
// 0, or -1 when it is missing and cannot be made.
int httpconf_mkdir(const char* path, mode_t mode);

// Makes every missing directory of the path with httpconf_mkdir. Null, or "mkdir %s failed
// (%s)" naming the first prefix that could not be made.
const char* httpconf_mkdir_p(const char* path, mode_t mode);

// 1 when stat succeeds on the path, else 0.
int httpconf_exists(const char* path);

// 1 when every character is a decimal digit (also for the empty text), else 0 (also for null).
int httpconf_numbers(const char* text);

// The ownership helpers do nothing unless the effective user is root. They never follow a
// symbolic link: a link is given to the user itself (lchown) and never descended into.

// Gives "<directory>/logs" to the user. Null or a message.
const char* chownlogs(const char* directory, const char* user);

// Gives the instance's generated ACL file and its working copy (when present) to the user.
const char* chownacl(const char* root, const char* id, const char* user);

// Gives the instance's search directories and the web-publishing directories (those present) to
// the user; nothing for an unknown user.
void chownwebpub(const char* root, const char* user, const char* id);

// Gives an absolute path and, for a directory, everything below it to uid and gid. Returns the
// result of the last owner change, -1 for a relative or missing path, 0 when not root.
int chown_tree(const char* path, uid_t uid, gid_t gid);

// chown_tree with the user's uid and gid; nothing for an unknown user.
void chown_to_user(const char* user, const char* path);

// Writes "<directory>/<name>" as "#!/bin/sh\n\n" and the formatted text, with mode 0755.
// Null, or "Could not write to %s (%s).". Values from outside belong in the arguments, passed
// through installer::quoteForShell, never in the format.
const char* gen_script(const char* directory, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Turns every line of "<root>/setup/Brevenor/Brevenor.inf" that mentions UseLdap into
// "UseLdap=TRUE"; problems are warned about on standard error.
void force_useLdap(const char* root);
