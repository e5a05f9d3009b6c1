// The installers that lay out a whole server tree: installAdmin makes the administration
// server "<root>/https-admserv" for the server core component (svrcore), installServer one web
// server instance "<root>/https-<id>"; with them the administration server's generators, the
// writers of its administration files and small text helpers.
//
// The start, stop and restart scripts are made by the server's own makeScript, run through the
// server's perl with every argument a word of its own (no shell) and its exit status checked.
// admpw and dbswitch.conf are made with mode 0600 and, when run as root, given to the server
// user, who runs the server that reads them. Every file is written whole through a new file
// renamed over the old one, never through a symbolic link. The installers and the create_
// routines return null or a message text (formatError's buffer or a constant); the writers
// whose names begin with CreateAdmin, CopyAdminAdmpwFile and CreateLdapDefaultSwitch return 1
// on success and 0 on failure.
#pragma once

#include "server_config.h"

#include <cstdio>
#include <string>

// Lays out the administration server (nothing when svrcore is installed): folders, dbswitch.conf,
// the scripts, rotate, admpw, servers.lst, the backup list, tavrin.conf, obj.conf and the ACL
// files, the deny page, mime.types, the gateway files and certmap.conf, vt-cron.conf,
// cron.conf, startconsole (only when missing); then registers svrcore and runs createIndex.
const char* installAdmin(server_config_s* record);

// Lays out the instance of the record's server id: "Server core not installed!" without
// svrcore; nothing when svrcore is not selected and no new instance is asked for. Folders, the
// scripts, rotate, the backup list, tavrin.conf, obj.conf, mime.types and the home pages; for a
// new instance then the Java, web-publishing and plug-in components it is given.
const char* installServer(server_config_s* record);

// The administration server's tavrin.conf and obj.conf (with their cluster filters), written,
// copied into conf_bk and registered in the tree; tavrin.conf also makes the generated ACL
// file "<root>/httpacl/generated.https-admserv.acl" when it is missing and its working copy.
const char* create_admin_tavrin(const char* root, server_config_s* record, ADM_bkTree* tree);
const char* create_admin_obj(const char* root, server_config_s* record, ADM_bkTree* tree);

// Writes the page shown when the administration server refuses a request; a file that cannot
// be written only warns "Could not write file %s\n" on standard error.
void create_admin_denymsg(const char* path);

// Rewrites "<root>/https-admserv/config/servers.lst": every line beginning with the product
// directory and ':' becomes "<directory>:<title>", or that line is added when there was none.
// Null, or "Cannot write to %s (%s).".
const char* set_servers_lst_entry(const char* root, const char* productDir, const char* title);

// Writes "<root>/https-admserv/config/vt-admin.conf". The host and address lists are written
// (through make_shexp) only when not empty; without a backups value it is 10.
int CreateAdminVtAdminConfFile(const char* root, const char* serverName, const char* port, const char* user,
                               const char* hosts, const char* addresses, const char* backups);

// Adds the line "https:Vantrope Brevenor Server" to the administration server's servers.lst
// unless it holds it already.
int CreateAdminServersLstFile(const char* root);

// Makes "<root>/https-admserv/logs" with every missing parent (mode 0755); a failure also says
// "ERROR: httpconf_mkdir failed [%s]\n" on standard error.
int CreateAdminLogsDirectory(const char* root);

// Nothing to do: admpw is written by installAdmin. Returns 1.
int CreateAdminAdmpwFile();

// Copies the first line of "<directory>/admpw" to the administration server's admpw; 0 when
// either file cannot be opened or the source is empty.
int CopyAdminAdmpwFile(const char* root, const char* directory);

// Makes the local directory database's folders under "<root>/userdb/ldap" and its definition
// lcache.conf; failures also say "ERROR: httpconf_mkdir failed [%s]\n" or
// "ERROR: fopen failed [%s]\n" on standard error.
int CreateLdapDefaultSwitch(const char* root);

// The text of dbswitch.conf: "directory default null:///none" without a directory URL or base
// DN; else the URL and the escaped base DN, then the bind DN and the base64 of the bind
// password when they are not empty.
std::string dbswitchText(const char* url, const char* baseDN, const char* bindDN, const char* bindPassword);

// Writes dbswitchText to the open stream (the first argument is not used). 0, or -1 when the
// stream reports a write failure.
int CreateDbswitch(const char* unused, FILE* stream, const char* url, const char* baseDN, const char* bindDN,
                   const char* bindPassword);

// The list (names separated by ',' and blanks) as a shell expression: null for null, else a
// new heap text that the caller frees with free(): the blanks removed, each ',' turned into
// '|', in parentheses when there was a ','.
char* make_shexp(const char* list);

// Appends the source to the target with every byte other than '-', '.', '/', digits, '@',
// letters and '_' written as '%' and two capital hexadecimal digits; returns the target.
std::string& escape_ldap_uri(std::string& target, const char* source);

// The base64 text of `length` bytes into `target` (room for 4 * ((length + 2) / 3) + 1),
// NUL-terminated, without line breaks; returns the number of characters.
int do_uuencode(const unsigned char* source, char* target, int length);

// Copies the source into the target (room for the source and its terminator; it may be the
// source itself) with every backslash turned into a slash.
void ConvertNtSlashesToUnix(const char* source, char* target);
