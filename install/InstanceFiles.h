// What the generators of an instance's files and of the administration server's share beyond
// GeneratedFiles.h: files with a fixed mode, copies of the server's own files, the generated ACL
// file, and the lines tavrin.conf and obj.conf of both have in common.
#pragma once

#include "ComponentConfigSupport.h"

#include <string>
#include <sys/types.h>

struct ADM_bkTree;

namespace installer {

// Writes `text` as the whole new contents of `path` for a file that holds a secret or must have
// a fixed mode: it gets exactly `mode`, whatever the old file had, and when run as root it is
// given to `owner` (a user name; null or an unknown user: it stays with this process's user).
// 0 or the error number.
int writeFileWithMode(const std::string& path, const std::string& text, mode_t mode, const char* owner = nullptr);

// Copies the regular file `source` over `target` through a new file, never through a link at
// either. A new target gets `newMode` less the umask (never more than the source allows), an
// existing one keeps its mode; with `exactMode` not 0 the target gets exactly that mode. Null,
// or httpconf_copy's text for the step that failed: "Cannot open %s for reading (%s)", "%s is
// not a regular file" (also for a link), "Cannot open file %s for writing (%s)", "Cannot read
// from file %s (%s)", "Error writing to file %s from copy of %s (%s)".
const char* copyConfigFile(const std::string& source, const std::string& target, mode_t newMode,
                           mode_t exactMode = 0);

// The generated ACL file of an instance, "<root>/httpacl/generated.<instance>.acl". With
// `writeWhenMissing` and no file (nor link) at that path, "<root>/httpacl" is made (mode 0755; a
// failure only warns on standard error with `mkdirWarning`, "%s" the folder) and `text` is
// written (a failure only warns "failed open  ACLFile %s\n"). Then the working copy
// "<root>/httpacl/genwork.<instance>.acl" is made from it when missing, and registered in the
// tree as "<instance>.acl" with the generated file as its extra path; neither result is looked
// at. Returns the generated file's path.
std::string prepareGeneratedAcl(const std::string& root, const std::string& instanceDir, const std::string& text,
                                bool writeWhenMissing, const char* mkdirWarning, ADM_bkTree* tree);

// Writes the cluster filter of the live file "<root>/<instance>/config/<name>" with the filter
// program `filter`, before the file itself is made. Null or the message in `form`.
const char* writeClusterFilterOf(const std::string& root, const std::string& instanceDir, const std::string& name,
                                 const char* filter, WriteFailureText form);

// The lines of tavrin.conf from ServerName to User, of an instance and of the administration
// server alike: the error log and the pid log lie in "<root>/<instance>/logs".
std::string tavrinServerLines(const server_config_s& record, const std::string& root, const std::string& instanceDir);

// The lines of tavrin.conf from MtaHost to SSL3Ciphers; `defaultSsl3Ciphers` is the list when
// the record has none.
std::string tavrinSecurityLines(const server_config_s& record, const char* defaultSsl3Ciphers);

// The Init line that opens obj.conf of an instance and of the administration server: the
// record's init-clf or flex-init parameters, else the flex-init line of the access log
// "<root>/<instance>/logs/access".
std::string objInitLine(const server_config_s& record, const std::string& root, const std::string& instanceDir);

}  // namespace installer
