// Error numbers and their message texts, and the mapping of SQLite failures onto them.
#ifndef OCI7_ERRORS_H
#define OCI7_ERRORS_H

#include <string>

namespace oci7 {

// The message of an error number ("ORA-00942: table or view does not exist"), or null when the
// library has no text for it.
const char* messageText(int code);

// The error number for a failed SQLite call, from its extended result code and message.
int oracleCodeForSqlite(int extendedCode, const char* message);

// A failure inside the library: an error number and a detail for the journal.
struct Failure {
    int code = 0;
    std::string detail;
    explicit operator bool() const { return code != 0; }
};

}  // namespace oci7

#endif
