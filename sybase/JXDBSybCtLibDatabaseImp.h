// The database object of the Sybase library: the door through which the core reaches it.
#ifndef JXDB_SYBCTLIB_DATABASE_IMP_H
#define JXDB_SYBCTLIB_DATABASE_IMP_H

#include <cstdint>

#include <ctpublic.h>

#include "JXDBDatabaseImp.h"

// Holds the four names it was made with, joins the one Client-Library context that all database
// objects of the process share, and makes the library's other objects. The context exists while
// at least one joined object exists: the first to join allocates it with the connection limit of
// MAX_XZ_SYBS_CONN (101 to 50000, else 100), the last to leave ends Client-Library and drops it.
class JXDBSybCtLibDatabaseImp : public JXDBDatabaseImp {
public:
    // A normal object: joins the shared context. Its status is Missing when SYBASE is not set and
    // VendorLib when the context cannot be allocated; it then has not joined.
    JXDBSybCtLibDatabaseImp(const JXCString& serverName, const JXCString& userName, const JXCString& passWord,
                            const JXCString& dbName);
    // An object that only carries `status` (empty names); it never joins.
    explicit JXDBSybCtLibDatabaseImp(const JXDBStatus& status);
    // Leaves the shared context (when joined).
    ~JXDBSybCtLibDatabaseImp() override;

    const JXDBPhraseBook& phraseBook() const override;
    // "Tabrion:1.1.1:Production:Sybase CT-Library Access Library".
    JXCString version() const override;

    // A connection (not yet open) with a new system handle of this object's names. The argument
    // is not used.
    JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) override;
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    // Cursors and stored procedures are not offered yet: null.
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBConnection& connection) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                             const JXDBSchema& columns, const JXDBConnection& connection) override;
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                                     const JXDBConnection& connection) override;
    // Sends `sql` as one language command on the connection and reads up to its first result set.
    // The new result (owned by the caller) holds the outcome: NotConnected, sending nothing, when
    // the connection is unbound, closed or dead; else what the server and Client-Library said.
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;

    // The shared context; null while no object has joined.
    static CS_CONTEXT* cscontext();
    // Number of objects joined right now (for tests).
    static uint32_t joinedCount();
    // 1 when this object has joined the shared context.
    int joinedContext() const noexcept { return joinedContext_; }

private:
    void initialize();
    void cleanUp();

    int joinedContext_;

    static uint32_t refCount_;
    static CS_CONTEXT* csContextP_;
    static const char* const version_;
};

#endif
