/*
 * Holds what a server-side cursor needs before any fetching: its SQL text, type, access mode,
 * connection and a name made at construction. The name is fixed then and the accessors hand back
 * stored members.
 */
#include "JXDBCursorImp.h"

#include <atomic>
#include <cstdio>

namespace {

// Each cursor's name is unique in the process, so several cursors on one connection never clash.
JXCString nextCursorName()
{
    // Atomic, so cursors built on different threads still get different numbers; the first name is
    // jxdbcursor1.
    static std::atomic<unsigned long> counter{0};
    char name[40];
    // Ten letters, at most 20 digits for a 64-bit counter and the terminator need 31 of the 40
    // bytes.
    std::snprintf(name, sizeof name, "jxdbcursor%lu", ++counter);
    return JXCString(name);
}

} // namespace

JXDBCursorImp::JXDBCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBStatus(status), name_(nextCursorName()), type_(type), access_(access), sql_(sql), connection_(connection)
{
}

JXDBCursorImp::~JXDBCursorImp() = default;

JXCString JXDBCursorImp::name() const { return name_; }
JXDBCursor::CursorType JXDBCursorImp::type() const { return type_; }
JXDBCursor::CursorAccess JXDBCursorImp::access() const { return access_; }
JXDBConnection JXDBCursorImp::connection() const { return connection_; }
JXDBSchema JXDBCursorImp::schema() const { return schema_; }
