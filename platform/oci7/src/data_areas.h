// The caller's data areas and the library's state behind them. An area holds a handle number
// and a check word; the state is found through a table keyed by the number and must name the
// same address, so zero-filled, closed or garbage areas are never mistaken for open ones.
#ifndef OCI7_DATA_AREAS_H
#define OCI7_DATA_AREAS_H

#include <ocidfn.h>

#include <string>

namespace oci7 {

class Session;
class Cursor;

// Registers an area and returns its handle number.
ub4 registerLogon(Lda_Def* lda, Session* session);
ub4 registerCursor(Cda_Def* cda, Cursor* cursor);
// Forgets the area and marks it never opened.
void unregisterArea(cda_def* area);
// Forgets a handle without touching its area (which the caller may have freed).
void forgetHandle(ub4 handle);

// The state behind an area, or null when the area is not open as that kind.
Session* findSession(const Lda_Def* lda);
Cursor* findCursor(const Cda_Def* cda);

// Records a call's outcome in the area: rc, ose; returns the code.
sword setResult(cda_def* area, int code, int ose = 0);

// The message of the last failure on a logon area or a cursor of its session, where it says more
// than the plain text of its number (the file it concerns): oerhms gives it for that number. An
// empty `message` forgets it.
void rememberMessage(const Lda_Def* lda, int code, const std::string& message);
// The message remembered for `lda` and `code`, or "".
std::string rememberedMessage(const Lda_Def* lda, int code);

}  // namespace oci7

#endif
