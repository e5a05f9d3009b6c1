// The journal of calls, the call counters and the error injection (process-wide, locked).
#ifndef OCI7_JOURNAL_H
#define OCI7_JOURNAL_H

#include <string>

namespace oci7 {

// A statement as the journal keeps it: every password in it (after IDENTIFIED BY, also in a
// statement held in a literal) replaced by "***". Reads any text, also one the server refuses.
std::string journalStatement(const std::string& sql);

// Records one call. Never pass a password here.
void journalAdd(unsigned session, const std::string& user, const char* call, std::string text, int rc,
                unsigned long rpc);

// Counts a call, named by a text that lives as long as the process; returns the error number
// injected for it, or 0.
int beginCall(const char* call);

void countOpinit();

bool sessionMarkedDead(unsigned session);

}  // namespace oci7

#endif
