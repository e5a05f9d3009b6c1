// The result walk, row counts, the send functions and SQL tracing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JXDBDatabaseImp.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSchema.h"
#include "JXDBTable.h"
#include "sybase_session.h"

namespace {

// Gives each test a fresh server and session from the base fixture plus one table of three rows.
// The counts in the tests rest on these rows: a is 1, 2 and 3, and b is null in the last.
class SybaseResultTest : public SybaseSessionTest {
protected:
    void SetUp() override
    {
        // The base goes first, since run() needs the connection that it opens.
        SybaseSessionTest::SetUp();
        run("create table t (a int not null, b varchar(10) null)");
        run("insert into t values (1, 'one'); insert into t values (2, 'two'); insert into t values (3, null)");
    }
};

// What a walk gave: the column count of each valid table (its rows read), then the final status and row
// count.
struct Walk {
    std::vector<unsigned> tables;
    JXDBStatus::ErrorCode end = JXDBStatus::Ok;
    long vendorError = 0;
    long rowCount = 0;
};

// "\n", "mm/dd/YYYY HH:MM:SS", " SQL> ", the statement, "\n".
bool isTraceLine(const std::string& text, const std::string& sql)
{
    // A 9 stands for one digit and every other character for itself, so the shape of the time is
    // checked and its value is not.
    const std::string shape = "\n99/99/9999 99:99:99 SQL> ";
    // The exact length comes first: it makes back() valid and keeps the loop and the compare
    // inside the text. For "select a from t" it is 26 + 15 + 1 = 42 characters.
    if (text.size() != shape.size() + sql.size() + 1 || text.back() != '\n')
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        // True on a mismatch: a non-digit where the shape has a 9, or a different character
        // elsewhere.
        if (shape[i] == '9' ? !digit : text[i] != shape[i])
            return false;
    }
    return text.compare(shape.size(), sql.size(), sql) == 0;
}

// Runs the batch and asks the result for tables until it gets an invalid one, whose status tells
// why the walk ended. The result itself must then report the same status.
Walk walk(JXDBDatabase& database, JXDBConnection& connection, const char* sql)
{
    Walk w;
    JXDBResult result = database.executeSql(sql, connection);
    // At most ten tables, so a result that never ends cannot hang the test. Leaving by the guard
    // keeps end at Ok, which no case of WalkOfBatches expects.
    for (int guard = 0; guard < 10; ++guard) {
        JXDBTable table = result.table();
        if (!table.isValid()) {
            w.end = table.status().errorCode();
            w.vendorError = table.status().vendorError1();
            break;
        }
        w.tables.push_back(table.numberOfColumns());
        // Each table is read to its end before the next one is asked for, so no rows are left
        // pending between tables.
        JXDBReader reader = table.reader(connection);
        while (reader()) {
        }
    }
    // Taken after the walk, so it is the count of the last statement: an update of one row
    // followed by a select of three gives 3.
    w.rowCount = result.rowCount();
    EXPECT_EQ(result.status().errorCode(), w.end) << sql;
    return w;
}

TEST_F(SybaseResultTest, WalkOfBatches)
{
    // A rowCount of -1 means that the count is not compared in that case.
    const struct {
        const char* sql;
        std::vector<unsigned> tables;
        JXDBStatus::ErrorCode end;
        long vendorError;
        long rowCount;
    } cases[] = {
        {"select a from t", {1}, JXDBStatus::EndOfFetch, 0, 3},
        {"select 1; select 2, 3", {1, 2}, JXDBStatus::EndOfFetch, 0, 1},
        {"update t set b = 'x' where a > 1", {}, JXDBStatus::EndOfFetch, 0, 2},
        {"select a from nosuch", {}, JXDBStatus::ServerError, 208, -1},
        // A row-less statement does not hide what follows it in the batch.
        {"update t set b = 'y' where a = 1; select a, b from t", {2}, JXDBStatus::EndOfFetch, 0, 3},
        {"update t set b = 'z' where a = 1; insert into t values (null, 'n')", {}, JXDBStatus::ServerError, 515, -1},
        {"set transaction isolation level 2", {}, JXDBStatus::EndOfFetch, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Walk w = walk(database, connection, c.sql);
        EXPECT_EQ(w.tables, c.tables);
        EXPECT_EQ(w.end, c.end);
        EXPECT_EQ(w.vendorError, c.vendorError);
        // Only the cases that end in an error, and the set statement, leave the count out.
        if (c.rowCount != -1) {
            EXPECT_EQ(w.rowCount, c.rowCount);
        }
    }
}

// The count is asked for without any call of table() before it, so it must not depend on a walk by
// the caller. The rows with a of 1 and 2 go, hence 2.
TEST_F(SybaseResultTest, RowCountBeforeAnyTable)
{
    JXDBResult result = database.executeSql("delete from t where a < 3", connection);
    EXPECT_EQ(result.rowCount(), 2);
}

// Columns i and v are declared not null, yet the result describes all four as nullable. The sink
// test, which describes through a sink made with CursorOp, expects 0 for a not null column.
TEST_F(SybaseResultTest, DescribedColumnsAreAllNullable)
{
    run("create table m (i int not null, v varchar(10) not null, c money null, n numeric(12,3) null)");
    JXDBResult result = database.executeSql("select i, v, c, n from m", connection);
    JXDBSchema schema = result.table().schema();
    // Fatal on a mismatch, because the loop and the checks after it index four entries.
    ASSERT_EQ(schema.entries(), 4u);
    const struct { const char* name; JXDBValue::ValueType type; int native; } columns[] = {
        {"i", JXDBValue::Long, CS_INT_TYPE}, {"v", JXDBValue::String, CS_CHAR_TYPE},
        {"c", JXDBValue::Decimal, CS_MONEY_TYPE}, {"n", JXDBValue::Decimal, CS_NUMERIC_TYPE}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(schema[i].name(), columns[i].name);
        EXPECT_EQ(schema[i].type(), columns[i].type);
        EXPECT_EQ(schema[i].nativeType(), columns[i].native);
        EXPECT_EQ(schema[i].nullAllowed(), 1);
    }
    EXPECT_EQ(schema[1].storageLength(), 10u);
    EXPECT_EQ(schema[3].precision(), 12);
    EXPECT_EQ(schema[3].scale(), 3);
}

TEST_F(SybaseResultTest, ANewStatementIsNotSpoiltByTheLastOnesLeftovers)
{
    // A query read in part, then an update: the update's own count and end.
    JXDBResult partial = database.executeSql("select a from t", connection);
    // One row of three is read and the reader stays open while the same connection runs the
    // update.
    JXDBReader reader = partial.table().reader(connection);
    ASSERT_TRUE(reader());
    Walk update = walk(database, connection, "update t set b = 'q'");
    EXPECT_TRUE(update.tables.empty());
    EXPECT_EQ(update.rowCount, 3);
    // The earlier result, asked again, describes nothing of the later statement.
    EXPECT_FALSE(partial.table().isValid());
    // A query read to its end and exhausted, then another query: its first table is right.
    Walk first = walk(database, connection, "select a, b from t");
    Walk second = walk(database, connection, "select b from t");
    EXPECT_EQ(second.tables, std::vector<unsigned>{1});
    JXDBStatus isolation = connection.setIsolation(JXDBConnection::IsolationLevel1);
    EXPECT_TRUE(isolation.isValid());
}

TEST_F(SybaseResultTest, ResultsOfAnEarlierStatementNeverReadTheLatest)
{
    JXDBResult earlier = database.executeSql("select a from t order by a", connection);
    JXDBTable earlierRows = earlier.table();
    // Set before the reader is made: its first call then fetches the rows with a of 1 and 2
    // together. The first is handed out at once, the second is still buffered when the later
    // statement runs, and the third was never fetched.
    SybaseServer::handle(connection)->rowsPerFetch(2);
    JXDBReader earlierReader = earlierRows.reader(connection);
    ASSERT_TRUE(earlierReader());
    JXDBResult later = database.executeSql("select b from t order by a", connection);
    // The earlier result gives nothing more, and leaves the later one's rows alone.
    JXDBTable stale = earlier.table();
    EXPECT_EQ(stale.status().errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_EQ(earlier.rowCount(), -1);
    // The earlier reader hands out the row it had fetched, then stops.
    EXPECT_TRUE(earlierReader());
    EXPECT_FALSE(earlierReader());
    EXPECT_EQ(earlierReader.status().errorCode(), JXDBStatus::InvalidUsage);
    JXDBReader laterReader = later.table().reader(connection);
    // A count below 3 would mean that the earlier result or reader had consumed rows of the later
    // statement.
    int rows = 0;
    while (laterReader())
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(laterReader.status().errorCode(), JXDBStatus::EndOfFetch);
}

TEST_F(SybaseResultTest, AnErrorReportedAtTheEndOfTheWalkStaysItsReason)
{
    JXDBResult result = database.executeSql("select a from t", connection);
    JXDBReader reader = result.table().reader(connection);
    while (reader()) {
    }
    // Reported by the call that reaches the end of the results.
    CS_CONNECTION* csconn = SybaseServer::handle(connection)->csconn();
    // The rows are already drained, so the next table() call meets the message together with the
    // end of the results. The error must win over EndOfFetch, and the result must keep it.
    ctlibtest::injectServerMessage(csconn, 50000, 16, "reported at the end");
    JXDBTable end = result.table();
    EXPECT_EQ(end.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(end.status().vendorError1(), 50000);
    EXPECT_EQ(result.status().vendorError1(), 50000);
    // Once at the end, asking again does not call Client-Library on the idle command.
    ctlibtest::setCallLog(true);
    // Logging starts only after the end was reached, so the log holds just the calls made by this
    // repeated request.
    EXPECT_FALSE(result.table().isValid());
    std::vector<std::string> calls = ctlibtest::callLog();
    ctlibtest::setCallLog(false);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ct_results"), 0);
}

// The function gives 1 for a statement that succeeds without rows, and 0 both for one the server
// refuses and for one that returns rows. Blanks around the text do no harm.
TEST_F(SybaseResultTest, SendAndExecute)
{
    CS_COMMAND* command = SybaseServer::handle(connection)->cscommand();
    EXPECT_EQ(jxdbSendAndExecute(command, " use  master "), 1);
    EXPECT_EQ(jxdbSendAndExecute(command, " use appdb"), 1);
    EXPECT_EQ(jxdbSendAndExecute(command, "insert into t values (null, 'x')"), 0);
    EXPECT_EQ(jxdbSendAndExecute(command, "select a from t"), 0);
    // The next statement still works.
    Walk w = walk(database, connection, "select a from t");
    EXPECT_EQ(w.tables, std::vector<unsigned>{1});
}

TEST_F(SybaseResultTest, TracedStatementsAreLinesWithTheirTime)
{
    std::ostringstream trace;
    auto tracer = std::make_shared<JXDBTracer>(&trace);
    // The tracer is set before a second connection is opened, and the traced statements run on
    // that one rather than on the fixture's.
    database.imp()->setTracer(tracer);
    JXDBConnection traced = database.connection();
    ASSERT_TRUE(traced.isValid());
    // Drops whatever opening the connection wrote, since isTraceLine accepts exactly one line and
    // nothing else.
    trace.str("");
    JXDBResult result = database.executeSql("select a from t", traced);
    EXPECT_TRUE(isTraceLine(trace.str(), "select a from t")) << trace.str();

    trace.str("");
    traced.beginTransaction();
    traced.rollbackTransaction();
    EXPECT_NE(trace.str().find(" SQL> BEGIN TRANSACTION\n"), std::string::npos) << trace.str();
    EXPECT_NE(trace.str().find(" SQL> ROLLBACK TRANSACTION\n"), std::string::npos) << trace.str();

    // Switched off on the shared tracer, which takes effect on the open connection without a new
    // one.
    tracer->setOn(JXDBTracer::SqlTrace, false);
    trace.str("");
    database.executeSql("select a from t", traced);
    EXPECT_TRUE(trace.str().empty());
}

TEST_F(SybaseResultTest, DeadConnection)
{
    JXDBResult result = database.executeSql("select a from t", connection);
    // Marked dead between the execution and the walk, so the loss is first met by table(). A
    // statement sent afterwards has no count, and a null connection counts as dead.
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    JXDBTable table = result.table();
    EXPECT_EQ(table.status().errorCode(), JXDBStatus::NotConnected);
    JXDBResult other = database.executeSql("select a from t", connection);
    EXPECT_EQ(other.rowCount(), -1);
    EXPECT_EQ(jxdbConnectionDead(SybaseServer::handle(connection)->csconn()), 1);
    EXPECT_EQ(jxdbConnectionDead(nullptr), 1);
}

}  // namespace
