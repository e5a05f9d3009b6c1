/*
 * Copies a pattern, replacing %0 to %3 with operands in a single pass, so percent signs inside
 * operands are not expanded. With count 2, %2 stays as written.
 */
#include "JXDBSqlText.h"

void jxdbSubstituteOperands(const char* pattern, const JXCString* operands, unsigned count, JXCString& out)
{
    if (!pattern)
        return;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] >= '0' && p[1] <= '3' && static_cast<unsigned>(p[1] - '0') < count) {
            out.append(operands[p[1] - '0']);
            ++p;
        } else {
            out.append(*p);
        }
    }
}

JXCString jxdbSubstituteOperands(const char* pattern, const JXCString* operands, unsigned count)
{
    JXCString out;
    jxdbSubstituteOperands(pattern, operands, count, out);
    return out;
}
