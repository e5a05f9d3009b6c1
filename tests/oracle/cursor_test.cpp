// The Oracle cursor: the statements it sends (FOR UPDATE [OF], positioned UPDATE and DELETE by
// ROWID, INSERT with placeholders), LONG values whole both ways, the texts of its refusals, and the
// ways a walk ends.
#include <cstdint>
#include <string>
#include <vector>

#include "JXDBCursor.h"
#include "JXDBSchema.h"
#include "JXDBTable.h"
#include "oracle_session.h"

namespace {

// Table T starts each test with the rows "1 b1 c1", "2 b2 c2" and "3 b3 c3", and the expected
// texts below count on them. Positions start at 0, so the LONG column C is position 2 of SELECT A,
// B, C.
class OracleCursor : public OracleTest {
protected:
    void SetUp() override
    {
        OracleTest::SetUp();
        connection = connect();
        run(connection, "CREATE TABLE T (A NUMBER(10), B VARCHAR2(10), C LONG)");
        for (int i = 1; i <= 3; ++i)
            run(connection, "INSERT INTO T (A, B, C) VALUES (" + std::to_string(i) + ", 'b" + std::to_string(i) +
                                "', 'c" + std::to_string(i) + "')");
    }

    // The access defaults to Write, so a test that only reads and does not want FOR UPDATE added
    // has to pass Read.
    JXDBCursor open(const char* sql, JXDBCursor::CursorAccess access = JXDBCursor::Write,
                    const JXDBSchema& columns = JXDBSchema())
    {
        JXDBCursor cursor = database.cursor(sql, columns, connection, JXDBCursor::Sequential, access);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a cursor.
        EXPECT_TRUE(cursor.isValid()) << cursor.status().message().data();
        return cursor;
    }

    // The statements sent since the journal was last cleared.
    std::vector<std::string> sent() { return server->statements(); }

    // The server's rows as "A B C" (C as its length when longer than 20 bytes).
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        // Reads through the server object and not through the cursor's connection, so tests that
        // begin a transaction commit before they call rows(). Ordering by A means that a row whose
        // A was changed from 2 to 5 comes last.
        for (const auto& r : server->query("SELECT A, B, C FROM T ORDER BY A")) {
            std::string c = r[2].value_or("NULL");
            out.push_back(r[0].value_or("NULL") + " " + r[1].value_or("NULL") + " " +
                          (c.size() > 20 ? std::to_string(c.size()) : c));
        }
        return out;
    }

    JXDBConnection connection;
};

// The order of the names is kept and becomes the order of the FOR UPDATE OF list.
JXDBSchema columnsNamed(std::initializer_list<const char*> names)
{
    JXDBSchema columns;
    for (const char* name : names)
        columns.appendColumn(JXDBColumn(name));
    return columns;
}

TEST_F(OracleCursor, AWriteCursorLocksWhatItReads)
{
    oci7test::clearJournal();
    // Each cursor here is a temporary destroyed at the end of its statement; only the text it sent
    // matters. A column list yields FOR UPDATE OF with those names, no list yields a bare FOR
    // UPDATE, and a Read cursor adds nothing even when given a list.
    open("SELECT A, B FROM T", JXDBCursor::Write, columnsNamed({"A", "B"}));
    open("SELECT A, B FROM T", JXDBCursor::Write);
    open("SELECT A, B FROM T", JXDBCursor::Read, columnsNamed({"A"}));
    // No SELECT is given here: the table builds it from the column list, and the same list then
    // names the columns to lock.
    database.table("T").cursor(columnsNamed({"A", "B"}), connection, JXDBCursor::Sequential, JXDBCursor::Write);
    EXPECT_EQ(sent(), (std::vector<std::string>{"SELECT A, B FROM T FOR UPDATE OF A, B", "SELECT A, B FROM T FOR UPDATE",
                                                "SELECT A, B FROM T", "SELECT A, B FROM T FOR UPDATE OF A, B"}));
}

TEST_F(OracleCursor, AColumnOfTheUpdateListThatIsNoNameIsRefusedBeforeAnythingIsSent)
{
    oci7test::clearJournal();
    // Pasted behind FOR UPDATE OF, this text would carry on the statement instead of naming a
    // column. The check has to come before the first call, which is why the journal must stay
    // empty and not merely lack a parse.
    JXDBCursor cursor = database.cursor("SELECT A FROM T", columnsNamed({"A NOWAIT; DELETE FROM T --"}), connection,
                                        JXDBCursor::Sequential, JXDBCursor::Write);
    EXPECT_EQ(cursor.status().errorCode(), JXDBStatus::InvalidUsage) << cursor.status().message().data();
    EXPECT_EQ(calls(), std::vector<std::string>()) << "not even a cursor is opened";
}

TEST_F(OracleCursor, UpdateWritesTheBoundColumnsAndBindsTheLongOne)
{
    // Begun before the cursor opens, so that the rows locked by FOR UPDATE stay locked until the
    // commit below.
    ASSERT_TRUE(connection.beginTransaction().isValid());
    JXDBCursor cursor = open("SELECT A, B, C FROM T");
    int32_t a = 0;
    JXCString c;
    // bind takes the column at the current position and moves on to the next. After A the position
    // is B, and setPosition(2) skips it, so B stays unbound and must not appear in the UPDATE.
    cursor.bind(JXDBValue::Long, &a);
    ASSERT_TRUE(cursor.setPosition(2).isValid());
    cursor.bind(JXDBValue::String, &c);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(c, "c2");
    // Set only after the fetches, since each fetch overwrites the bound variables.
    a = 5;
    c = JXCString(std::string(100000, 'L'));
    oci7test::clearJournal();
    JXDBStatus updated = cursor.updateRow("T");
    ASSERT_TRUE(updated.isValid()) << updated.message().data();
    // Placeholder :1 is the ROWID, so a bound column takes its position plus 2: C at position 2
    // becomes :4. A short number is written as a literal, while the LONG value goes through a
    // placeholder.
    EXPECT_EQ(sent(), std::vector<std::string>{"UPDATE T SET A = 5,C = :4 WHERE ROWID = :1"});
    ASSERT_TRUE(connection.commitTransaction().isValid());
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 b1 c1", "3 b3 c3", "5 b2 100000"}));
}

TEST_F(OracleCursor, AValueTooLongForALiteralIsBoundAndNeverCut)
{
    run(connection, "CREATE TABLE R (K NUMBER(10), BYTES RAW(255), TXT VARCHAR2(2000))");
    run(connection, "INSERT INTO R (K, BYTES, TXT) VALUES (1, HEXTORAW('01'), 'x')");
    JXDBCursor cursor = open("SELECT K, BYTES, TXT FROM R");
    int32_t k = 0;
    JXDBBlob bytes;
    JXCString text;
    cursor.bind(JXDBValue::Long, &k);
    cursor.bind(JXDBValue::Blob, &bytes);
    cursor.bind(JXDBValue::String, &text);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    // One byte more than RAW(255) holds, and below it 2001 characters, one more than
    // VARCHAR2(2000) holds. A value cut to its column's size would be accepted silently, so only
    // an overlong one shows that nothing is cut.
    std::vector<unsigned char> long256(256, 0xab);
    bytes = JXDBBlob(long256.data(), 256);
    text = JXCString(std::string(2001, 't'));
    oci7test::clearJournal();
    JXDBStatus updated = cursor.updateRow("R");
    // The numbering is by position here too: BYTES at 1 becomes :3 and TXT at 2 becomes :4, while
    // K fits into the text as a literal.
    EXPECT_EQ(sent(), std::vector<std::string>{"UPDATE R SET K = 1,BYTES = :3,TXT = :4 WHERE ROWID = :1"});
    EXPECT_EQ(updated.errorCode(), JXDBStatus::ServerError) << updated.message().data();
    EXPECT_EQ(updated.vendorError1(), 1401) << "too long for the columns, and so refused";
    // The refusal covers the whole statement, so the row still holds the values inserted at the
    // start.
    EXPECT_EQ(server->query("SELECT HEX(BYTES), TXT FROM R")[0],
              (std::vector<std::optional<std::string>>{"01", "x"}));
}

TEST_F(OracleCursor, LongValuesArriveWholeAndNullStaysNull)
{
    // The repeating alphabet makes a lost or misplaced piece visible, which a run of one letter
    // would not, unless it is shifted by a multiple of 26 bytes.
    std::string big(200000, ' ');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    server->query("UPDATE T SET C = '" + big + "' WHERE A = 1");
    server->query("UPDATE T SET C = NULL WHERE A = 2");
    JXDBCursor cursor = open("SELECT C FROM T ORDER BY A", JXDBCursor::Read);
    JXCString c;
    cursor.bind(JXDBValue::String, &c);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(c.str(), big);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    // The variable still held the 200000 bytes of the first row. A NULL empties it, and only
    // isNull tells it from an empty text.
    EXPECT_TRUE(cursor.isNull(0));
    EXPECT_EQ(c, "");
}

TEST_F(OracleCursor, ALongColumnBoundToANumberFailsTheUpdate)
{
    server->query("UPDATE T SET C = '42' WHERE A = 1");
    JXDBCursor cursor = open("SELECT A, B, C FROM T");
    int32_t a = 0, wrong = 0;
    cursor.bind(JXDBValue::Long, &a);
    ASSERT_TRUE(cursor.setPosition("C").isValid());
    // Reading works, because the text "42" converts to a number. Writing back does not: the LONG
    // column cannot be updated from a number variable, and the failure is a TypeConversion that
    // leaves all three rows as they were.
    cursor.bind(JXDBValue::Long, &wrong);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(wrong, 42);
    JXDBStatus updated = cursor.updateRow("T");
    EXPECT_EQ(updated.errorCode(), JXDBStatus::TypeConversion) << updated.message().data();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 b1 42", "2 b2 c2", "3 b3 c3"}));
}

TEST_F(OracleCursor, DeleteIsParsedOnceForItsTableAndAgainForAnother)
{
    run(connection, "CREATE TABLE OTHER (A NUMBER(10))");
    run(connection, "INSERT INTO OTHER (A) VALUES (1)");
    ASSERT_TRUE(connection.beginTransaction().isValid());
    JXDBCursor cursor = open("SELECT A FROM T");
    int32_t a = 0;
    cursor.bind(JXDBValue::Long, &a);
    oci7test::clearJournal();
    // Two rows are deleted but the journal shows one statement, since the parsed DELETE is kept
    // and run again with the next ROWID.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cursor.fetchRow().isValid());
        JXDBStatus deleted = cursor.deleteRow("T");
        ASSERT_TRUE(deleted.isValid()) << deleted.message().data();
    }
    EXPECT_EQ(sent(), std::vector<std::string>{"DELETE T WHERE ROWID = :1"});

    // The ROWID of a row of T names no row of OTHER: nothing of either goes.
    ASSERT_TRUE(cursor.fetchRow().isValid());
    // Another table name makes the kept statement useless, so a second one is parsed. The ROWID
    // still comes from the current row of T, hence error 1410.
    JXDBStatus elsewhere = cursor.deleteRow("OTHER");
    EXPECT_EQ(sent(), (std::vector<std::string>{"DELETE T WHERE ROWID = :1", "DELETE OTHER WHERE ROWID = :1"}));
    EXPECT_EQ(elsewhere.errorCode(), JXDBStatus::ServerError) << elsewhere.message().data();
    EXPECT_EQ(elsewhere.vendorError1(), 1410);
    ASSERT_TRUE(connection.commitTransaction().isValid());
    EXPECT_EQ(rows(), std::vector<std::string>{"3 b3 c3"});
    EXPECT_EQ(server->query("SELECT A FROM OTHER").size(), 1u);
}

TEST_F(OracleCursor, AChangeOfARowThatIsGoneIsNotFound)
{
    ASSERT_TRUE(connection.beginTransaction().isValid());
    JXDBCursor cursor = open("SELECT A, B FROM T");
    int32_t a = 0;
    JXCString b;
    cursor.bind(JXDBValue::Long, &a);
    cursor.bind(JXDBValue::String, &b);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_TRUE(cursor.deleteRow("T").isValid());
    b = "gone";
    // Both calls run before the loop body, in the order written, and both still hold the ROWID of
    // the deleted row. The server finds no row to change, and this must come back as NotFound
    // rather than as success.
    for (JXDBStatus failed : {cursor.updateRow("T"), cursor.deleteRow("T")}) {
        EXPECT_EQ(failed.errorCode(), JXDBStatus::NotFound) << failed.message().data();
        EXPECT_TRUE(failed.message().contains("the current row is gone")) << failed.message().data();
    }
    ASSERT_TRUE(connection.commitTransaction().isValid());
    EXPECT_EQ(rows(), (std::vector<std::string>{"2 b2 c2", "3 b3 c3"}));
}

TEST_F(OracleCursor, InsertWritesTheBoundValuesTheFetchedOnesAndBindsTheLongOne)
{
    // A Read cursor is enough for insertRow, which needs neither a lock nor a current row.
    JXDBCursor cursor = open("SELECT A, B, C FROM T ORDER BY A", JXDBCursor::Read);
    int32_t a = 7;
    JXCString c("long one");
    cursor.bind(JXDBValue::Long, &a);
    ASSERT_TRUE(cursor.setPosition(2).isValid());
    cursor.bind(JXDBValue::String, &c);

    // Before any fetch the unbound column is NULL.
    oci7test::clearJournal();
    a = 7;
    JXDBStatus first = cursor.insertRow("T");
    ASSERT_TRUE(first.isValid()) << first.message().data();
    // An INSERT has no ROWID to bind, so a column takes its position plus 1: C at position 2 is :3
    // here, where an UPDATE uses :4.
    EXPECT_EQ(sent(), std::vector<std::string>{"INSERT INTO T (A ,B ,C  ) VALUES ( 7 ,NULL ,:3 )"});

    // After a fetch it is the value fetched.
    ASSERT_TRUE(cursor.fetchRow().isValid());
    // The fetch has just written 1 into a and "c1" into c, so both are set again before the
    // insert.
    a = 8;
    c = "another";
    oci7test::clearJournal();
    ASSERT_TRUE(cursor.insertRow("T").isValid());
    // B has no variable, so the value of the current row, 'b1', is written as a literal.
    EXPECT_EQ(sent(), std::vector<std::string>{"INSERT INTO T (A ,B ,C  ) VALUES ( 8 ,'b1' ,:3 )"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 b1 c1", "2 b2 c2", "3 b3 c3", "7 NULL long one", "8 b1 another"}));

    // An unbound LONG column is left out.
    JXDBCursor plain = open("SELECT A, C FROM T", JXDBCursor::Read);
    plain.bind(JXDBValue::Long, &a);
    a = 9;
    oci7test::clearJournal();
    ASSERT_TRUE(plain.insertRow("T").isValid());
    // A LONG column without a variable is dropped from both lists, unlike B above, which was
    // written as NULL before the first fetch.
    EXPECT_EQ(sent(), std::vector<std::string>{"INSERT INTO T (A  ) VALUES ( 9  )"});
}

TEST_F(OracleCursor, TheTextsOfItsRefusals)
{
    JXDBCursor cursor = open("SELECT A, B FROM T");
    int32_t a = 0;
    // Neither a row nor a bound variable exists yet, and the missing row is reported first. After
    // the fetch below the same call complains about the missing values instead.
    EXPECT_EQ(cursor.updateRow("T").message(), "Invalid usage: JXDBCursor (no row fetched for updateRow)");
    EXPECT_EQ(cursor.deleteRow("T").message(), "Invalid usage: JXDBCursor (no row fetched for deleteRow)");
    EXPECT_EQ(cursor.insertRow("T").message(), "Invalid usage: JXDBCursor (no bound values for insertRow)");
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(cursor.updateRow("T").message(), "Invalid usage: JXDBCursor (no bound values for updateRow)");
    // Two columns have positions 0 and 1, so 2 is already past the end.
    EXPECT_EQ(cursor.setPosition(2).message(), "Invalid position: JXDBCursor (- setPosition)");
    EXPECT_EQ(cursor.fetchRow(JXDBCursor::Last).message(), "Not supported: Positions other than Next (Oracle)");
    EXPECT_TRUE(cursor.setPosition("b").isValid()) << "names compare ignoring case";
    // isNull has no status to return. For a bad position it answers 0 and leaves the error in
    // status(), so a 0 alone does not prove that a value is there.
    EXPECT_EQ(cursor.isNull(2), 0);
    EXPECT_EQ(cursor.status().message(), "Invalid position: JXDBCursor (- isNull)");

    JXDBCursor bound = open("SELECT A FROM T");
    bound.bind(JXDBValue::Long, &a);
    // The first bind moved past the only column, so the second finds no position left, and the
    // error is kept in the cursor's status.
    bound.bind(JXDBValue::Long, &a);
    EXPECT_EQ(bound.status().message(), "Invalid position: JXDBCursor (- appendValue)");
    JXDBCursor scrolling = database.cursor("SELECT A FROM T", connection, JXDBCursor::Scrolling);
    EXPECT_EQ(scrolling.status().message(), "Not supported: Cursor types other than Sequential (Oracle)");
}

TEST_F(OracleCursor, TheEndIsRememberedAndAFetchFailureIsReturned)
{
    JXDBCursor cursor = open("SELECT A FROM T", JXDBCursor::Read);
    int32_t a = 0;
    cursor.bind(JXDBValue::Long, &a);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cursor.fetchRow().isValid());
    // The three rows are used up by the loop, so the fourth fetch is the one that meets the end.
    EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::EndOfFetch);
    oci7test::clearJournal();
    EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::EndOfFetch);
    EXPECT_EQ(calls("ofen"), std::vector<std::string>()) << "the end asks the server nothing";

    JXDBCursor failing = open("SELECT A FROM T", JXDBCursor::Read);
    failing.bind(JXDBValue::Long, &a);
    ASSERT_TRUE(failing.fetchRow().isValid());
    // Injected after a good fetch, so that the error strikes in the middle of the walk. It must
    // come back as a server error and not be taken for the end of the rows.
    oci7test::injectError("ofen", 3114);
    JXDBStatus failed = failing.fetchRow();
    EXPECT_EQ(failed.errorCode(), JXDBStatus::ServerError) << failed.message().data();
    EXPECT_EQ(failed.vendorError1(), 3114);
    EXPECT_EQ(failing.fetchRow().vendorError1(), 3114) << "and every later call says so";
    EXPECT_EQ(failing.status().vendorError1(), 3114);
}

TEST_F(OracleCursor, WhatFailedToOpenIsClosedAndAScrollingCursorOpensNothing)
{
    oci7test::clearJournal();
    database.cursor("SELECT A FROM T", connection, JXDBCursor::Scrolling);
    EXPECT_EQ(calls(), std::vector<std::string>());

    // The fixture's connection has opened and closed things of its own; the counts below must
    // cover only this one cursor.
    oci7test::resetCounters();
    oci7test::injectError("oparse", 900);
    {
        // oopen succeeds and the parse then fails, so the cursor owns an open area although it is
        // not usable. The area is closed by the destructor at the end of this block: no oclose
        // inside it, one after it.
        JXDBCursor broken = database.cursor("SELECT A FROM T", connection);
        EXPECT_EQ(broken.status().vendorError1(), 900);
        EXPECT_EQ(oci7test::callCount("oclose"), 0u);
    }
    EXPECT_EQ(oci7test::callCount("oopen"), 1u);
    EXPECT_EQ(oci7test::callCount("oclose"), 1u) << "the area opened is closed";
}

TEST_F(OracleCursor, ExactNumbersOfEveryDigitAndBothSigns)
{
    run(connection, "CREATE TABLE BIG (K NUMBER(5), E NUMBER(38,2))");
    // 36 digits before the point and 2 after fill NUMBER(38,2) exactly. A double keeps about 15 to
    // 17 significant digits, so a value passing through one would not come back equal.
    const std::string positive = "123456789012345678901234567890123456.78";
    run(connection, "INSERT INTO BIG (K, E) VALUES (1, " + positive + ")");
    run(connection, "INSERT INTO BIG (K, E) VALUES (2, -" + positive + ")");
    JXDBCursor cursor = open("SELECT E FROM BIG ORDER BY K", JXDBCursor::Read);
    JXDecimalPortable e;
    cursor.bind(JXDBValue::Decimal, &e);
    for (const std::string& expected : {positive, "-" + positive}) {
        JXDBStatus fetched = cursor.fetchRow();
        ASSERT_TRUE(fetched.isValid()) << fetched.message().data();
        EXPECT_EQ(e.asString().str(), expected);
    }
}

}  // namespace
