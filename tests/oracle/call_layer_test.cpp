// The call layer: which statements run, how errors arrive, binds and the SQL trace.
#include <sstream>
#include <string>
#include <vector>

#include "JXDBDatabaseImp.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBResultImp.h"
#include "JXDBTracer.h"
#include "ociapr.h"
#include "oracle_session.h"

namespace {

// Tests start from three rows with IDs 1 to 3 and an empty call journal, so whatever they find in
// the journal comes from their own statements.
class OracleCallLayer : public OracleTest {
protected:
    void SetUp() override
    {
        OracleTest::SetUp();
        connection = connect();
        // ID is NOT NULL so that an insert without it brings a server error; NAME accepts NULL so
        // that an insert of ID alone succeeds.
        run(connection, "CREATE TABLE ITEMS (ID NUMBER(10) NOT NULL, NAME VARCHAR2(20) NULL)");
        for (int id = 1; id <= 3; ++id)
            run(connection, "INSERT INTO ITEMS (ID, NAME) VALUES (" + std::to_string(id) + ", 'n')");
        // This comes last on purpose: the setup's own parses and executes would otherwise be
        // counted by tests that expect one call or none.
        oci7test::clearJournal();
    }

    long count(const std::string& table)
    {
        // The rows are counted from a query put to the server object, not through the connection
        // under test.
        return static_cast<long>(server->query("SELECT * FROM " + table).size());
    }

    JXDBConnection connection;
};

// Oracle carries out DDL while parsing it, so CREATE TABLE needs no oexec, and a SELECT is not
// executed until rows are wanted. The other statements take effect only when executed.
TEST_F(OracleCallLayer, ExecutesWhatTheParseDoesNotRun)
{
    const struct {
        const char* sql;
        bool executed;
    } cases[] = {
        {"INSERT INTO ITEMS (ID, NAME) VALUES (4, 'x')", true},
        {"UPDATE ITEMS SET NAME = 'y' WHERE ID <= 3", true},
        {"DELETE FROM ITEMS WHERE ID = 4", true},
        {"SAVEPOINT S1", true},
        {"COMMIT", true},
        {"LOCK TABLE ITEMS IN EXCLUSIVE MODE", true},
        {"ROLLBACK", true},
        {"BEGIN NULL; END;", true},
        {"CREATE TABLE MORE (A NUMBER(5))", false},
        {"SELECT ID FROM ITEMS", false},
    };
    // The cases share one connection and run in order: row 4 is inserted before it is deleted, and
    // the ROLLBACK after LOCK TABLE ends the transaction holding the lock.
    for (const auto& c : cases) {
        // Clearing inside the loop ties the recorded calls to a single statement.
        oci7test::clearJournal();
        JXDBResult result = database.executeSql(c.sql, connection);
        std::vector<std::string> execs = calls("oexec");
        // Only the presence of an oexec is compared with the expectation, whereas the parse count
        // next to it must be exactly one.
        EXPECT_EQ(!execs.empty(), c.executed) << c.sql << ": " << result.status().message().data();
        EXPECT_EQ(calls("oparse").size(), 1u) << c.sql;
    }
    EXPECT_EQ(count("MORE"), 0);
}

TEST_F(OracleCallLayer, RowCountOfTheLastStatement)
{
    JXDBResult update = database.executeSql("UPDATE ITEMS SET NAME = 'z'", connection);
    EXPECT_EQ(update.rowCount(), 3);
    JXDBResult insert = database.executeSql("INSERT INTO ITEMS (ID) VALUES (9)", connection);
    EXPECT_EQ(insert.rowCount(), 1);
    // A failed statement must report -1, not the 1 left over from the insert before it.
    JXDBResult failed = database.executeSql("UPDATE NOT_THERE SET A = 1", connection);
    EXPECT_EQ(failed.rowCount(), -1);
    // Three rows from the setup plus the one inserted here; the failed update added nothing.
    EXPECT_EQ(count("ITEMS"), 4);
}

TEST_F(OracleCallLayer, ServerErrorsCarryTheirVendorFields)
{
    // Leaving out the NOT NULL column makes the server itself raise 1400, so this error needs no
    // injection.
    JXDBResult missing = database.executeSql("INSERT INTO ITEMS (NAME) VALUES ('no id')", connection);
    EXPECT_EQ(missing.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(missing.status().vendorError1(), 1400);

    // The SELECT is valid, so the error comes from the injection alone. The number has no message
    // text on record, which brings out the fallback wording checked below.
    oci7test::injectError("oparse", 31999);
    JXDBResult unknown = database.executeSql("SELECT ID FROM ITEMS", connection);
    EXPECT_EQ(unknown.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(unknown.status().vendorError1(), 31999);
    EXPECT_NE(unknown.status().message().index("-no error message available-"), JXCString::npos)
        << unknown.status().message().data();

    // 1403 is Oracle's "no data found". It becomes EndOfFetch instead of ServerError, yet the
    // vendor number is kept.
    oci7test::injectError("oexec", 1403);
    JXDBResult noData = database.executeSql("DELETE FROM ITEMS WHERE ID = 1", connection);
    EXPECT_EQ(noData.status().errorCode(), JXDBStatus::EndOfFetch);
    EXPECT_EQ(noData.status().vendorError1(), 1403);
}

// A status that already holds an error must come back unchanged in the result, before any call
// reaches the server. DROP TABLE is used because its effect would be plain to see.
TEST_F(OracleCallLayer, NothingRunsUnderAnEarlierError)
{
    JXDBStatus failed;
    failed.setError(JXDBStatus::InvalidUsage, 0, "earlier", 0, 0);
    JXDBResultImp* result = JXDBOracleCallInterface::executeSql("DROP TABLE ITEMS", connection, &failed);
    EXPECT_EQ(result->status().errorCode(), JXDBStatus::InvalidUsage);
    // executeSql hands back a bare pointer here, and the caller has to delete it.
    delete result;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(count("ITEMS"), 3);
}

TEST_F(OracleCallLayer, LongValuesAreBoundByPlaceholder)
{
    run(connection, "CREATE TABLE DOCS (ID NUMBER(10), BODY LONG NULL)");
    JXCString body(100000, 'a');
    // The differing last character shows a value that was cut or shifted, which the length alone
    // might not. Index 99999 here is position 100000 in SQL, which counts from 1.
    body[99999] = 'z';
    // One status passes through parse and bind, so a single check afterwards covers both.
    JXDBStatus status = connection.status();
    auto* handle = static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
    JXDBOracleCallInterface::parse(1, "INSERT INTO DOCS (ID, BODY) VALUES (1, :1)", connection, &status);
    // The bind follows the parse because a placeholder exists only in a parsed statement. OCI
    // reads bound data at execution, and body is still alive at the oexec below.
    JXDBOracleCallInterface::bindString(&body, 1, handle, &status);
    ASSERT_TRUE(status.isValid()) << status.message().data();
    ASSERT_EQ(oexec(handle->cda()), 0);
    ServerRows rows = server->query("SELECT length(BODY), substr(BODY, 100000, 1) FROM DOCS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "100000");
    EXPECT_EQ(rows[0][1].value_or(""), "z");
}

TEST_F(OracleCallLayer, BindOnAClosedCursorFailsCleanly)
{
    // The handle is taken while the connection is open, and then used after the close to reach the
    // closed cursor. The expected 1001 is Oracle's "invalid cursor".
    auto* handle = static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
    connection.close();
    JXCString value("x");
    JXDBStatus status;
    JXDBOracleCallInterface::bindString(&value, 1, handle, &status);
    EXPECT_EQ(status.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(status.vendorError1(), 1001);
}

// The statements of a trace, each written as "mm/dd/YYYY HH:MM:SS SQL> text" and a blank line;
// an entry of any other form ends the list.
std::vector<std::string> tracedStatements(const std::string& trace)
{
    // A 'd' stands for a digit and other characters for themselves. Only digits are checked, not
    // whether they form a real date.
    static const char shape[] = "dd/dd/dddd dd:dd:dd SQL> ";
    // sizeof counts the terminating zero, so one is taken off, leaving 25 characters.
    const size_t prefix = sizeof shape - 1;
    std::vector<std::string> statements;
    size_t at = 0;
    while (at < trace.size()) {
        size_t end = trace.find("\n\n", at);
        // This check comes before the character loop, which may then read the whole prefix without
        // running past the entry.
        if (end == std::string::npos || end - at < prefix)
            break;
        for (size_t i = 0; i < prefix; ++i) {
            char c = trace[at + i];
            if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i])
                return statements;
        }
        statements.push_back(trace.substr(at + prefix, end - at - prefix));
        // Steps over both newlines to the start of the next entry.
        at = end + 2;
    }
    return statements;
}

TEST_F(OracleCallLayer, TraceWritesEachStatementWithItsTime)
{
    std::ostringstream out;
    database.imp()->setTracer(std::make_shared<JXDBTracer>(&out, JXDBTracer::SqlTrace));
    run(connection, "UPDATE ITEMS SET NAME = 'a'");
    run(connection, "DELETE FROM ITEMS WHERE ID = 3");
    // The text is copied out before the stream is emptied further down, and it also serves as the
    // failure message.
    std::string traced = out.str();
    std::vector<std::string> statements = tracedStatements(traced);
    EXPECT_EQ(statements, (std::vector<std::string>{"UPDATE ITEMS SET NAME = 'a'", "DELETE FROM ITEMS WHERE ID = 3"}))
        << traced;

    // Empty SQL is parsed (and fails there) but not traced.
    out.str("");
    // The two statements above were parsed as well; without this the count of one for the empty
    // statement would not hold.
    oci7test::clearJournal();
    JXDBResult empty = database.executeSql("", connection);
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(calls("oparse").size(), 1u);
    EXPECT_EQ(out.str(), "");

    // Off: nothing.
    database.imp()->tracer().setOn(JXDBTracer::SqlTrace, false);
    run(connection, "UPDATE ITEMS SET NAME = 'b'");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
