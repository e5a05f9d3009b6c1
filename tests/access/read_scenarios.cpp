// The read path every access library must pass, through the core's handles only: statements with
// executeSql, rows with the core's selectors and readers, on a fresh embedded server per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBCompoundSelector.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "access_backend.h"
#include "scenario_session.h"

namespace {

// Covers nulls on both sides of a row: row 2 has a null NAME beside a real BORN, row 3 the
// reverse, so a null in one column must not disturb its neighbour.
TEST_P(ReadScenario, RowsRoundTripThroughExecuteSqlAndTheSelector)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
    const JXDBPhraseBook& book = s.database.phraseBook();
    s.run(createTable(book, "PEOPLE"));
    JXDBDateTime born(1998, 7, 4, 13, 5, 9);
    s.run(insertRow(book, "PEOPLE", 1, JXDBValue("O'Hara"), JXDBValue(born)));
    s.run(insertRow(book, "PEOPLE", 2, JXDBValue(JXDBValue::String), JXDBValue(born)));
    s.run(insertRow(book, "PEOPLE", 3, JXDBValue("Chan"), JXDBValue(JXDBValue::DateTime)));

    JXDBReader reader = s.selectAll("PEOPLE").reader(s.connection);
    ASSERT_TRUE(reader.isValid()) << reader.status().message().data();
    struct Row {
        JXDBValue id, name, born;
    };
    std::vector<Row> rows;
    // Each reader() call moves to the next row; the extractions must then follow the order of the
    // select list, ID, NAME, BORN.
    while (reader()) {
        Row row;
        reader >> row.id >> row.name >> row.born;
        rows.push_back(row);
    }
    // The loop also stops on an error, so only the EndOfFetch code shows that the rows ran out
    // normally.
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id.asInt(), 1);
    EXPECT_EQ(rows[0].name.asString(), "O'Hara");
    EXPECT_EQ(rows[0].born.asDateTime(), born);
    EXPECT_TRUE(rows[1].name.isNull());
    EXPECT_FALSE(rows[1].born.isNull());
    EXPECT_EQ(rows[2].name.asString(), "Chan");
    EXPECT_TRUE(rows[2].born.isNull());

    // Asks the server directly as well, so a mistake in writing cannot be hidden by a matching
    // mistake in reading. Column 1 is NAME, and an empty optional stands for null.
    ServerRows held = server->query("SELECT ID, NAME FROM PEOPLE ORDER BY ID");
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0][1].value_or("<null>"), "O'Hara");
    EXPECT_FALSE(held[1][1].has_value());
}

TEST_P(ReadScenario, ReadsEveryRowOnceAcrossBatchBorders)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid());
    // With 3 rows per fetch the counts give no row, a partial batch, exactly one full batch, one
    // row over, and two full batches plus one (3 + 3 + 1).
    for (int count : {0, 1, 3, 4, 7}) {
        SCOPED_TRACE(testing::Message() << count << " rows, 3 per fetch");
        std::string table = "BATCH" + std::to_string(count);
        s.makeTable(table, count);
        server->setRowsPerFetch(s.connection, 3);
        JXDBReader reader = s.selectAll(table).reader(s.connection);
        std::vector<int> ids = s.readIds(reader);
        std::vector<int> expected;
        for (int id = 1; id <= count; ++id)
            expected.push_back(id);
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
        // Asking again after the end must still give false, not fetch again or start over.
        EXPECT_FALSE(reader());
    }
}

TEST_P(ReadScenario, ManyRowsArriveInOrder)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid());
    s.run(createTable(s.database.phraseBook(), "MANY"));
    // One transaction holds all 1500 inserts, so they are committed together rather than one by
    // one.
    s.connection.beginTransaction();
    const int rows = 1500;
    for (int id = 1; id <= rows; ++id)
        s.run(insertRow(s.database.phraseBook(), "MANY", id, JXDBValue("x"), JXDBValue(JXDBDateTime(2020, 2, 29))));
    s.connection.commitTransaction();
    JXDBReader reader = s.selectAll("MANY").reader(s.connection);
    std::vector<int> ids = s.readIds(reader);
    // An ASSERT, because the loop below indexes ids up to rows - 1 and must not run on a shorter
    // vector.
    ASSERT_EQ(ids.size(), static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(ids[i], i + 1);
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch);
}

TEST_P(ReadScenario, CriterionSelectsRows)
{
    Session s(*server);
    s.makeTable("PICK", 5);
    JXDBTable table = s.database.table("PICK");
    // Each side of the OR matches a different row: the name finds row 4 and the number finds row
    // 2. Either half lost would leave one id.
    JXDBSelector selector = s.database.selector(table["NAME"] == JXDBExpr("row 4") || table["ID"] == JXDBExpr(2));
    // All three columns are selected, though only ids are compared, because readIds extracts ID,
    // NAME and BORN from each row.
    selector << table["ID"] << table["NAME"] << table["BORN"];
    selector.orderBy(1);
    JXDBReader reader = selector.reader(s.connection);
    EXPECT_EQ(s.readIds(reader), (std::vector<int>{2, 4}));
}

TEST_P(ReadScenario, UnionOfTwoSelectorsRunsAsOneStatement)
{
    Session s(*server);
    s.makeTable("HALVES", 4);
    JXDBTable table = s.database.table("HALVES");
    JXDBSelector low = s.database.selector(table["ID"] == JXDBExpr(1));
    low << table["ID"] << table["NAME"] << table["BORN"];
    JXDBSelector high = s.database.selector(table["ID"] == JXDBExpr(4));
    high << table["ID"] << table["NAME"] << table["BORN"];
    JXDBCompoundSelector both = low + high;
    // The order belongs to the compound, not to either half. Descending gives 4 before 1, the
    // reverse of the order in which the halves were added, so a dropped ORDER BY is likely to
    // show.
    both.orderBy(1, JXDBSelectorBase::Descending);
    // makeTable has already sent a CREATE TABLE and four INSERTs; clearing here lets the count
    // below cover the union alone.
    server->clearJournal();
    JXDBReader reader = both.reader(s.connection);
    EXPECT_EQ(s.readIds(reader), (std::vector<int>{4, 1}));
    std::vector<std::string> sent = server->statements();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("UNION"), std::string::npos) << sent[0];
}

TEST_P(ReadScenario, EmptyResultEndsAtOnce)
{
    Session s(*server);
    s.makeTable("VACANT", 0);
    JXDBReader reader = s.selectAll("VACANT").reader(s.connection);
    // No row is an ordinary end: the first call gives false with EndOfFetch, not an error code.
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    EXPECT_FALSE(reader());
}

TEST_P(ReadScenario, UnknownTableGivesTheServerErrorWithItsNumber)
{
    Session s(*server);
    JXDBResult result = s.database.executeSql("SELECT ID FROM NO_SUCH_TABLE", s.connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(result.status().vendorError1(), GetParam().unknownTableError);

    // The same error must come through the selector path. The status is checked after the first
    // reader() call, so the test accepts an error raised either on opening or on fetching.
    JXDBReader reader = s.selectAll("NO_SUCH_TABLE").reader(s.connection);
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(reader.status().vendorError1(), GetParam().unknownTableError);

    // The database's own status is not touched, and the next statement is not spoilt.
    EXPECT_TRUE(s.database.isValid());
    // run asserts success, so this proves that the same connection still takes statements after
    // two server errors.
    s.run(createTable(s.database.phraseBook(), "AFTER"));
}

TEST_P(ReadScenario, WrongPasswordGivesTheLogonError)
{
    // The bad password is expected to show on the connection; the status of the database handle is
    // not checked here.
    JXDBDatabase database = server->databaseWithPassword("not the password");
    JXDBConnection connection = database.connection();
    EXPECT_FALSE(connection.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(connection.status().vendorError1(), GetParam().logonFailureError);
    // A statement on the failed connection must give an invalid result. Its exact code is left
    // open.
    JXDBResult result = database.executeSql("SELECT 1 FROM NOWHERE", connection);
    EXPECT_FALSE(result.isValid());
}

TEST_P(ReadScenario, StatementOnAClosedConnectionGivesNotConnected)
{
    Session s(*server);
    s.makeTable("CLOSING", 1);
    // The table and its row are made first, since nothing can be sent through this connection once
    // it is closed.
    s.connection.close();
    server->clearJournal();
    JXDBResult result = s.database.executeSql("DELETE FROM CLOSING", s.connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::NotConnected);
    JXDBReader reader = s.selectAll("CLOSING").reader(s.connection);
    EXPECT_FALSE(reader());
    EXPECT_FALSE(reader.isValid());
    // Neither the DELETE nor the SELECT may have reached the server; the row still found by the
    // next check confirms it.
    EXPECT_TRUE(server->statements().empty());
    EXPECT_EQ(server->query("SELECT ID FROM CLOSING").size(), 1u);

    // An unbound connection handle is refused the same way.
    JXDBResult unbound = s.database.executeSql("DELETE FROM CLOSING", JXDBConnection());
    EXPECT_EQ(unbound.status().errorCode(), JXDBStatus::NotConnected);
}

TEST_P(ReadScenario, TransactionsInBothAutocommitModesAsTheServerHoldsThem)
{
    Session s(*server);
    const JXDBPhraseBook& book = s.database.phraseBook();
    s.run(createTable(book, "LEDGER"));
    // The count must leave out what s.connection has not committed: it stays at 2 after insert(4)
    // until the commit makes it 3.
    auto held = [&] { return server->query("SELECT ID FROM LEDGER ORDER BY ID").size(); };
    auto insert = [&](int id) { s.run(insertRow(book, "LEDGER", id, JXDBValue("t"), JXDBValue(JXDBValue::DateTime))); };

    // Autocommit on: each statement is kept; a transaction begun can be rolled back.
    insert(1);
    EXPECT_EQ(held(), 1u);
    s.connection.beginTransaction();
    EXPECT_TRUE(s.connection.inTransaction());
    insert(2);
    s.connection.rollbackTransaction();
    EXPECT_FALSE(s.connection.inTransaction());
    EXPECT_EQ(held(), 1u);
    // Kept without a commit, which shows that the rollback ended the transaction and autocommit is
    // in force again. Rows 1 and 3 make the count 2.
    insert(3);
    EXPECT_EQ(held(), 2u);

    // Autocommit off: nothing is kept before a commit, and a commit leaves it off.
    s.connection.setAutoCommit(0);
    // With autocommit off the connection counts as in a transaction at once, without
    // beginTransaction.
    EXPECT_TRUE(s.connection.inTransaction());
    insert(4);
    EXPECT_EQ(held(), 2u);
    s.connection.commitTransaction();
    EXPECT_EQ(held(), 3u);
    // No new transaction is begun after the commit, yet the rollback drops row 5 and the count
    // stays at 3.
    insert(5);
    s.connection.rollbackTransaction();
    EXPECT_EQ(held(), 3u);
    EXPECT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
}

}  // namespace

// Has the signature GoogleTest expects of a parameter name generator. It stands outside the
// unnamed namespace so that other sources can link to it. The names must be unique and hold only
// letters, digits and underscores.
std::string backendName(const ::testing::TestParamInfo<AccessBackend>& info)
{
    return info.param.name;
}
