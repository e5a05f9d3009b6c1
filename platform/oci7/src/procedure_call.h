// Runs a call of an anonymous block: finds the procedure (native or stored), matches the
// arguments (by position, then by name; defaults for IN parameters left out), reads the IN and
// IN OUT values from the block's binds, runs the body, writes OUT and IN OUT values and a
// function's result back into the bound variables, and opens the cursor variables the body
// opens. PL/SQL errors are 6550 with the PLS error in their message (PLS-00201 unknown name,
// PLS-00905 invalid object, PLS-00306 wrong arguments, PLS-00363 an OUT argument that is no
// variable, PLS-00221 / PLS-00222 a function called as a procedure or the other way round).
#ifndef OCI7_PROCEDURE_CALL_H
#define OCI7_PROCEDURE_CALL_H

#include "errors.h"
#include "plsql.h"

namespace oci7 {

class Cursor;
class Session;

Failure runProcedureCall(Session& session, const Cursor& block, const ProcedureCall& call);

}  // namespace oci7

#endif
