#ifndef COUNTING_LIBRARY_H
#define COUNTING_LIBRARY_H

// A test double of an access library that counts what the core asks of it and serves scripted
// rows, so that tests can see ownership and protocol without a server.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "JXDBConnectionImp.h"
#include "JXDBDatabase.h"
#include "JXDBDatabaseImp.h"
#include "JXDBReaderImp.h"
#include "JXDBValue.h"

struct CountingCalls {
    int databasesDestroyed = 0;
    int connectionsMade = 0;
    int connectionsDestroyed = 0;
    int opens = 0;
    int executeSql = 0;
    int tablesMade = 0;
    int selectorsMade = 0;
    int readersDestroyed = 0;
    int fetchRows = 0;
    bool failOpen = false;
    // Every statement executeSql was given, in order.
    std::vector<std::string> statements;
    // Operations of the double that fail as if memory had run out (std::bad_alloc): "connectionImp",
    // "open", "tableImp", "selectorImp", "executeSql", "resultTable", "readerImp", "fetchRow".
    std::set<std::string> outOfMemory;
    // Throws std::bad_alloc when `operation` is one of outOfMemory.
    void allocate(const char* operation) const;
    // The rows every query hands out.
    std::vector<std::vector<JXDBValue>> rows;
};

class CountingDatabaseImp : public JXDBDatabaseImp {
public:
    explicit CountingDatabaseImp(std::shared_ptr<CountingCalls> calls);
    ~CountingDatabaseImp() override;

    const JXDBPhraseBook& phraseBook() const override;
    JXCString version() const override;
    JXDBConnectionImp* connectionImp(JXDBDatabaseImp* database) override;
    JXDBTableImp* tableImp(const JXDBDatabase& database, const JXCString& name) override;
    JXDBSelectorImp* selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                             const JXDBConnection&) override;
    JXDBCursorImp* cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&, const JXDBSchema&,
                             const JXDBConnection&) override;
    JXDBStoredProcImp* storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                     const JXDBConnection&) override;
    JXDBResultImp* executeSql(const JXCString& sql, const JXDBConnection& connection) override;

    std::shared_ptr<CountingCalls> calls;
};

// A database of the counting library, with its counts.
struct Counted {
    std::shared_ptr<CountingCalls> calls = std::make_shared<CountingCalls>();
    JXDBDatabase db{new CountingDatabaseImp(calls)};
};

// A reader over scripted rows that counts its fetchRow calls.
class ScriptedReaderImp : public JXDBReaderImp {
public:
    ScriptedReaderImp(const JXDBTable& table, const JXDBConnection& connection, std::shared_ptr<CountingCalls> calls);
    ~ScriptedReaderImp() override;
    int fetchRow(JXDBShiftableRow* row) override;

private:
    std::shared_ptr<CountingCalls> calls_;
    size_t next_ = 0;
};

#endif
