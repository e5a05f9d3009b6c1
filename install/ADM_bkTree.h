// Versioned copies of a server instance's configuration files, kept in its conf_bk directory
// and listed in the text file backups.conf there. ADM_bkTree is that list in memory: the files
// under backup with the version of their newest copy, and the tags, each a point in time with
// the version of every file. Version v of the file named N is the copy "<backup dir>/N.v".
//
// The operations return 0 for success and a system error number for a failure unless said
// otherwise. A rewritten backups.conf, a copy, a restored file and a committed file are each
// written to a new file beside the old one and renamed over it, so a failure (a full disk)
// leaves the old one whole; no copy follows a symbolic link at the file it reads or writes.
#pragma once

#include <string>
#include <vector>

struct ADM_bkFile {
    std::string name;       // unique in the tree (case counts); names the copies
    std::string path;       // as given: relative to the server root unless absolute
    std::string fullPath;
    int version;            // of the newest copy
    long modified;          // of the file when its newest copy was made
    bool hasExtraPath;
    std::string extraPath;  // where instADM_commitBackups publishes the file
};

struct ADM_bkTagItem {
    int file;     // index in ADM_bkTree::files
    int version;
};

struct ADM_bkTag {
    long time;
    std::vector<ADM_bkTagItem> items;
    std::string comment;    // without its line end; empty by default
};

struct ADM_bkTree {
    int changeCount = 0;    // 0: read-only; 1: writable, unchanged; above 1: written back on close
    long diskQuota = 0;     // kilobytes; 0: no limit
    int maxTags = 0;        // 0: no limit
    std::string serverRoot;
    std::string backupDir;  // the directory of backups.conf
    std::string listPath;   // backups.conf itself, rewritten whole on close
    std::vector<ADM_bkFile> files;
    std::vector<ADM_bkTag> tags;  // oldest first
};

// Reads the list at `listPath` (copies lie in its directory) for the server root. A writable
// tree (readOnly 0) needs a list that can be opened for reading and writing. Null, with errno
// set and, when `message` is not null, a text for the user in *message (formatError's buffer),
// when the list is missing, cannot be opened, is a link or not a regular file, is larger than
// kMaxBackupListBytes (EFBIG), or is corrupt (EINVAL): a cut line, a list of files or tags
// without its end marker, a file entry without its five fields, a name used twice or holding
// '/', a version below 1 or not a number, a tag naming an unknown file or a version above the
// file's newest, a negative or unreadable quota or tag maximum. Unknown settings are ignored
// and anything after the end marker "--EOF--" is not read.
ADM_bkTree* instADM_bk_initTree(const char* serverRoot, const char* listPath, int readOnly,
                                const char** message = nullptr);

// The largest backups.conf that instADM_bk_initTree reads.
constexpr long kMaxBackupListBytes = 16L * 1024 * 1024;

// Writes the list back when it was changed and frees the tree (null does nothing). 0, or the
// error number when the list could not be written (the old list then stays as it was).
int instADM_bk_done(ADM_bkTree* tree);

// Puts the file at `path` under backup as `name` (null: the path's last component; every ':'
// becomes '_', and a name taken by another path gets ".1", ".2", ... appended) with the extra
// path (or null) and makes its first copy and a tag of every file with the comment (null: an
// empty one; line ends in it become blanks). 0, also when the path is under backup already;
// EACCES (13) for a read-only tree; EINVAL for a path or extra path holding ':' or a line end,
// or a name holding '/' or a line end, or an empty one; the error number when the file cannot
// be found or copied (nothing is then added).
int instADM_bk_addFile(ADM_bkTree* tree, const char* name, const char* path, const char* extra,
                       const char* comment);

// The index of the file named `name`, or -1.
int instADM_bk_findFile(const ADM_bkTree* tree, const char* name);

// Makes a new copy of every file (on a writable tree), adds a tag of the current time with the
// comment when there are files, then expires old tags. The error number of the first file that
// cannot be found or copied, or EOVERFLOW when a version would pass INT_MAX: no copy, version
// or tag is then added.
int instADM_bk_doBackups(ADM_bkTree* tree, const char* comment);

// Opens the list writable, instADM_bk_doBackups, closes it: 0, -1 when the list cannot be
// opened, else the first error.
int instADM_bk_makeBackups(const char* listPath, const char* serverRoot, const char* comment);

// Copies version `version` of file `index` over the file's full path. EINVAL for an index out
// of range or a version below 1.
int instADM_bk_restoreFile(ADM_bkTree* tree, int index, int version);

// Called for each file restored (or failed) by instADM_bk_restoreToTime.
typedef void (*ADM_bkRestoreCallback)(void* userData, ADM_bkTree* tree, int index, int version);

// Restores the files of one tag to the versions it records, reporting each through a callback
// (either may be null). The tag: from the second newest back to the second oldest, one whose
// time equals `time`; or, at the first tag older than `time`, the tag one step older than it;
// else the oldest. Nothing is restored without tags or when the newest tag is older than
// `time`. 1 when a file failed, else 0.
int instADM_bk_restoreToTime(ADM_bkTree* tree, long time, ADM_bkRestoreCallback failure,
                             ADM_bkRestoreCallback success, void* userData);

// On a writable tree: drops the oldest tags while the copies named by the tags take more than
// the quota and more than one tag remains, then the oldest tags beyond the maximum, removing
// the copies that no remaining tag names. Returns the tree.
ADM_bkTree* instADM_bk_expire(ADM_bkTree* tree);

// Sets the quota (kilobytes) or the tag maximum; a negative value changes nothing. Returns the
// tree.
ADM_bkTree* instADM_bk_setQuota(ADM_bkTree* tree, long kilobytes);
ADM_bkTree* instADM_bk_setMaxTags(ADM_bkTree* tree, int count);

// Writes a new, empty list "<directory>/<name>". 0 or the error number.
int instADM_bk_newConfFile(const char* directory, const char* name);

// Copies every file that has an extra path to it (relative to the server root unless absolute;
// a new file gets mode 0644) and sets the target's times to the file's recorded modification
// time. Every copy is written before any target is replaced, so a failure leaves all targets
// as they were. 0, or -1 for a null tree or a failure.
int instADM_commitBackups(ADM_bkTree* tree);
