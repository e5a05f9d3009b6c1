// The Oracle read path: describe, array fetch sized from the budget, every datatype, LONG values
// piece by piece, and the ways a read can end.
#include "JXDBCompoundSelector.h"
#include "JXDBExpr.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleReaderImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBReader.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "oracle_session.h"
#include "ociapr.h"

namespace {

// Works out how many rows one array fetch takes from a byte budget, a column count and the bytes
// of one row. With one column of 8 bytes, 28 bytes go off the budget first: (102400 - 28) / 8 =
// 12796, rounded down. Three columns of 2004 bytes make rows of 6012 bytes, and 17 fit. The result
// stays within bounds: a budget of 10 bytes still gives 1 row, and a huge one stops at 32767.
TEST(OracleFetchSizing, RowsFollowTheBudget)
{
    EXPECT_EQ(JXDBOracleReaderImp::rowsForBudget(102400, 1, 4 + 4), 12796u);
    EXPECT_EQ(JXDBOracleReaderImp::rowsForBudget(102400, 3, 3 * (2000 + 4)), 17u);
    EXPECT_EQ(JXDBOracleReaderImp::rowsForBudget(10, 2, 16), 1u);
    EXPECT_EQ(JXDBOracleReaderImp::rowsForBudget(1000000000, 1, 8), 32767u);
}

// Gives each test its own connection. The statements of a connection share one cursor, so a new
// statement takes it away from a reader that is still open; several tests below depend on that.
class OracleReadPath : public OracleTest {
protected:
    void SetUp() override
    {
        // The base part must run first, because connect() comes from it.
        OracleTest::SetUp();
        connection = connect();
    }

    // Builds a query without running it. The columns are selected in the order given, which is the
    // order in which a reader hands them out. Callers may still add an order before calling
    // reader() or execute().
    JXDBSelector selectAll(const char* tableName, std::initializer_list<const char*> columns)
    {
        JXDBTable table = database.table(tableName);
        JXDBSelector selector = database.selector();
        for (const char* column : columns)
            selector << table[column];
        return selector;
    }

    // The cast is not checked at run time, so the connection must be an Oracle one. Tests use the
    // handle to set the fetch budget and to reach the cursor for direct calls.
    JXDBOracleSystemHandle* handle() { return static_cast<JXDBOracleSystemHandle*>(connection.systemHandle()); }

    // The row counts asked for by the fetch calls, as the journal has them.
    std::vector<std::string> fetches()
    {
        std::vector<std::string> out;
        // Keeps the execute-and-fetch call and the later array fetches, in journal order. The
        // entry's text starts with the row count, so what is kept of it ends at the first space,
        // giving for example "ofen 3".
        for (const oci7test::JournalEntry& e : oci7test::journal())
            if (e.call == "oexfet" || e.call == "ofen")
                out.push_back(e.call + " " + e.text.substr(0, e.text.find(' ')));
        return out;
    }

    // Fills the table with 1 to rows, one INSERT each. These statements use the connection's
    // cursor and are journalled, so call this before opening a reader and before clearing the
    // journal.
    void fillNumbers(const char* table, int rows)
    {
        run(connection, std::string("CREATE TABLE ") + table + " (N NUMBER(10) NOT NULL)");
        for (int i = 1; i <= rows; ++i)
            run(connection, std::string("INSERT INTO ") + table + " (N) VALUES (" + std::to_string(i) + ")");
    }

    // Runs an INSERT whose placeholder :1 takes `body` as a LONG value.
    void insertWithLong(const char* sql, const JXCString& body)
    {
        // Parse and bind are given the same status, which is looked at once before the statement
        // runs.
        JXDBStatus status = connection.status();
        JXDBOracleCallInterface::parse(1, sql, connection, &status);
        JXDBOracleCallInterface::bindString(&body, 1, handle(), &status);
        // In a helper, ASSERT leaves the helper alone: the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(status.isValid()) << status.message().data();
        ASSERT_EQ(oexec(handle()->cda()), 0);
    }

    JXDBConnection connection;
};

TEST_F(OracleReadPath, EveryDatatypeOfTheTypeTables)
{
    // NUMBER appears in three forms because its precision and scale decide the value type: scale 0
    // reads as Long, scale 2 as Decimal, and no precision at all as Double, like FLOAT.
    run(connection,
        "CREATE TABLE KINDS (I NUMBER(38,0), D NUMBER(10,2), F FLOAT, N NUMBER, W DATE, R RAW(4), C CHAR(3), "
        "V VARCHAR2(10), L LONG RAW NULL)");
    run(connection,
        "INSERT INTO KINDS VALUES (-7, 12.34, 0.5, 3.25, TO_DATE('1998/07/04 13:05:09','YYYY/MM/DD HH24:MI:SS'), "
        "HEXTORAW('0A1B2C3D'), 'ab', 'text', HEXTORAW('00FF00FF00FF'))");
    JXDBSelector selector = selectAll("KINDS", {"I", "D", "F", "N", "W", "R", "C", "V", "L"});
    JXDBReader reader = selector.reader(connection);
    // The first call moves to the first row; values can be taken after it returned true.
    ASSERT_TRUE(reader());
    JXDBValue i, d, f, n, w, r, c, v, l;
    reader >> i >> d >> f >> n >> w >> r >> c >> v >> l;
    EXPECT_EQ(i.type(), JXDBValue::Long);
    EXPECT_EQ(i.asLong(), -7);
    EXPECT_EQ(d.type(), JXDBValue::Decimal);
    // Compared as decimals, so 12.34 must arrive exactly and not by way of a binary double.
    EXPECT_EQ(d.asDecimal(), JXDecimalPortable("12.34"));
    EXPECT_EQ(f.type(), JXDBValue::Double);
    EXPECT_EQ(f.asDouble(), 0.5);
    EXPECT_EQ(n.type(), JXDBValue::Double);
    EXPECT_EQ(n.asDouble(), 3.25);
    EXPECT_EQ(w.type(), JXDBValue::DateTime);
    EXPECT_EQ(w.asDateTime(), JXDBDateTime(1998, 7, 4, 13, 5, 9));
    EXPECT_EQ(r.type(), JXDBValue::Blob);
    EXPECT_EQ(r.asBlob(), JXDBBlob("\x0A\x1B\x2C\x3D", 4));
    EXPECT_EQ(c.type(), JXDBValue::String);
    // CHAR(3) pads 'ab' with a blank to three characters, so the first two are compared.
    EXPECT_EQ(c.asString().subString(0, 2), "ab");
    EXPECT_EQ(v.asString(), "text");
    EXPECT_EQ(l.type(), JXDBValue::Blob);
    // The zero bytes show that the length comes from the server and not from a terminator.
    EXPECT_EQ(l.asBlob(), JXDBBlob("\x00\xFF\x00\xFF\x00\xFF", 6));
    EXPECT_FALSE(reader());
    // The normal end also makes reader() return false; the status is what tells it from a failure.
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch);
}

TEST_F(OracleReadPath, DatesTravelBothWays)
{
    run(connection, "CREATE TABLE WHEN_ (W DATE)");
    JXDBDateTime when(2024, 3, 31, 0, 30, 59);
    // The phrase book turns the value into a complete SQL expression, so no quotes are added here.
    run(connection, std::string("INSERT INTO WHEN_ (W) VALUES (") +
                        JXDBValue(when).asString(database.phraseBook()).data() + ")");
    // Asks the server directly. Otherwise a mistake made alike in writing and reading would cancel
    // out. Hour 0 also shows that the hour is not written as 12.
    EXPECT_EQ(server->query("SELECT W FROM WHEN_")[0][0].value_or(""), "2024-03-31 00:30:59");
    // The selector is a temporary, gone at the end of this statement; the reader has to work
    // without it.
    JXDBReader reader = selectAll("WHEN_", {"W"}).reader(connection);
    ASSERT_TRUE(reader());
    JXDBDateTime back;
    reader >> back;
    EXPECT_EQ(back, when);
}

TEST_F(OracleReadPath, ArrayFetchSizedFromTheBudget)
{
    fillNumbers("NUMS", 5);
    oci7test::clearJournal();
    JXDBReader reader = selectAll("NUMS", {"N"}).reader(connection);
    int rows = 0;
    while (reader())
        ++rows;
    EXPECT_EQ(rows, 5);
    // One call is enough: five rows do not fill a batch of 12796, which already shows that the end
    // was reached.
    EXPECT_EQ(fetches(), std::vector<std::string>{"oexfet 12796"});

    // Three per fetch: a full batch is followed at once by the next fetch.
    handle()->fetchSize(28 + 3 * 8);
    oci7test::clearJournal();
    JXDBReader small = selectAll("NUMS", {"N"}).reader(connection);
    std::vector<int> seen;
    while (small()) {
        int v;
        small >> v;
        seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    // The first batch brings 1, 2, 3 and is full, so a second is asked for. It brings 4 and 5,
    // falls short of three, and no third fetch follows.
    EXPECT_EQ(fetches(), (std::vector<std::string>{"oexfet 3", "ofen 3"}));
}

TEST_F(OracleReadPath, LongValuesArriveWholeOneRowPerFetch)
{
    run(connection, "CREATE TABLE DOCS (ID NUMBER(10), BODY LONG NULL, TAIL VARCHAR2(5))");
    JXCString body;
    // The running alphabet makes a lost, repeated or swapped piece visible, which one repeated
    // letter would not.
    for (int i = 0; i < 150000; ++i)
        body.append(static_cast<char>('a' + i % 26));
    insertWithLong("INSERT INTO DOCS (ID, BODY, TAIL) VALUES (1, :1, 'end')", body);
    run(connection, "INSERT INTO DOCS (ID, BODY, TAIL) VALUES (2, NULL, 'none')");
    run(connection, "INSERT INTO DOCS (ID, BODY, TAIL) VALUES (3, 'ab', 'short')");

    oci7test::clearJournal();
    JXDBSelector selector = selectAll("DOCS", {"ID", "BODY", "TAIL"});
    // Fixes the row order, as the checks below expect the long, the null and the short value in
    // turn.
    selector.orderBy(1);
    JXDBReader reader = selector.reader(connection);
    JXDBValue id, text, tail;
    ASSERT_TRUE(reader());
    reader >> id >> text >> tail;
    EXPECT_EQ(text.asString().length(), 150000u);
    // EXPECT_TRUE keeps a failure from printing both 150000-byte strings.
    EXPECT_TRUE(text.asString() == body);
    // TAIL follows the LONG in the select list, so the piecewise read must not disturb the columns
    // after it.
    EXPECT_EQ(tail.asString(), "end");
    ASSERT_TRUE(reader());
    reader >> id >> text >> tail;
    // The same variable held the long text just before; a null must replace it.
    EXPECT_TRUE(text.isNull());
    ASSERT_TRUE(reader());
    reader >> id >> text >> tail;
    EXPECT_EQ(text.asString(), "ab");
    EXPECT_FALSE(reader());
    // A LONG column brings the batch down to one row, whatever the budget would allow.
    EXPECT_EQ(fetches().front(), "oexfet 1");
    EXPECT_GE(calls("oflng").size(), 3u);
}

TEST_F(OracleReadPath, IntegerThatDoesNotFitIsReportedAfterTheRowsBeforeIt)
{
    // NUMBER(12) holds 5000000000, but a 32-bit integer ends at 2147483647.
    run(connection, "CREATE TABLE BIG (N NUMBER(12) NOT NULL)");
    for (const char* n : {"1", "2", "3", "4", "5000000000"})
        run(connection, std::string("INSERT INTO BIG (N) VALUES (") + n + ")");
    // In the first batch, and in a later one.
    for (unsigned long fetchSize : {102400ul, 28ul + 3 * 8}) {
        // With 102400 the five rows arrive in one batch. With 28 + 3 * 8 the batches are 1, 2, 3
        // and then 4 with the large one. The outcome must be the same.
        SCOPED_TRACE(fetchSize);
        handle()->fetchSize(fetchSize);
        JXDBSelector selector = selectAll("BIG", {"N"});
        // Puts the large number last, so there are good rows before it in its own batch.
        selector.orderBy(1);
        JXDBReader reader = selector.reader(connection);
        std::vector<int> seen;
        while (reader()) {
            int v;
            reader >> v;
            seen.push_back(v);
        }
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::ServerError);
        // Oracle's error for a column value that overflows an integer.
        EXPECT_EQ(reader.status().vendorError1(), 1455);
    }
}

TEST_F(OracleReadPath, ReaderWhoseQueryWasReplacedStopsWithInvalidUsage)
{
    fillNumbers("NUMS", 10);
    handle()->fetchSize(28 + 3 * 8);
    JXDBReader reader = selectAll("NUMS", {"N"}).reader(connection);
    ASSERT_TRUE(reader());
    connection.isolation();  // another statement on the same connection cursor
    // Counts the row already taken above. The other two of its batch follow, and the next fetch is
    // refused because the cursor now holds another statement.
    int rows = 1;
    while (reader())
        ++rows;
    EXPECT_EQ(rows, 3) << "the batch already fetched is still handed out";
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::InvalidUsage);
}

TEST_F(OracleReadPath, FirstFetchFailureIsReported)
{
    fillNumbers("NUMS", 2);
    // Set after the table is filled and before the reader is made, so it strikes this query's
    // first fetch.
    oci7test::injectError("oexfet", 1012);
    JXDBReader reader = selectAll("NUMS", {"N"}).reader(connection);
    // The failure shows as a reader without rows, and the server's number is kept in the status.
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(reader.status().vendorError1(), 1012);
}

TEST_F(OracleReadPath, SyntaxErrorSurfacesBeforeAnyFetch)
{
    fillNumbers("NUMS", 1);
    JXDBTable table = database.table("NUMS");
    JXDBSelector selector = database.selector();
    // Building the query accepts the unknown name; the server is the one to refuse it.
    selector << table["NO_SUCH_COLUMN"];
    oci7test::clearJournal();
    JXDBResult result = selector.execute(connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError);
    // Oracle's "invalid identifier". The error is already in the result of execute(), so no fetch
    // may be in the journal.
    EXPECT_EQ(result.status().vendorError1(), 904);
    EXPECT_TRUE(fetches().empty());
}

TEST_F(OracleReadPath, IntoIsRefusedAndTheSelectorStaysUsable)
{
    fillNumbers("NUMS", 2);
    JXDBSelector selector = selectAll("NUMS", {"N"});
    selector.into("COPY");
    EXPECT_EQ(selector.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_NE(selector.status().message().index("SELECT ... INTO <table>"), JXCString::npos);
    EXPECT_NE(selector.status().message().index("Oracle"), JXCString::npos);
    // The refused clause must leave no trace in the statement's text, although the selector's
    // status keeps the error.
    EXPECT_EQ(selector.asString().index("INTO"), JXCString::npos) << selector.asString().data();
}

TEST_F(OracleReadPath, ResultHandsOutOneTableThenTheEnd)
{
    fillNumbers("NUMS", 2);
    JXDBResult result = selectAll("NUMS", {"N"}).execute(connection);
    JXDBTable first = result.table();
    EXPECT_TRUE(result.isValid());
    ASSERT_EQ(first.numberOfColumns(), 1u);
    EXPECT_EQ(first.column(0).name(), "N");
    // Oracle's own type code for NUMBER, kept beside the library's value type.
    EXPECT_EQ(first.column(0).nativeType(), 2);
    // Called for its effect on the status: the one table was handed out, so asking again gives the
    // end of fetch.
    result.table();
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::EndOfFetch);

    // A statement without a select list describes no columns.
    JXDBResult update = database.executeSql("UPDATE NUMS SET N = N + 1", connection);
    EXPECT_EQ(update.table().numberOfColumns(), 0u);
}

TEST_F(OracleReadPath, LongSelectListNamesAreCutToThirtyOneBytes)
{
    fillNumbers("NUMS", 1);
    JXDBTable table = database.table("NUMS");
    JXDBSelector selector = database.selector();
    selector << jxdbName("A_VERY_LONG_COLUMN_ALIAS_OF_FORTY_BYTES_", table["N"]);
    JXDBResult result = selector.execute(connection);
    JXDBTable described = result.table();
    ASSERT_EQ(described.numberOfColumns(), 1u);
    // The alias has 40 bytes. Its first 31 end inside FORTY, after "FOR".
    EXPECT_EQ(described.column(0).name(), "A_VERY_LONG_COLUMN_ALIAS_OF_FOR");
}

TEST_F(OracleReadPath, MinusOfTwoSelectors)
{
    fillNumbers("NUMS", 4);
    JXDBTable table = database.table("NUMS");
    JXDBSelector all = selectAll("NUMS", {"N"});
    JXDBSelector some = database.selector(table["N"] == JXDBExpr(2));
    some << table["N"];
    // Rows of the first query that are not in the second: 1, 2, 3, 4 without 2.
    JXDBCompoundSelector rest = all.compound(JXDBPhraseBook::Minus, some);
    // The order belongs to the compound query, as a set operation promises none of its own.
    rest.orderBy(1);
    JXDBReader reader = rest.reader(connection);
    std::vector<int> seen;
    while (reader()) {
        int v;
        reader >> v;
        seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
}


TEST_F(OracleReadPath, FailingPieceReadIsReportedAtItsRowAndNeverHandedOut)
{
    run(connection, "CREATE TABLE DOCS (ID NUMBER(10), BODY LONG NULL)");
    // Together with the other two texts this gives lengths of 150000, 18 and 12, which the loop
    // checks for each row handed out.
    JXCString big(150000, 'b');
    insertWithLong("INSERT INTO DOCS (ID, BODY) VALUES (1, :1)", big);
    run(connection, "INSERT INTO DOCS (ID, BODY) VALUES (2, 'a long enough text')");
    run(connection, "INSERT INTO DOCS (ID, BODY) VALUES (3, 'the last one')");

    // Row 1 takes four piece reads (three pieces and the empty one), rows 2 and 3 two each.
    const struct {
        unsigned skip;  // piece reads that succeed before the one that fails
        // The ids of the rows that must come out before the failure.
        std::vector<int> handedOut;
    } cases[] = {
        {0, {}},      // the first piece of the first row
        {2, {}},      // a later piece of the first row: its value is cut and must not come out
        {4, {1}},     // the first piece of the second row
        {7, {1, 2}},  // the end-of-value read of the third row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skip);
        // Removes what the case before may have left, so that the skip count starts afresh.
        oci7test::clearInjections();
        // The piece reads are numbered across rows: 1 to 4 belong to row 1, 5 and 6 to row 2, 7
        // and 8 to row 3. Skipping 7 thus fails read 8, when the text of row 3 has arrived but its
        // end is not confirmed.
        oci7test::injectError("oflng", 1002, c.skip);
        JXDBSelector selector = selectAll("DOCS", {"ID", "BODY"});
        selector.orderBy(1);
        JXDBReader reader = selector.reader(connection);
        std::vector<int> seen;
        while (reader()) {
            int id;
            JXCString body;
            reader >> id >> body;
            seen.push_back(id);
            EXPECT_EQ(body.length(), id == 1 ? 150000u : id == 2 ? 18u : 12u);
        }
        EXPECT_EQ(seen, c.handedOut);
        // A cut value must end in an error; EndOfFetch would look like a complete result.
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::ServerError);
        EXPECT_EQ(reader.status().vendorError1(), 1002);
    }
}

TEST_F(OracleReadPath, SecondReaderOfOneResultTableStopsTheFirst)
{
    fillNumbers("NUMS", 10);
    handle()->fetchSize(28 + 3 * 8);
    JXDBSelector selector = selectAll("NUMS", {"N"});
    selector.orderBy(1);
    JXDBResult result = selector.execute(connection);
    JXDBTable table = result.table();
    JXDBReader first = table.reader(connection);
    std::vector<int> firstRows;
    int v = 0;
    ASSERT_TRUE(first());
    first >> v;
    firstRows.push_back(v);

    // The second reader runs the query again on the same cursor without a new parse.
    JXDBReader second = table.reader(connection);
    // Rows 2 and 3 come from the batch the first reader already holds. Its next fetch must notice
    // that the cursor was executed again, even though the statement is the same.
    while (first()) {
        first >> v;
        firstRows.push_back(v);
    }
    EXPECT_EQ(firstRows, (std::vector<int>{1, 2, 3})) << "only the first reader's own batch";
    EXPECT_EQ(first.status().errorCode(), JXDBStatus::InvalidUsage);

    std::vector<int> secondRows;
    while (second()) {
        second >> v;
        secondRows.push_back(v);
    }
    // The first reader was refused before this loop ran. Had it fetched from the shared cursor
    // instead, rows would be missing here.
    EXPECT_EQ(secondRows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(second.status().errorCode(), JXDBStatus::EndOfFetch);
}

TEST_F(OracleReadPath, ResultWhoseStatementWasReplacedDescribesNothing)
{
    fillNumbers("NUMS", 2);
    JXDBResult result = selectAll("NUMS", {"N"}).execute(connection);
    run(connection, "UPDATE NUMS SET N = N + 10");
    // The columns are described when the table is asked for, not at execute(). By now the cursor
    // holds the UPDATE, whose description would be wrong for this result.
    JXDBTable table = result.table();
    EXPECT_EQ(table.numberOfColumns(), 0u);
    EXPECT_EQ(table.status().errorCode(), JXDBStatus::InvalidUsage);

    // Nor does one whose connection was closed since.
    JXDBResult early = selectAll("NUMS", {"N"}).execute(connection);
    connection.close();
    // Neither table() nor reader() throws or stops here; the reason for the empty read is carried
    // on to the reader's status.
    JXDBReader reader = early.table().reader(connection);
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::NotConnected);
}


TEST_F(OracleReadPath, ReaderOfAClosedConnectionStopsWithNotConnected)
{
    fillNumbers("NUMS", 10);
    handle()->fetchSize(28 + 3 * 8);
    JXDBReader reader = selectAll("NUMS", {"N"}).reader(connection);
    ASSERT_TRUE(reader());
    connection.close();
    int rows = 1;
    while (reader())
        ++rows;
    // One row taken before the close and two more from the batch in memory. The fetch after them
    // needs the server and reports NotConnected.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::NotConnected);
}

}  // namespace
