// The Client-Library cursor: the requests it sends, the statements it writes for changes of the
// current row and inserts, its refusals with their texts, and its Client-Library structures when
// it fails, ends or outlives its connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JXDBCursor.h"
#include "JXDBSchema.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "sybase_session.h"

namespace {

using Texts = std::vector<std::string>;

// Each test starts from the same three rows and an empty journal, so expected requests and table
// contents can be compared whole. The database, connection and server come from the base fixture.
class SybaseCursorTest : public SybaseSessionTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the statements below already use its session
        // and server.
        SybaseSessionTest::SetUp();
        // Column a refuses NULL while b and c accept it, which lets the tests write NULL through
        // unbound or untyped columns.
        run("CREATE TABLE t (a int NOT NULL, b varchar(20) NULL, c float NULL)");
        run("INSERT INTO t VALUES (1, 'one', 1.5)");
        run("INSERT INTO t VALUES (2, 'two', 2.5)");
        run("INSERT INTO t VALUES (3, 'three', 3.5)");
        // Without this the CREATE and INSERT statements above would show up in the first journal
        // comparison of a test.
        server->clearJournal();
    }

    // The default query names all columns in table order. That matters for insertRow, which writes
    // its values without a column list, so the select order must match the table.
    JXDBCursor open(JXDBCursor::CursorAccess access, const char* sql = "SELECT a, b, c FROM t")
    {
        return database.cursor(sql, connection, JXDBCursor::Sequential, access);
    }

    // The journal as "kind name option: text" lines, each with the number of its send.
    static Texts requests()
    {
        Texts out;
        for (const ctlibtest::JournalEntry& e : ctlibtest::journal()) {
            std::string line = std::to_string(e.send) + " " + e.kind;
            if (!e.name.empty())
                line += " " + e.name;
            // CS_UNUSED marks a request that has no option; leaving it out gives "cursor open"
            // rather than a line with a meaningless number.
            if (e.option != CS_UNUSED)
                line += " " + std::to_string(e.option);
            if (!e.text.empty())
                line += ": " + e.text;
            out.push_back(line);
        }
        return out;
    }

    // The rows the server holds, as "a b c".
    Texts held()
    {
        Texts out;
        // Ordering by a makes the result independent of storage order, so held().back() is the row
        // with the highest a and held()[1] the second lowest.
        for (const auto& row : server->query("SELECT a, b, c FROM t ORDER BY a"))
            out.push_back(row[0].value_or("NULL") + " " + row[1].value_or("NULL") + " " + row[2].value_or("NULL"));
        return out;
    }
};

// Drops the send numbers, which rise across the whole process.
Texts withoutSends(const Texts& lines)
{
    Texts out;
    for (const std::string& line : lines)
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

// Runs the whole life of a cursor once per access mode. Opening must produce three requests in a
// fixed order, and destroying the object must produce one more.
TEST_F(SybaseCursorTest, DeclareRowsAndOpenGoInOneSendAndCloseDeallocates)
{
    for (JXDBCursor::CursorAccess access : {JXDBCursor::Read, JXDBCursor::Write}) {
        SCOPED_TRACE(access == JXDBCursor::Read ? "read" : "write");
        server->clearJournal();
        std::string name;
        {
            // The cursor lives in an inner block so that its destructor runs before the close
            // request is checked, within the same pass of the loop.
            JXDBCursor cursor = open(access);
            ASSERT_TRUE(cursor.isValid()) << cursor.status().message().data();
            name = cursor.name().data();
            Texts sent = requests();
            ASSERT_EQ(sent.size(), 3u);
            // The number before the first space is the send. Since numbers rise, equal ones on the
            // first and last line mean that the middle request went along too.
            EXPECT_EQ(sent[0].substr(0, sent[0].find(' ')), sent[2].substr(0, sent[2].find(' '))) << "one send";
            // The access mode reaches the server as the option of the declare: Read gives
            // CS_READ_ONLY, Write gives CS_FOR_UPDATE.
            const std::string option = std::to_string(access == JXDBCursor::Read ? CS_READ_ONLY : CS_FOR_UPDATE);
            EXPECT_EQ(withoutSends(sent), (Texts{"cursor declare " + name + " " + option + ": SELECT a, b, c FROM t",
                                                 "cursor rows 10", "cursor open"}));
            // Cleared while the cursor is still alive, so what the journal holds after the block
            // comes from the destructor.
            server->clearJournal();
        }
        // There is one request for both steps: the close carries CS_DEALLOC, so no separate
        // deallocate follows.
        EXPECT_EQ(withoutSends(requests()), (Texts{"cursor close " + std::to_string(CS_DEALLOC)}));
    }
    EXPECT_EQ(ctlibtest::liveHandles().commands, 1) << "only the connection's own command is left";
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

TEST_F(SybaseCursorTest, RowsPerFetchComesFromTheConnection)
{
    // The value is set before the cursor is opened because the rows request goes out with the
    // declare. Without such a call the tests see 10.
    SybaseServer::handle(connection)->rowsPerCursorFetch(3);
    JXDBCursor cursor = open(JXDBCursor::Read);
    ASSERT_TRUE(cursor.isValid());
    // Index 1 is the rows request, which stands between the declare and the open.
    EXPECT_EQ(withoutSends(requests())[1], "cursor rows 3");
}

// Follows one cursor through update, insert and delete. All three act on the variables and the row
// fetched last, so the order of the steps decides the expected texts.
TEST_F(SybaseCursorTest, UpdateWritesEveryColumnBackAndInsertWritesTheValuesInOrder)
{
    JXDBCursor cursor = open(JXDBCursor::Write);
    int32_t a = 0;
    JXCString b;
    // Each bind takes the next column, so a gets column 0 and b column 1. Column c stays without a
    // variable on purpose.
    cursor.bind(JXDBValue::Long, &a);
    cursor.bind(JXDBValue::String, &b);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_EQ(a, 2);
    b = "it's two";
    server->clearJournal();
    // Column c is not bound: it goes back as it was fetched.
    JXDBStatus updated = cursor.updateRow("t");
    ASSERT_TRUE(updated.isValid()) << updated.message().data();
    // Column a is written although it did not change, the quote in b is doubled, and c carries the
    // fetched 2.5 in exponent form. The statement has no WHERE clause: the cursor's current row
    // decides which row changes.
    EXPECT_EQ(withoutSends(requests()),
              (Texts{"cursor update t: UPDATE t SET a=2,b='it''s two',c=2.50000000000000000000000000000000000000e+00"}));
    EXPECT_EQ(held(), (Texts{"1 one 1.5", "2 it's two 2.5", "3 three 3.5"}));

    // The walk goes on after the change.
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(a, 3);
    // The row fetched last is now row 3. The insert takes 10 and 'ten' from the variables and 3.5
    // for the unbound c from that row.
    a = 10;
    b = "ten";
    server->clearJournal();
    JXDBStatus inserted = cursor.insertRow("t");
    ASSERT_TRUE(inserted.isValid()) << inserted.message().data();
    EXPECT_EQ(server->statements(),
              (Texts{"INSERT INTO t VALUES (10,'ten',3.50000000000000000000000000000000000000e+00 )"}));
    EXPECT_EQ(held().back(), "10 ten 3.5");

    // A row deleted through the cursor; the walk then ends.
    server->clearJournal();
    // The insert did not move the cursor, so the delete hits row 3, not the new row 10, even
    // though the variable a holds 10 by now.
    JXDBStatus deleted = cursor.deleteRow("t");
    ASSERT_TRUE(deleted.isValid()) << deleted.message().data();
    EXPECT_EQ(withoutSends(requests()), (Texts{"cursor delete t"}));
    EXPECT_EQ(held(), (Texts{"1 one 1.5", "2 it's two 2.5", "10 ten 3.5"}));
    // Row 10, inserted during the walk, is not visited: after row 3 the cursor is at its end.
    EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::EndOfFetch);
}

// A cursor opened for reading can insert too, as the insert is a statement of its own. With no
// fetched row to take values from, the unbound b and c become NULL.
TEST_F(SybaseCursorTest, InsertBeforeAnyFetchWritesNullForUnboundColumns)
{
    JXDBCursor cursor = open(JXDBCursor::Read);
    int32_t a = 7;
    cursor.bind(JXDBValue::Long, &a);
    server->clearJournal();
    JXDBStatus inserted = cursor.insertRow("t");
    ASSERT_TRUE(inserted.isValid()) << inserted.message().data();
    EXPECT_EQ(server->statements(), (Texts{"INSERT INTO t VALUES (7,NULL,NULL )"}));
    EXPECT_EQ(held().back(), "7 NULL NULL");
}

// Checks which misuse is reported by the call alone and which makes the cursor itself invalid, and
// that a refused change sends no statement.
TEST_F(SybaseCursorTest, TheRefusalsWithTheirTexts)
{
    JXDBCursor cursor = open(JXDBCursor::Write);
    ASSERT_TRUE(cursor.isValid());
    JXCString b;
    // Positions count from 0, so the next bind goes to column b and column a stays unbound. With
    // three columns the valid positions are 0 to 2, which is why 3 is refused below.
    ASSERT_TRUE(cursor.setPosition(1).isValid());
    cursor.bind(JXDBValue::String, &b);
    server->clearJournal();
    // The calls run in the listed order while the array is being built, all before the first
    // fetch; the loop afterwards just compares what they returned.
    struct Case {
        const char* what;
        JXDBStatus status;
        JXDBStatus::ErrorCode code;
        const char* text;
    } before[] = {
        {"update before a fetch", cursor.updateRow("t"), JXDBStatus::InvalidUsage,
         "JXDBCursor No row has been fetched to update."},
        {"delete before a fetch", cursor.deleteRow("t"), JXDBStatus::InvalidUsage,
         "JXDBCursor No row has been fetched to update."},
        {"insert, first column unbound", cursor.insertRow("t"), JXDBStatus::InvalidUsage,
         "JXDBCursorNo bound values for updateRow"},
        {"position past the last column", cursor.setPosition(3), JXDBStatus::InvalidPosition,
         "JXDBCursor - setPosition "},
        {"a name in another case", cursor.setPosition("B"), JXDBStatus::InvalidPosition, "JXDBCursor - setPosition "},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.errorCode(), c.code);
        EXPECT_TRUE(c.status.message().contains(c.text)) << c.status.message().data();
    }
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(b, "one") << "the column bound from its position";
    // A row is current now, so this refusal has another cause than the first one: column a, the
    // first, has no variable. An unbound later column would be written back as fetched.
    JXDBStatus unbound = cursor.updateRow("t");
    EXPECT_EQ(unbound.errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_TRUE(unbound.message().contains("JXDBCursorNo bound values for updateRow")) << unbound.message().data();
    EXPECT_EQ(server->statements(), Texts{});
    EXPECT_EQ(held(), (Texts{"1 one 1.5", "2 two 2.5", "3 three 3.5"}));
    EXPECT_TRUE(cursor.isValid()) << "refusals are the calls' own";

    // Binding past the last column is the cursor's own failure.
    JXDBCursor other = open(JXDBCursor::Read);
    int32_t a = 0;
    double c = 0;
    int32_t extra = 0;
    other.bind(JXDBValue::Long, &a);
    other.bind(JXDBValue::String, &b);
    other.bind(JXDBValue::Double, &c);
    EXPECT_TRUE(other.isValid());
    // Three binds have used up the three columns. This fourth one has no column left, and since
    // bind returns no status here, the error is read from the cursor.
    other.bind(JXDBValue::Long, &extra);
    EXPECT_EQ(other.status().errorCode(), JXDBStatus::InvalidPosition);
    EXPECT_TRUE(other.status().message().contains("JXDBCursor:appendValue")) << other.status().message().data();
    // Asking about a position beyond the last column yields 0 instead of an error.
    EXPECT_EQ(other.isNull(3), 0);
    // An insert starts binding from the first column again.
    ASSERT_TRUE(other.insertRow("t").isValid());
    // This bind lands on column 0 again, and the earlier InvalidPosition no longer shows in the
    // cursor's status.
    other.bind(JXDBValue::Long, &extra);
    EXPECT_TRUE(other.isValid()) << other.status().message().data();
}

// Three cursors that cannot come into being, each for a different reason and with its own code.
// The first two are refused before a request is sent.
TEST_F(SybaseCursorTest, CursorsTheServerOrTheLibraryCannotOffer)
{
    JXDBCursor scrolling = database.cursor("SELECT a FROM t", connection, JXDBCursor::Scrolling);
    EXPECT_EQ(scrolling.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_TRUE(scrolling.status().message().contains("Scrolling cursors not supported by "));
    EXPECT_TRUE(scrolling.status().message().contains("Sybase - Open client library"));
    EXPECT_EQ(requests(), Texts{}) << "nothing is sent for a scrolling cursor";

    // The capability is off just while this cursor is being opened and is restored before the
    // checks.
    ctlibtest::setCapability(CS_CAP_REQUEST, CS_REQ_CURSOR, CS_FALSE);
    JXDBCursor noCursors = open(JXDBCursor::Read);
    ctlibtest::setCapability(CS_CAP_REQUEST, CS_REQ_CURSOR, CS_TRUE);
    EXPECT_EQ(noCursors.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_TRUE(noCursors.status().message().contains("Cursors (Sybase)")) << noCursors.status().message().data();
    EXPECT_EQ(requests(), Texts{});
    // The capability is back by now, yet the fetch still fails: the cursor keeps the status it got
    // when it was opened.
    EXPECT_EQ(noCursors.fetchRow().errorCode(), JXDBStatus::NotSupported);

    JXDBConnection closed = database.connection();
    closed.close();
    JXDBCursor unconnected = database.cursor("SELECT a FROM t", closed);
    EXPECT_EQ(unconnected.status().errorCode(), JXDBStatus::NotConnected);
}

TEST_F(SybaseCursorTest, VariablesOfTypesThatCannotBeWritten)
{
    JXDBCursor cursor = open(JXDBCursor::Write);
    int8_t tiny = 0;
    cursor.bind(JXDBValue::Tiny, &tiny);
    // The bind itself accepted the type; the error appears when the fetch has to copy a value into
    // the variable.
    EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::TypeConversion) << "no accessor for a Tiny variable";

    // A variable without a type writes NULL; a text that is no number is refused.
    cursor.unbind();
    // Sends the next bind to column a, so the two variables that follow belong to a and b.
    ASSERT_TRUE(cursor.setPosition(0).isValid());
    int32_t a = 0;
    JXCString b;
    cursor.bind(JXDBValue::Long, &a);
    cursor.bind(JXDBValue::NoType, &b);
    // The failed fetch above already used up row 1, so this one reads row 2. That is why the
    // change is looked for in held()[1].
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_TRUE(cursor.updateRow("t").isValid());
    EXPECT_EQ(held()[1], "2 NULL 2.5");
    JXCString notANumber("abc");
    cursor.unbind();
    ASSERT_TRUE(cursor.setPosition(0).isValid());
    // The text variable is bound to the int column a, where "abc" cannot be written as a number.
    // Row 2 is still current, so the refusal comes from the conversion and happens before anything
    // is sent.
    cursor.bind(JXDBValue::String, &notANumber);
    server->clearJournal();
    EXPECT_EQ(cursor.updateRow("t").errorCode(), JXDBStatus::TypeConversion);
    EXPECT_EQ(server->statements(), Texts{});
}

TEST_F(SybaseCursorTest, ACursorThatFailedLeavesNoCursorOrCommandBehind)
{
    // The count is taken beforehand and compared after the block, so the test does not depend on
    // how many commands the session itself holds.
    const long commands = ctlibtest::liveHandles().commands;
    {
        JXDBCursor bad = database.cursor("SELECT a FROM no_such_table", connection);
        EXPECT_EQ(bad.status().errorCode(), JXDBStatus::ServerError);
        EXPECT_EQ(bad.status().vendorError1(), 208);
        int32_t a = 0;
        // A failed cursor can still be called: bind and unbind do nothing visible, fetchRow and
        // setPosition repeat the first error, and isNull answers 0.
        bad.bind(JXDBValue::Long, &a);
        EXPECT_EQ(bad.fetchRow().errorCode(), JXDBStatus::ServerError);
        EXPECT_EQ(bad.setPosition(0).errorCode(), JXDBStatus::ServerError);
        EXPECT_EQ(bad.isNull(0), 0);
        bad.unbind();
    }
    EXPECT_EQ(ctlibtest::liveHandles().commands, commands);
    // The name of the failed cursor is free again: another cursor declares without a clash.
    JXDBCursor good = open(JXDBCursor::Read);
    EXPECT_TRUE(good.isValid()) << good.status().message().data();
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

// A row is copied into the variables whole or not at all, and a row that fails is passed over
// rather than ending the walk.
TEST_F(SybaseCursorTest, ARowThatCannotBeFetchedWholeIsNotHandedOut)
{
    run("UPDATE t SET b = 'a rather long text' WHERE a = 2");
    // Character elements are held to the text limit: row 2's text does not fit.
    ASSERT_TRUE(SybaseServer::handle(connection)->textLimit(8).isValid());
    // Opened after the limit of 8 is set. The texts 'one' and 'three' have 3 and 5 characters and
    // fit; row 2's text has 18.
    JXDBCursor cursor = open(JXDBCursor::Write);
    int32_t a = 0;
    JXCString b;
    cursor.bind(JXDBValue::Long, &a);
    cursor.bind(JXDBValue::String, &b);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    ASSERT_EQ(a, 1);
    JXDBStatus cut = cursor.fetchRow();
    EXPECT_EQ(cut.errorCode(), JXDBStatus::VendorLib) << cut.message().data();
    // The int of row 2 would have fitted by itself, but it is held back because the text of the
    // same row did not.
    EXPECT_EQ(a, 1) << "nothing of the row was copied";
    EXPECT_EQ(b, "one");
    ASSERT_TRUE(cursor.fetchRow().isValid()) << "the walk goes on";
    EXPECT_EQ(a, 3);
}

// The connection closes first and the cursor object is destroyed later, at the end of the block.
// Its destructor must then leave the command alone that went away with the connection.
TEST_F(SybaseCursorTest, ACursorLeftOpenWhenItsConnectionClosesIsReleased)
{
    {
        JXDBCursor cursor = open(JXDBCursor::Write);
        int32_t a = 0;
        cursor.bind(JXDBValue::Long, &a);
        ASSERT_TRUE(cursor.fetchRow().isValid());
        connection.close();
        EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::NotConnected);
        EXPECT_EQ(cursor.updateRow("t").errorCode(), JXDBStatus::NotConnected);
        EXPECT_EQ(cursor.insertRow("t").errorCode(), JXDBStatus::NotConnected);
    }
    EXPECT_EQ(ctlibtest::misuseCount(), 0) << "nothing was asked of a dropped command";
    // Zero, not one as after an ordinary cursor, because the connection's own command is gone as
    // well.
    EXPECT_EQ(ctlibtest::liveHandles().commands, 0);
    EXPECT_EQ(ctlibtest::nullHandleCount(), 0);
}

// The cursor must keep its current row while the connection runs another statement, with
// autocommit on and off.
TEST_F(SybaseCursorTest, TheConnectionRunsOtherStatementsWhileACursorIsOpen)
{
    for (int autoCommit : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "autocommit " << autoCommit);
        connection.setAutoCommit(autoCommit);
        // The condition leaves rows 1 and 2, so the third fetch of each pass reports the end.
        JXDBCursor cursor = open(JXDBCursor::Write, "SELECT a, b, c FROM t WHERE a < 3");
        int32_t a = 0;
        JXCString b;
        double c = 0;
        cursor.bind(JXDBValue::Long, &a);
        cursor.bind(JXDBValue::String, &b);
        cursor.bind(JXDBValue::Double, &c);
        ASSERT_TRUE(cursor.fetchRow().isValid());
        // A statement of the connection between the cursor's fetches.
        auto other = rows("SELECT COUNT(*) FROM t");
        ASSERT_EQ(other.size(), 1u);
        // Row 1 is still current after the COUNT, so the update writes 9.25 there and the next
        // fetch moves on to row 2.
        c = 9.25;
        ASSERT_TRUE(cursor.updateRow("t").isValid());
        ASSERT_TRUE(cursor.fetchRow().isValid());
        EXPECT_EQ(a, 2);
        EXPECT_EQ(cursor.fetchRow().errorCode(), JXDBStatus::EndOfFetch);
        // With autocommit off the update belongs to an open transaction until this call; the
        // server is asked for the new value afterwards.
        ASSERT_TRUE(connection.commitTransaction().isValid());
        EXPECT_EQ(server->query("SELECT c FROM t WHERE a = 1")[0][0], "9.25");
        // Puts the old value back, since otherwise the second pass would find 9.25 even if its own
        // update had done nothing.
        run("UPDATE t SET c = 1.5 WHERE a = 1");
    }
}

}  // namespace
