// How the server-configuration routines write the files they generate: every file is written
// whole to a new file beside the old one and renamed over it, so a failure (a full disk) never
// leaves half a file and a symbolic link planted at the path is replaced, never followed. A
// configuration file of a server instance (or of the administration server) is written into
// the instance's config folder, copied into its conf_bk folder and registered in its backup
// list with the live file as the copy's extra path.
#pragma once

#include "ReplacementFile.h"

#include <memory>
#include <string>
#include <sys/types.h>

struct ADM_bkTree;
struct server_config_s;

namespace installer {

// A text field of the record as it is written into a file: the empty text for null.
inline const char* textOf(const char* field)
{
    return field != nullptr ? field : "";
}

// Whether an optional text field of the record is set: not null and not empty.
inline bool isSet(const char* field)
{
    return field != nullptr && *field != '\0';
}

// Writes `text` as the whole new contents of `path`. A new file gets `newMode` less the umask;
// an existing one keeps its mode (and, when run as root, its owner). 0 or the error number.
int writeConfigFile(const std::string& path, const std::string& text, mode_t newMode = 0644);

// The same for a file that holds a secret or must have a fixed mode: it gets exactly `mode`,
// whatever the old file had, and when run as root it is given to `owner` (a user name; null or
// an unknown user: the file stays with this process's user). 0 or the error number.
int writeFileWithMode(const std::string& path, const std::string& text, mode_t mode,
                      const char* owner = nullptr);

// Copies the regular file `source` over `target` through a new file. A new target gets
// `newMode` less the umask (never more than the source allows), an existing one keeps its mode;
// with `exactMode` not 0 the target gets exactly that mode. Null, or the text of the step that
// failed: "Cannot open %s for reading (%s)", "%s is not a regular file" (also for a link),
// "Cannot open file %s for writing (%s)", "Cannot read from file %s (%s)", "Error writing to
// file %s from copy of %s (%s)" (formatError's buffer).
const char* copyConfigFile(const std::string& source, const std::string& target, mode_t newMode,
                           mode_t exactMode = 0);

// Writes the cluster filter "<live path>.clfilter" of a configuration file: three comment lines
// and "FILTER=<filter> %OLDFILE% %NEWFILE%". Null, or `failureFormat` (with "%s" for the path
// and for the system's error text) formatted.
const char* writeClusterFilter(const std::string& livePath, const char* filter, const char* failureFormat);

// The generated ACL file of an instance, "<root>/httpacl/generated.<instance>.acl". With
// `writeWhenMissing` and no file (nor link) at that path, "<root>/httpacl" is made (mode 0755; a
// failure only warns on standard error with `mkdirWarning`, "%s" the folder) and `text` is
// written (a failure only warns "failed open  ACLFile %s\n"). Then the working copy
// "<root>/httpacl/genwork.<instance>.acl" is made from it when missing, and registered in the
// tree as "<instance>.acl" with the generated file as its extra path; neither result is looked
// at. Returns the generated file's path.
std::string prepareGeneratedAcl(const std::string& root, const std::string& instanceDir, const std::string& text,
                                bool writeWhenMissing, const char* mkdirWarning, ADM_bkTree* tree);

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

// One generated configuration file of an instance: "<root>/<instance>/config/<name>", with its
// copy "<root>/<instance>/conf_bk/<name>" registered as "<instance>/conf_bk/<name>" with the
// extra path "<instance>/config/<name>".
class GeneratedFile {
public:
    GeneratedFile(const std::string& root, const std::string& instanceDir, const std::string& name);

    const std::string& livePath() const { return livePath_; }

    // Writes the cluster filter beside the live file with the filter program `filter`, then
    // starts the new live file. Null, or `failure` (with "%s" for the path and for the system's
    // error text) formatted for the file that could not be written.
    const char* begin(const char* filter, const char* failure);

    // Writes `text` as the live file (failure: `writeFailure` formatted as for begin), copies it into
    // conf_bk with mode 0644 (failure: copyConfigFile's text) and registers the copy in the tree
    // (failure: `registrationFailure` as it stands). Null on success.
    const char* finish(const std::string& text, ADM_bkTree* tree, const char* writeFailure,
                       const char* registrationFailure);

private:
    const char* failure(const char* format) const;

    std::string livePath_;
    std::string copyPath_;
    std::string listPath_;
    std::string extraPath_;
    std::unique_ptr<ReplacementFile> file_;
    int error_ = 0;
};

}  // namespace installer
