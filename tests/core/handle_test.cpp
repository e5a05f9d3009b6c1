// Ownership of implementations through the core's handles, and that naming reaches no server.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "JXDBArgList.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBShiftableRow.h"
#include "JXDBStoredProc.h"
#include "JXDBStoredProcImp.h"
#include "JXDBTable.h"
#include "counting_library.h"

namespace {

// Runs the handle classes against a library that counts what it makes, opens, executes and
// destroys. Each test copies, rebinds or drops handles and then reads the counters. A reader keeps
// its connection alive and a connection its database, so the implementations go away only when the
// last handle that leads to them does. Further tests cover handles bound to nothing, connections
// that fail to open and rows read from a result. The stored procedure tests at the end check which
// direction an argument gets, using implementations of their own.
TEST(Handles, LastCopyDestroysTheImplementationOnce)
{
    // Held outside the inner block, because the counters are read after the database
    // implementation that reports to them is gone.
    auto calls = std::make_shared<CountingCalls>();
    {
        JXDBDatabase first(new CountingDatabaseImp(calls));
        JXDBDatabase second = first;
        {
            JXDBDatabase third(second);
            third = first;
            // Assigning a handle to itself must leave the count as it was; a missing or extra
            // release would show in the count of 1 checked below.
            third = third;
        }
        first = JXDBDatabase();
        EXPECT_EQ(calls->databasesDestroyed, 0);
        // Three handles shared the implementation. One left with its block and one was rebound, so
        // only second still counts.
        EXPECT_EQ(second.imp()->referenceCount(), 1u);
    }
    EXPECT_EQ(calls->databasesDestroyed, 1);
}

// The count is changed from four threads at once. If two changes could overlap, one would be lost,
// and the implementation would be destroyed too early or not at all.
TEST(Handles, CopiesOnSeveralThreadsStillDestroyOnce)
{
    auto calls = std::make_shared<CountingCalls>();
    {
        JXDBDatabase shared(new CountingDatabaseImp(calls));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([shared] {
                // The lambda captured the handle by value, so each thread copies from its own
                // handle and only the implementation is shared. Every round takes two references
                // and gives two back, one by copying and one by assigning to an unbound handle.
                for (int i = 0; i < 10000; ++i) {
                    JXDBDatabase copy = shared;
                    JXDBDatabase other;
                    other = copy;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(calls->databasesDestroyed, 0);
        // The copies held by the threads are gone after the join, which leaves the one in this
        // block.
        EXPECT_EQ(shared.imp()->referenceCount(), 1u);
    }
    EXPECT_EQ(calls->databasesDestroyed, 1);
}

TEST(Handles, ConnectionKeepsItsDatabaseAlive)
{
    Counted c;
    JXDBConnection connection = c.db.connection();
    // From here the connection is the only thing that holds the database. Dropping the connection
    // further down therefore destroys both.
    c.db = JXDBDatabase();
    EXPECT_EQ(c.calls->databasesDestroyed, 0);
    EXPECT_EQ(connection.database().serverType(), "COUNTING");
    connection = JXDBConnection();
    EXPECT_EQ(c.calls->connectionsDestroyed, 1);
    EXPECT_EQ(c.calls->databasesDestroyed, 1);
}

// Rows may be fetched long after the function that opened the connection has returned, so the
// reader itself has to hold on to what it reads from.
TEST(Handles, ReaderKeepsItsConnectionAliveAfterTheApplicationDroppedIt)
{
    Counted c;
    c.calls->rows = {{JXDBValue("x"), JXDBValue(1)}, {JXDBValue("y"), JXDBValue(2)}};
    JXDBReader reader;
    {
        // Connection and selector live only in this block; after it, the reader's own references
        // are all that is left.
        JXDBConnection connection = c.db.connection();
        JXDBSelector selector = c.db.selector();
        selector << c.db.table("T")["A"];
        reader = selector.reader(connection);
    }
    c.db = JXDBDatabase();
    EXPECT_EQ(c.calls->connectionsDestroyed, 0);
    EXPECT_EQ(c.calls->databasesDestroyed, 0);
    JXCString text;
    int number = 0;
    // The call moves to the next row and has to come before the values are taken. Each >> then
    // takes the next column, here "x" and after it 1.
    ASSERT_TRUE(reader());
    reader >> text >> number;
    EXPECT_EQ(text, "x");
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(reader.connection().isValid());
    // Rebinding this one handle takes down the whole chain, each part exactly once, although a
    // second row was never read.
    reader = JXDBReader();
    EXPECT_EQ(c.calls->readersDestroyed, 1);
    EXPECT_EQ(c.calls->connectionsDestroyed, 1);
    EXPECT_EQ(c.calls->databasesDestroyed, 1);
}

// Building a statement needs the phrase book but no server, so programs can name tables and
// compose selectors before they connect.
TEST(Handles, NamingTablesAndColumnsAndBuildingSelectorsReachesNoServer)
{
    Counted c;
    JXDBTable table = c.db.table("EMP");
    JXDBColumn column = table["ENAME"];
    JXDBSelector selector = c.db.selector(column == "SMITH");
    selector << column << table["SAL"];
    selector.orderBy(1);
    EXPECT_FALSE(selector.asString().isNull());
    EXPECT_EQ(column.tableName(), "EMP");
    // Only db.table() makes a table; the two columns taken from the handle do not make another.
    EXPECT_EQ(c.calls->tablesMade, 1);
    EXPECT_EQ(c.calls->connectionsMade, 0);
    EXPECT_EQ(c.calls->opens, 0);
    EXPECT_EQ(c.calls->executeSql, 0);
}

// Connections are not reused: two handles from one database have different implementations, so
// what is done on one does not run on the other.
TEST(Handles, EveryConnectionCallMakesAndOpensANewConnection)
{
    Counted c;
    JXDBConnection first = c.db.connection();
    JXDBConnection second = c.db.connection();
    EXPECT_NE(first.imp(), second.imp());
    EXPECT_EQ(c.calls->connectionsMade, 2);
    EXPECT_EQ(c.calls->opens, 2);
    EXPECT_TRUE(first.isValid());
}

TEST(Handles, AFailedOpenStaysInTheConnectionsStatus)
{
    Counted c;
    // Has to be set before the call below, since connection() opens at once. The failure then
    // comes back as an invalid handle with a status, together with the server's own error number.
    c.calls->failOpen = true;
    JXDBConnection connection = c.db.connection();
    EXPECT_FALSE(connection.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(connection.status().vendorError1(), 1017);
}

// A default handle has no implementation behind it. Its methods answer with an error status, a
// null or another unbound handle, so a chain of calls can run to its end and be checked once.
TEST(Handles, UnboundHandlesAreInvalidAndSayWhy)
{
    JXDBConnection connection;
    EXPECT_FALSE(connection.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::NotConnected);
    EXPECT_EQ(connection.systemHandle(), nullptr);
    EXPECT_FALSE(connection.database().isValid());

    JXDBDatabase db;
    EXPECT_EQ(db.status().errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_FALSE(db.table("T").isValid());
    EXPECT_FALSE(db.connection().isValid());
    EXPECT_STREQ(db.phraseBook()[JXDBPhraseBook::Select], "");

    Counted c;
    // The unbound connection was passed explicitly, so it is an error and not a request for a new
    // connection. The reader is refused before any SQL is executed.
    JXDBReader reader = c.db.table("T").reader(connection);
    EXPECT_FALSE(reader.isValid());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::NotConnected);
    EXPECT_FALSE(reader());
    EXPECT_EQ(c.calls->executeSql, 0);
}

TEST(Handles, AResultWithoutFurtherTablesGivesAnUnboundTableWithItsStatus)
{
    Counted c;
    JXDBConnection connection = c.db.connection();
    JXDBResult result = c.db.executeSql("SELECT 1", connection);
    // The first call to table() hands out the rows of the statement and the second finds none
    // left, so calling it is not free of effect.
    EXPECT_TRUE(result.table().isValid());
    JXDBTable none = result.table();
    EXPECT_FALSE(none.isBound());
    EXPECT_EQ(result.rowCount(), -1);
}

TEST(Handles, AResultTableReadWithoutAConnectionUsesTheStatementsOwn)
{
    Counted c;
    c.calls->rows = {{JXDBValue("a"), JXDBValue(1)}};
    JXDBConnection connection = c.db.connection();
    // The result is a temporary that ends with this line, so the table must itself keep what it
    // needs to read the rows.
    JXDBTable rows = c.db.executeSql("SELECT A, B FROM T", connection).table();
    // Noted before the reader is made, so that the check compares against the connections of the
    // set-up.
    int made = c.calls->connectionsMade;
    JXDBReader reader = rows.reader();
    EXPECT_EQ(c.calls->connectionsMade, made) << "no new connection for rows that are on one already";
    EXPECT_EQ(reader.connection().imp(), connection.imp());
    ASSERT_TRUE(reader());
    EXPECT_EQ(reader.currentRow()->value(0).asString(), "a");
}

// A stored procedure whose parameters are known from the start.
class KnownParamsProcImp : public JXDBStoredProcImp {
public:
    // The slots are sized to the four parameters and paramsKnown_ is set here, so arguments can be
    // added without first asking a server to describe the procedure.
    KnownParamsProcImp(const JXDBDatabase& db) : JXDBStoredProcImp(db, "P", JXDBStatus())
    {
        paramSchema_.appendColumn("A", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::In);
        paramSchema_.appendColumn("B", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::Out);
        // C and D have no direction of their own, which leaves the choice to the address or to the
        // caller.
        paramSchema_.appendColumn("C", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::NoParamType);
        paramSchema_.appendColumn("D", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::NoParamType);
        paramValues_.resize(paramSchema_.entries());
        paramsKnown_ = 1;
    }
    JXCString text(const JXDBConnection&, int) override { return JXCString(); }
    JXDBSchema params(const JXDBConnection&, int) override { return paramSchema_; }
    int exists(const JXDBConnection&, int) override { return 1; }
    JXDBResultImp* execute(const JXDBConnection&) override { return nullptr; }
    JXDBStatus drop(const JXDBConnection&) override { return *this; }
    JXDBStatus fetchReturnParams() override { return *this; }
    JXDBValue returnValue() override { return returnValue_; }
    int isNull(int) override { return 0; }
    // Lets the tests look at the stored arguments, which the handle does not show.
    const JXDBArgList& slots() const { return paramValues_; }
};

// The schema's direction comes first: A stays In, and B stays Out even though an address is given.
// C has none, and its address makes it InOut. D has no address and takes the direction passed in
// the call.
TEST(StoredProcedures, ArgumentsTakeTheParametersDirectionOrOneFromTheAddress)
{
    Counted c;
    // The handle made next owns the implementation; the plain pointer is kept only to look inside
    // and is valid while the handle lives.
    KnownParamsProcImp* imp = new KnownParamsProcImp(c.db);
    JXDBStoredProc procedure(imp);
    int32_t out = 0;
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(1)).isValid());
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(2), &out).isValid());
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(3), &out).isValid());
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(4), nullptr, JXDBColumn::InOut).isValid());
    EXPECT_EQ(imp->slots().at(0)->pType(), JXDBColumn::In);
    EXPECT_EQ(imp->slots().at(1)->pType(), JXDBColumn::Out);
    EXPECT_EQ(imp->slots().at(2)->pType(), JXDBColumn::InOut);
    EXPECT_EQ(imp->slots().at(2)->pAddr(), &out);
    EXPECT_EQ(imp->slots().at(3)->pType(), JXDBColumn::InOut);
    EXPECT_EQ(imp->slots().at(3)->value().asInt(), 4);

    // The four slots are filled, so a fifth argument has no place to go.
    JXDBStatus past = procedure.addParamValue(JXDBValue(5));
    EXPECT_EQ(past.errorCode(), JXDBStatus::InvalidPosition);
    EXPECT_NE(past.message().index("P"), JXCString::npos);

    // Slot 1 would be a valid place again, but the earlier error still blocks the store, and B
    // keeps its 2. A caller can thus add all arguments and check only the last status.
    procedure.setPosition(1);
    JXDBStatus again = procedure.addParamValue(JXDBValue(9));
    EXPECT_EQ(again.errorCode(), JXDBStatus::InvalidPosition) << "the first error is kept";
    EXPECT_EQ(imp->slots().at(1)->value().asInt(), 2) << "nothing is stored after an error";
    // Parameter names are found without regard to case, and positions count from 0.
    EXPECT_EQ(procedure.paramIndex("c"), 2);
}

// A library that takes arguments its own way, as one whose parameter buffers fill on each value.
class OwnArgumentsProcImp : public KnownParamsProcImp {
public:
    using KnownParamsProcImp::KnownParamsProcImp;
    // The direction is no argument of this virtual method, so an override asks
    // requestedDirection() for it during the call. The inherited method then does the storing.
    JXDBStatus addParamValue(const JXDBValue& value, void* address) override
    {
        seen.push_back(requestedDirection());
        return JXDBStoredProcImp::addParamValue(value, address);
    }
    std::vector<JXDBColumn::ParamType> seen;
};

// The form with three arguments has to go through the virtual one with two, or a library that
// overrides it would miss those values. NoParamType in the recorded list means that the caller
// gave no direction.
TEST(StoredProcedures, AGivenDirectionStillReachesTheLibrarysOwnAddParamValue)
{
    Counted c;
    OwnArgumentsProcImp* imp = new OwnArgumentsProcImp(c.db);
    JXDBStoredProc procedure(imp);
    int32_t out = 0;
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(1), nullptr, JXDBColumn::InOut).isValid());
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(2), &out).isValid());
    // C has an address, which alone would make it InOut; the direction given in the call wins.
    EXPECT_TRUE(procedure.addParamValue(JXDBValue(3), &out, JXDBColumn::In).isValid());
    EXPECT_EQ(imp->seen, (std::vector<JXDBColumn::ParamType>{JXDBColumn::InOut, JXDBColumn::NoParamType,
                                                            JXDBColumn::In}));
    // A direction left over from one call would be applied to the next argument that names none.
    EXPECT_EQ(imp->requestedDirection(), JXDBColumn::NoParamType) << "the direction is not kept afterwards";
    EXPECT_EQ(imp->slots().at(0)->pType(), JXDBColumn::InOut);
    EXPECT_EQ(imp->slots().at(1)->pType(), JXDBColumn::Out);
    EXPECT_EQ(imp->slots().at(2)->pType(), JXDBColumn::In);
    EXPECT_EQ(imp->slots().at(2)->pAddr(), &out);
}

} // namespace
