#ifndef JXDBSQLTEXT_H
#define JXDBSQLTEXT_H

#include "JXCString.h"

// Substitutes the operands %0 to %3 of `pattern` in one pass: each %n (n below `count`) is replaced
// by operands[n], and the text an operand brings in is never searched again, so an operand that
// itself holds "%1" stays as it is. A %n with n >= count, and every other %, stay unchanged.
// The result is appended to `out`.
void jxdbSubstituteOperands(const char* pattern, const JXCString* operands, unsigned count, JXCString& out);
// The same, returning the text.
JXCString jxdbSubstituteOperands(const char* pattern, const JXCString* operands, unsigned count);

#endif
