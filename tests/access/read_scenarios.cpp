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

namespace {

using Key = JXDBPhraseBook;

std::string text(const JXCString& s)
{
    return std::string(s.data(), s.length());
}

// CREATE TABLE <name> (ID <int> NOT NULL, NAME <varchar>(40) NULL, BORN <date-time> NULL), in the
// library's own type names.
std::string createTable(const JXDBPhraseBook& book, const std::string& name)
{
    return std::string("CREATE TABLE ") + name + " (ID " + book[Key::IntTypeName] + " " + book[Key::NotNull] +
           ", NAME " + book[Key::VarCharTypeName] + "(40) " + book[Key::Null] + ", BORN " +
           book[Key::DateTimeTypeName] + " " + book[Key::Null] + ")";
}

std::string insertRow(const JXDBPhraseBook& book, const std::string& table, int id, const JXDBValue& name,
                      const JXDBValue& born)
{
    return "INSERT INTO " + table + " (ID, NAME, BORN) VALUES (" + text(JXDBValue::makeLong(id).asString(book)) +
           ", " + text(name.asString(book)) + ", " + text(born.asString(book)) + ")";
}

class Session {
public:
    explicit Session(AccessServer& server) : database(server.database()), connection(database.connection()) {}

    // Runs a statement that must succeed.
    void run(const std::string& sql) const
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    void makeTable(const std::string& name, int rows) const
    {
        run(createTable(database.phraseBook(), name));
        for (int id = 1; id <= rows; ++id)
            run(insertRow(database.phraseBook(), name, id, JXDBValue(("row " + std::to_string(id)).c_str()),
                          JXDBValue(JXDBDateTime(2000 + id % 50, 1 + id % 12, 1 + id % 28, id % 24, id % 60, 0))));
    }

    // SELECT ID, NAME, BORN FROM <table> ORDER BY 1 through the core's selector.
    JXDBSelector selectAll(const std::string& tableName) const
    {
        JXDBTable table = database.table(tableName.c_str());
        JXDBSelector selector = database.selector();
        selector << table["ID"] << table["NAME"] << table["BORN"];
        selector.orderBy(1);
        return selector;
    }

    std::vector<int> readIds(JXDBReader& reader) const
    {
        std::vector<int> ids;
        while (reader()) {
            int id = 0;
            JXCString name;
            JXDBDateTime born;
            reader >> id >> name >> born;
            ids.push_back(id);
        }
        return ids;
    }

    JXDBDatabase database;
    JXDBConnection connection;
};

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
    while (reader()) {
        Row row;
        reader >> row.id >> row.name >> row.born;
        rows.push_back(row);
    }
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id.asInt(), 1);
    EXPECT_EQ(rows[0].name.asString(), "O'Hara");
    EXPECT_EQ(rows[0].born.asDateTime(), born);
    EXPECT_TRUE(rows[1].name.isNull());
    EXPECT_FALSE(rows[1].born.isNull());
    EXPECT_EQ(rows[2].name.asString(), "Chan");
    EXPECT_TRUE(rows[2].born.isNull());

    ServerRows held = server->query("SELECT ID, NAME FROM PEOPLE ORDER BY ID");
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0][1].value_or("<null>"), "O'Hara");
    EXPECT_FALSE(held[1][1].has_value());
}

TEST_P(ReadScenario, ReadsEveryRowOnceAcrossBatchBorders)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid());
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
        EXPECT_FALSE(reader());
    }
}

TEST_P(ReadScenario, ManyRowsArriveInOrder)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid());
    s.run(createTable(s.database.phraseBook(), "MANY"));
    s.connection.beginTransaction();
    const int rows = 1500;
    for (int id = 1; id <= rows; ++id)
        s.run(insertRow(s.database.phraseBook(), "MANY", id, JXDBValue("x"), JXDBValue(JXDBDateTime(2020, 2, 29))));
    s.connection.commitTransaction();
    JXDBReader reader = s.selectAll("MANY").reader(s.connection);
    std::vector<int> ids = s.readIds(reader);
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
    JXDBSelector selector = s.database.selector(table["NAME"] == JXDBExpr("row 4") || table["ID"] == JXDBExpr(2));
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
    both.orderBy(1, JXDBSelectorBase::Descending);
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

    JXDBReader reader = s.selectAll("NO_SUCH_TABLE").reader(s.connection);
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(reader.status().vendorError1(), GetParam().unknownTableError);

    // The database's own status is not touched, and the next statement is not spoilt.
    EXPECT_TRUE(s.database.isValid());
    s.run(createTable(s.database.phraseBook(), "AFTER"));
}

TEST_P(ReadScenario, WrongPasswordGivesTheLogonError)
{
    JXDBDatabase database = server->databaseWithPassword("not the password");
    JXDBConnection connection = database.connection();
    EXPECT_FALSE(connection.isValid());
    EXPECT_EQ(connection.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(connection.status().vendorError1(), GetParam().logonFailureError);
    JXDBResult result = database.executeSql("SELECT 1 FROM NOWHERE", connection);
    EXPECT_FALSE(result.isValid());
}

TEST_P(ReadScenario, StatementOnAClosedConnectionGivesNotConnected)
{
    Session s(*server);
    s.makeTable("CLOSING", 1);
    s.connection.close();
    server->clearJournal();
    JXDBResult result = s.database.executeSql("DELETE FROM CLOSING", s.connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::NotConnected);
    JXDBReader reader = s.selectAll("CLOSING").reader(s.connection);
    EXPECT_FALSE(reader());
    EXPECT_FALSE(reader.isValid());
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
    insert(3);
    EXPECT_EQ(held(), 2u);

    // Autocommit off: nothing is kept before a commit, and a commit leaves it off.
    s.connection.setAutoCommit(0);
    EXPECT_TRUE(s.connection.inTransaction());
    insert(4);
    EXPECT_EQ(held(), 2u);
    s.connection.commitTransaction();
    EXPECT_EQ(held(), 3u);
    insert(5);
    s.connection.rollbackTransaction();
    EXPECT_EQ(held(), 3u);
    EXPECT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<AccessBackend>& info)
{
    return info.param.name;
}
