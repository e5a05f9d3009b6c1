// Error numbers and their message texts, and the mapping of SQLite failures onto them.
#ifndef OCI7_ERRORS_H
#define OCI7_ERRORS_H

#include <string>
#include <utility>

namespace oci7 {

// A call that ran out of memory fails with 1019, the vendor's error for an allocation on the
// client's side that failed; oerhms gives its plain text, which needs no memory.
const int kOutOfMemory = 1019;

// The message of an error number ("ORA-00942: table or view does not exist"), or null when the
// library has no text for it.
const char* messageText(int code);
// The message of an error about a file, naming the file ("ORA-01578: ORACLE data block corrupted
// in file '/srv/default/SCOTT.db'"); the plain message when `file` is empty.
std::string messageText(int code, const std::string& file);
// True for the errors about a database file: unreadable, damaged, failing reads or writes.
bool isFileError(int code);

// A name for a message: quoted, control bytes shown as '?', and a long one cut in its middle, so
// that no message carries more than a few hundred bytes of it.
std::string quotedName(const std::string& name);
// `text` cut to at most `limit` bytes (and "..."), for the journal's details.
std::string boundedText(const std::string& text, size_t limit);

// The error number for a failed SQLite call, from its extended result code and message.
int oracleCodeForSqlite(int extendedCode, const char* message);

// A failure inside the library: an error number, a detail for the journal and, for an error
// about a file, the file, which its message names; `message`, when set, is the whole message
// oerhms gives for it (errors of PL/SQL and those a procedure raises).
struct Failure {
    Failure() = default;
    Failure(int code_, std::string detail_, std::string file_ = std::string())
        : code(code_), detail(std::move(detail_)), file(std::move(file_)) {}

    int code = 0;
    std::string detail;
    std::string file;
    std::string message;
    explicit operator bool() const { return code != 0; }
};

}  // namespace oci7

#endif
