// Writing the files and folders that the configuration routines generate under a server root.
// Files are written whole to a new file beside the target and renamed over it (a full disk never
// leaves half a file); a symbolic link at a target is replaced or refused, never followed.
#pragma once

#include <pwd.h>
#include <string>
#include <sys/types.h>

struct ADM_bkTree;

namespace installer {

// Writes `text` as the whole new contents of the regular file `path` (a new file gets `mode`
// less the umask; an existing one keeps its mode). 0, or the error number; a target that is a
// folder, a device or a pipe (also through a link) is refused and left as it is.
int writeWholeFile(const std::string& path, const std::string& text, mode_t mode);

// Creates `path` with `text` only when nothing is there, not even a link. 0; EEXIST when
// something is there (it is left byte for byte); else the error number, and a file left half
// written is removed.
int createMissingFile(const std::string& path, const std::string& text, mode_t mode);

// Writes the cluster filter "<live file>.clfilter": three comment lines and
// "FILTER=<filter program> %OLDFILE% %NEWFILE%". 0 or the error number.
int writeClusterFilter(const std::string& livePath, const std::string& filterProgram);

// How a generated file of an instance reports a failure to write its live file.
enum class WriteFailureText {
    Plain,      // "Cannot write to %s (%s)"
    FullStop,   // "Cannot write to %s (%s)."
};

// The message for a live file that could not be written, with the system's error text.
const char* cannotWriteTo(const std::string& path, int error, WriteFailureText form);

// Writes one generated configuration file of an instance: the live file
// "<root>/<instance dir>/config/<name>" (mode 0644 when new), its copy
// "<root>/<instance dir>/conf_bk/<name>" (mode 0644 when new) and the copy's entry in `tree`
// ("<instance dir>/conf_bk/<name>", extra path "<instance dir>/config/<name>"). Null, or the
// live file's message in `form`, httpconf_copy's message for the copy ("Cannot open file %s for
// writing (%s)", "Error writing to file %s from copy of %s (%s)"), or `registerFailure`.
const char* writeInstanceFile(const std::string& root, const std::string& instanceDir, const std::string& name,
                              const std::string& text, ADM_bkTree* tree, WriteFailureText form,
                              const char* registerFailure);

// Makes the folder `path` when it is missing and `make` is set, then gives it `mode` and, when
// `owner` is not null, that user's uid and gid, through a descriptor that never follows a link:
// a link there is refused with ELOOP, anything else but a folder with ENOTDIR. 0 or the error
// number.
int settleDirectory(const std::string& path, bool make, mode_t mode, const passwd* owner);

}  // namespace installer
