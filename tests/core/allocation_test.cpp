// Failed allocations and objects a library does not build, through the core's handles: a factory
// that gives null is NotSupported, never NoMem; a failed allocation anywhere (in the core, in a
// library's factory or operation, in a library's entry) never leaves a handle as std::bad_alloc and
// is NoMem in the status of what the operation gives back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JXDBAssignment.h"
#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBLoader.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "counting_library.h"
#include "failing_allocation.h"

namespace {

// Builds the path of a fixture's shared library; FIXTURE_LIBRARY_DIR has to be defined by the
// build. For example, "names_entry" becomes libnames_entry.so in that directory.
std::string fixture(const char* name)
{
    return std::string(FIXTURE_LIBRARY_DIR) + "/lib" + name + ".so";
}

// Opens a fixture library through the loader. The server name also steers the out_of_memory_entry
// fixture: "entry" makes opening itself fail, while the default gives a valid database whose
// factories fail.
JXDBDatabase fixtureDatabase(const char* library, const char* serverName = "server")
{
    return JXDBLoader::openDatabase(fixture(library).c_str(), JXDBLoader::NamesEntry, serverName, "user", "pw", "db");
}

// Each factory of the database object, asked through the core's handle.
struct Factory {
    // The tests look for this text in the status message, so it must match the operation name that
    // the core reports.
    const char* operation;
    std::function<JXDBStatus(const JXDBDatabase&)> ask;
};

// "cursor" stands twice, once for each overload, and both must report under that one name. Several
// entries pass an unbound connection, yet the tests expect the factory's own outcome, NotSupported
// or NoMem, and not NotConnected.
const std::vector<Factory> factories = {
    {"table", [](const JXDBDatabase& db) { return db.table("T").status(); }},
    {"selector", [](const JXDBDatabase& db) { return db.selector().status(); }},
    {"connection", [](const JXDBDatabase& db) { return db.connection().status(); }},
    {"executeSql", [](const JXDBDatabase& db) { return db.executeSql("SELECT 1", JXDBConnection()).status(); }},
    {"cursor", [](const JXDBDatabase& db) { return db.cursor("SELECT 1", JXDBConnection()).status(); }},
    {"cursor", [](const JXDBDatabase& db) { return db.cursor("SELECT 1", JXDBSchema(), JXDBConnection()).status(); }},
    {"storedProc", [](const JXDBDatabase& db) { return db.storedProc("P", JXDBConnection()).status(); }},
};

TEST(Allocation, AFactoryThatGivesNullIsNotSupportedNeverNoMem)
{
    JXDBDatabase db = fixtureDatabase("names_entry");
    ASSERT_TRUE(db.isValid()) << db.status().message().data();
    for (const Factory& factory : factories) {
        JXDBStatus status = factory.ask(db);
        EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported) << factory.operation << ": " << status.message();
        EXPECT_TRUE(status.message().contains(factory.operation)) << status.message();
        EXPECT_TRUE(status.message().contains("NAMES")) << "the server type: " << status.message();
    }
    EXPECT_TRUE(db.isValid()) << "the database is not spoilt";

    // The counting double builds no cursors or procedures either.
    Counted counted;
    // Unlike the table above, this half passes a connection obtained from the double, so
    // NotSupported cannot be put down to an unbound handle.
    JXDBConnection connection = counted.db.connection();
    for (const JXDBStatus& status : {counted.db.cursor("SELECT 1", connection).status(),
                                     counted.db.storedProc("P", connection).status()}) {
        EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported) << status.message();
        EXPECT_TRUE(status.message().contains("COUNTING")) << status.message();
    }
}

TEST(Allocation, AFactoryThatCannotAllocateGivesNoMem)
{
    JXDBDatabase db = fixtureDatabase("out_of_memory_entry");
    ASSERT_TRUE(db.isValid()) << db.status().message().data();
    for (const Factory& factory : factories) {
        // Declared outside the macro so that the status assigned inside it can still be checked
        // afterwards.
        JXDBStatus status;
        EXPECT_NO_THROW(status = factory.ask(db)) << factory.operation;
        EXPECT_EQ(status.errorCode(), JXDBStatus::NoMem) << factory.operation << ": " << status.message();
        EXPECT_EQ(status.flag(), 1);
        EXPECT_TRUE(status.message().contains(factory.operation)) << status.message();
    }
    EXPECT_TRUE(db.isValid()) << "the database is not spoilt";
}

TEST(Allocation, AnEntryThatLetsBadAllocOutGivesNoMem)
{
    JXDBDatabase db;
    // The failure now comes before there is any database object: the handle stays unbound, but its
    // status must still carry NoMem and name the entry function.
    EXPECT_NO_THROW(db = fixtureDatabase("out_of_memory_entry", "entry"));
    EXPECT_FALSE(db.isBound());
    EXPECT_EQ(db.status().errorCode(), JXDBStatus::NoMem);
    EXPECT_TRUE(db.status().message().contains("newDatabaseImp")) << db.status().message();
}

TEST(Allocation, AnOperationOfAnImplementationThatCannotAllocateGivesNoMem)
{
    // Pairs the operation of the double that is to run out of memory with a call through the
    // handles that reaches it. The first two cases make the same call but fail at different
    // operations behind it.
    struct Case {
        const char* failing;
        std::function<JXDBStatus(Counted&)> run;
    } cases[] = {
        {"connectionImp", [](Counted& c) { return c.db.connection().status(); }},
        {"open", [](Counted& c) { return c.db.connection().status(); }},
        {"tableImp", [](Counted& c) { return c.db.table("T").status(); }},
        {"selectorImp", [](Counted& c) { return c.db.selector().status(); }},
        {"executeSql", [](Counted& c) { return c.db.executeSql("SELECT 1", c.db.connection()).status(); }},
        {"resultTable", [](Counted& c) { return c.db.executeSql("SELECT 1", c.db.connection()).table().status(); }},
        {"readerImp", [](Counted& c) { return c.db.table("T").reader(c.db.connection()).status(); }},
        {"fetchRow", [](Counted& c) {
             // This failure comes only when a row is asked for, so the status is taken from the
             // reader after the call and not from the handle as first returned.
             JXDBReader reader = c.db.table("T").reader(c.db.connection());
             EXPECT_FALSE(reader());
             return reader.status();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Counted counted;
        // With a row waiting, a false from reader() in the fetchRow case comes from the failure
        // and not from an empty result.
        counted.calls->rows = {{JXDBValue("a"), JXDBValue(1)}};
        counted.calls->outOfMemory = {c.failing};
        JXDBStatus status;
        EXPECT_NO_THROW(status = c.run(counted));
        EXPECT_EQ(status.errorCode(), JXDBStatus::NoMem) << status.message();
        EXPECT_TRUE(counted.db.isValid());
        // The handles made inside run are gone by now, so each connection made must have been
        // destroyed, even when the failure struck halfway.
        EXPECT_EQ(counted.calls->connectionsDestroyed, counted.calls->connectionsMade) << "nothing is lost";
    }
}

// A whole session on the counting double: connect, select and read, insert, update, delete. The
// expressions, values and columns are made beforehand, so that every allocation while it runs is
// one of the core's handles or of the library behind them. Gives the error codes the handles
// reported, into `codes` (reserved beforehand, so recording allocates nothing).
struct Session {
    Session()
    {
        // The values stand in the order NAME, ID, as run selects and extracts them. The second
        // name is too long for inline storage, so reading it needs an allocation as well.
        calls->rows = {{JXDBValue("Adams"), JXDBValue(1)},
                       {JXDBValue("a much longer name than fits inline"), JXDBValue(2)}};
        // ID comes before NAME here because the inserter in run is given idValue and then
        // nameValue.
        columns.appendColumn(JXDBColumn("ID", JXDBValue::Int));
        columns.appendColumn(JXDBColumn("NAME", JXDBValue::String));
        codes.reserve(32);
    }

    // Carries on after a failed step without checking, so later operations also run on handles
    // that hold an error. A full run records six codes, well within the 32 reserved.
    void run()
    {
        JXDBConnection connection = db.connection();
        codes.push_back(connection.status().errorCode());
        JXDBTable table = db.table(tableName);
        codes.push_back(table.status().errorCode());
        JXDBSelector selector = db.selector(criterion);
        selector << nameItem << alias;
        selector.orderBy(1);
        JXDBReader reader = selector.reader(connection);
        while (reader()) {
            reader >> name >> id;
            ++rowsRead;
        }
        // After a complete read this is EndOfFetch, not Ok; the expected list in the test below
        // counts on that.
        codes.push_back(reader.status().errorCode());
        JXDBInserter inserter = table.inserter(columns);
        inserter << idValue << nameValue;
        codes.push_back(inserter.execute(connection).status().errorCode());
        JXDBUpdater updater = table.updater(criterion);
        updater << assignment;
        codes.push_back(updater.execute(connection).status().errorCode());
        codes.push_back(table.deleter(criterion).execute(connection).status().errorCode());
    }

    // Members are initialised in the order declared, and the later ones build on the earlier: db
    // needs calls, the columns need db and tableName, and the expressions need the columns.
    // Reordering them would read members not yet constructed.
    std::shared_ptr<CountingCalls> calls = std::make_shared<CountingCalls>();
    // The handle takes over the raw pointer; the test below checks that the implementation is
    // destroyed exactly once.
    JXDBDatabase db{new CountingDatabaseImp(calls)};
    JXCString tableName = "EMPLOYEES_OF_THE_COMPANY";
    JXDBColumn nameColumn = db.table(tableName)["NAME"];
    JXDBColumn idColumn = db.table(tableName)["ID"];
    JXDBExpr nameItem = nameColumn;
    JXDBCriterion criterion = idColumn == 1;
    JXDBExpr alias = jxdbName("EMPLOYEE_NUMBER", idColumn);
    JXDBAssignment assignment = nameColumn.assign(JXDBValue("a new name that is long enough"));
    JXDBValue idValue{7};
    JXDBValue nameValue{"yet another rather long name"};
    JXDBSchema columns;
    JXCString name;
    int id = 0;
    int rowsRead = 0;
    std::vector<int> codes;
};

TEST(Allocation, EveryAllocationOfASessionMayFailAndIsReportedAsNoMem)
{
    unsigned long failing = 1;
    // Fails the first allocation, then the second in a fresh session, and so on, until a session
    // finishes before the chosen allocation is reached.
    for (;; ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
        bool escaped = false;
        bool failed = false;
        std::vector<int> codes;
        // Held outside the inner block so that the counters can still be read once the session and
        // its handles are destroyed.
        std::shared_ptr<CountingCalls> calls;
        {
            Session session;
            calls = session.calls;
            // Armed only after the session is built, so allocations made while preparing it are
            // not counted.
            failAllocation(failing);
            try {
                session.run();
            } catch (const std::bad_alloc&) {
                escaped = true;
            }
            // Disarmed before the codes are copied, since that copy allocates too. The result
            // tells whether the chosen allocation was reached and failed.
            failed = stopFailingAllocations();
            codes = session.codes;
            if (!failed) {
                EXPECT_EQ(session.rowsRead, 2);
                EXPECT_EQ(session.name, "a much longer name than fits inline");
            }
        }
        ASSERT_FALSE(escaped);
        EXPECT_EQ(calls->databasesDestroyed, 1) << "nothing is lost";
        EXPECT_EQ(calls->connectionsDestroyed, calls->connectionsMade);
        // No failure means the session made fewer allocations than the number chosen, so each one
        // has had its turn. The codes are those of the connection, table, reader, insert, update
        // and delete.
        if (!failed) {
            EXPECT_EQ(codes, (std::vector<int>{JXDBStatus::Ok, JXDBStatus::Ok, JXDBStatus::EndOfFetch, JXDBStatus::Ok,
                                               JXDBStatus::Ok, JXDBStatus::Ok}));
            break;
        }
        // One NoMem among the codes is enough, because the step that reports it depends on which
        // allocation failed.
        bool reported = false;
        for (int code : codes)
            reported = reported || code == JXDBStatus::NoMem;
        EXPECT_TRUE(reported) << "a failed allocation must show as NoMem";
    }
    // Guards against a hook that does nothing: the loop would then end at 1 with its other checks
    // passed. Ending at 51 or more means at least 50 failures were injected.
    EXPECT_GT(failing, 50u) << "the session allocates; the failure was injected";
}

} // namespace
