/*
 * Serves a database access layer from memory, so that tests can watch which objects it makes, when
 * it destroys them and what it does when a step fails. One CountingCalls record is shared by the
 * database, its connections, results, tables and readers, and it outlives whichever of them goes
 * first. A query travels from executeSql to a result, which hands out a single table, whose reader
 * then walks the scripted rows. Steps that can be told to fail call allocate under their own name;
 * whether a counter is raised before or after that call decides if it counts attempts or
 * successes.
 */
#include "counting_library.h"

#include <new>

#include "JXDBDatabaseTableImp.h"
#include "JXDBResultImp.h"
#include "JXDBResultTableImp.h"
#include "JXDBSelectorImp.h"
#include "JXDBSystemHandle.h"
#include "JXMessage.h"
#include "test_books.h"

namespace {

// Adds nothing to its base; each connection holds one so that systemHandle has an object to point
// to, valid as long as the connection.
class CountingHandle : public JXDBSystemHandle {};

class CountingConnectionImp : public JXDBConnectionImp {
public:
    CountingConnectionImp(CountingDatabaseImp* database)
        : JXDBConnectionImp(database, *database, database->autoCommit()), calls_(database->calls)
    {
        // A throw here leaves the object unconstructed, so its destructor does not run. Counting
        // after it keeps connectionsMade and connectionsDestroyed comparable.
        calls_->allocate("connectionImp");
        ++calls_->connectionsMade;
    }
    ~CountingConnectionImp() override { ++calls_->connectionsDestroyed; }
    JXDBStatus open() override
    {
        // Counted before either kind of failure, so opens tells how often opening was tried, not
        // how often it worked.
        ++calls_->opens;
        calls_->allocate("open");
        // The refusal is returned as a status and not thrown, unlike the failure one line up, so
        // callers can be tested against both.
        if (calls_->failOpen)
            return JXDBStatus(JXMessage(JXDB_SERVERERROR, "refused"), ServerError, 0, 1017);
        return *this;
    }
    JXDBStatus close() override { return *this; }
    JXDBStatus beginTransaction(const JXDBConnection&) override { return *this; }
    JXDBStatus commitTransaction(const JXDBConnection&) override { return *this; }
    JXDBStatus rollbackTransaction(const JXDBConnection&) override { return *this; }
    int inTransaction() const override { return 0; }
    JXDBConnection::IsolationType isolation(const JXDBConnection&) const override
    {
        return JXDBConnection::UnknownIsolation;
    }
    JXDBSystemHandle* systemHandle() override { return &handle_; }

private:
    std::shared_ptr<CountingCalls> calls_;
    CountingHandle handle_;
};

class CountingResultTableImp : public JXDBResultTableImp {
public:
    CountingResultTableImp(const JXDBConnection& connection, std::shared_ptr<CountingCalls> calls)
        : JXDBResultTableImp(connection, "", JXDBStatus()), calls_(std::move(calls))
    {
        // fetchRow shifts values in without comparing them to these columns, so a test scripts its
        // rows in this order: a string, then an integer.
        addAColumn("A", JXDBValue::String, 10, 0, 0, 0, 1, JXDBColumn::NoParamType);
        addAColumn("B", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::NoParamType);
    }
    JXDBReaderImp* readerImp(const JXDBTable& table) const override
    {
        calls_->allocate("readerImp");
        return new ScriptedReaderImp(table, connection(), calls_);
    }

private:
    std::shared_ptr<CountingCalls> calls_;
};

class CountingResultImp : public JXDBResultImp {
public:
    CountingResultImp(const JXDBConnection& connection, std::shared_ptr<CountingCalls> calls)
        : JXDBResultImp(connection, JXDBStatus()), calls_(std::move(calls))
    {
    }
    JXDBTableImp* tableImp() override
    {
        // The first successful call gives the table and later ones give null, which limits a
        // result to one table.
        if (handedOut_)
            return nullptr;
        // Failing before the flag is set leaves the table still to be had by a later call.
        calls_->allocate("resultTable");
        handedOut_ = true;
        return new CountingResultTableImp(connection(), calls_);
    }

private:
    std::shared_ptr<CountingCalls> calls_;
    bool handedOut_ = false;
};

class CountingTableImp : public JXDBDatabaseTableImp {
public:
    CountingTableImp(const JXDBDatabase& db, const JXCString& name, std::shared_ptr<CountingCalls> calls)
        : JXDBDatabaseTableImp(db, name)
    {
        calls->allocate("tableImp");
        ++calls->tablesMade;
    }
};

} // namespace

void CountingCalls::allocate(const char* operation) const
{
    // The name stays in the set after the throw, so the operation keeps failing until the test
    // removes it.
    if (outOfMemory.count(operation))
        throw std::bad_alloc();
}

CountingDatabaseImp::CountingDatabaseImp(std::shared_ptr<CountingCalls> counts)
    : JXDBDatabaseImp("COUNTING", "server", "user", "secret", "db", JXDBStatus(), 1), calls(std::move(counts))
{
}

CountingDatabaseImp::~CountingDatabaseImp() { ++calls->databasesDestroyed; }

const JXDBPhraseBook& CountingDatabaseImp::phraseBook() const { return sqliteTestBook(); }
JXCString CountingDatabaseImp::version() const { return "counting"; }
JXDBConnectionImp* CountingDatabaseImp::connectionImp(JXDBDatabaseImp*) { return new CountingConnectionImp(this); }

JXDBTableImp* CountingDatabaseImp::tableImp(const JXDBDatabase& database, const JXCString& name)
{
    return new CountingTableImp(database, name, calls);
}

JXDBSelectorImp* CountingDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    // Raised before the possible failure, so this counts attempts, whereas tablesMade counts only
    // the constructors that got past theirs.
    ++calls->selectorsMade;
    calls->allocate("selectorImp");
    return new JXDBSelectorImp(database, criterion);
}

JXDBCursorImp* CountingDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                              const JXDBConnection&)
{
    return nullptr;
}

JXDBCursorImp* CountingDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                              const JXDBSchema&, const JXDBConnection&)
{
    return nullptr;
}

JXDBStoredProcImp* CountingDatabaseImp::storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                                      const JXDBConnection&)
{
    return nullptr;
}

JXDBResultImp* CountingDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    // The count goes up before the possible failure and the text is stored after it: one failed
    // and one successful call leave executeSql at 2 and one entry in statements. The SQL is not
    // interpreted, so its text has no effect on the rows served.
    ++calls->executeSql;
    calls->allocate("executeSql");
    calls->statements.push_back(sql.str());
    return new CountingResultImp(connection, calls);
}

ScriptedReaderImp::ScriptedReaderImp(const JXDBTable& table, const JXDBConnection& connection,
                                     std::shared_ptr<CountingCalls> calls)
    : JXDBReaderImp(table, connection, JXDBStatus()), calls_(std::move(calls))
{
}

ScriptedReaderImp::~ScriptedReaderImp() { ++calls_->readersDestroyed; }

int ScriptedReaderImp::fetchRow(JXDBShiftableRow* row)
{
    // The call that finds the end is counted too: reading two rows to the end makes three calls.
    ++calls_->fetchRows;
    calls_->allocate("fetchRow");
    // The position belongs to this reader while the rows are shared, so each new reader starts
    // again from the first row. At the end the position stays put, and further calls report the
    // end again.
    if (next_ >= calls_->rows.size()) {
        changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return 0;
    }
    for (const JXDBValue& value : calls_->rows[next_])
        row->shiftIn(value);
    // Moving on last means that a call that throws does not skip a row; the next call serves the
    // same one.
    ++next_;
    return 1;
}
