// Cursors on every access library, through the core's handles: a forward walk into bound
// variables, positioned update and delete of the current row and inserts, checked on the server.
//
// Where the two libraries' cursors differ, the scenarios bind every column (the Sybase cursor
// writes every column back and needs the first one bound, the Oracle cursor writes the bound ones),
// write cursors select without ORDER BY (a Sybase update cursor must not sort), and the backend says
// what happens to fetch positions other than Next and to an update cursor after a commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JXDBCursor.h"
#include "JXDBSchema.h"
#include "JXDBTable.h"
#include "access_backend.h"
#include "scenario_session.h"

namespace {

// The server's rows of `table` as "id name", in the order of their ids.
std::vector<std::string> held(AccessServer& server, const std::string& table)
{
    std::vector<std::string> rows;
    for (const auto& row : server.query("SELECT ID, NAME FROM " + table + " ORDER BY ID"))
        rows.push_back(row[0].value_or("NULL") + " " + row[1].value_or("NULL"));
    return rows;
}

// Variables bound to the three columns of the scenarios' tables.
struct Bound {
    int32_t id = 0;
    JXCString name;
    JXDBDateTime born;

    void to(const JXDBCursor& cursor)
    {
        cursor.bind(JXDBValue::Long, &id);
        cursor.bind(JXDBValue::String, &name);
        cursor.bind(JXDBValue::DateTime, &born);
    }
};

const char* const AllRows = "SELECT ID, NAME, BORN FROM T";

class CursorStage {
public:
    explicit CursorStage(AccessServer& server, int rows = 3) : server(server), s(server)
    {
        EXPECT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
        s.makeTable("T", rows);
    }

    JXDBCursor open(JXDBCursor::CursorAccess access, const char* sql = AllRows)
    {
        JXDBCursor cursor = s.database.cursor(sql, s.connection, JXDBCursor::Sequential, access);
        EXPECT_TRUE(cursor.isValid()) << cursor.status().message().data();
        return cursor;
    }

    // Fetches rows until the one whose id is `id` is current.
    void fetchUpTo(const JXDBCursor& cursor, const Bound& bound, int id)
    {
        do {
            JXDBStatus fetched = cursor.fetchRow();
            ASSERT_TRUE(fetched.isValid()) << fetched.message().data();
        } while (bound.id != id);
    }

    AccessServer& server;
    Session s;
};

TEST_P(CursorScenario, ReadsEveryRowIntoTheBoundVariablesThenEnds)
{
    CursorStage stage(*server);
    stage.s.run("UPDATE T SET NAME = NULL WHERE ID = 2");
    JXDBCursor cursor = stage.open(JXDBCursor::Read, "SELECT ID, NAME, BORN FROM T ORDER BY ID");
    JXDBSchema columns = cursor.schema();
    ASSERT_EQ(columns.entries(), 3u);
    EXPECT_EQ(columns[0].type(), JXDBValue::Long);
    EXPECT_EQ(columns[1].type(), JXDBValue::String);
    EXPECT_EQ(columns[2].type(), JXDBValue::DateTime);

    Bound bound;
    bound.to(cursor);
    std::vector<std::string> rows;
    for (int i = 0; i < 3; ++i) {
        JXDBStatus fetched = cursor.fetchRow();
        ASSERT_TRUE(fetched.isValid()) << fetched.message().data();
        rows.push_back(std::to_string(bound.id) + " " + (cursor.isNull(1) ? "NULL" : asStdString(bound.name)));
        EXPECT_EQ(bound.born, JXDBDateTime(2000 + bound.id, 1 + bound.id, 1 + bound.id, bound.id, bound.id, 0));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"1 row 1", "2 NULL", "3 row 3"}));
    for (int i = 0; i < 2; ++i) {
        JXDBStatus end = cursor.fetchRow();
        EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch) << end.message().data();
        EXPECT_EQ(bound.id, 3) << "the variables keep the last row";
    }
    EXPECT_TRUE(cursor.isValid()) << cursor.status().message().data();
}

TEST_P(CursorScenario, FetchPositionsOtherThanNext)
{
    CursorStage stage(*server);
    JXDBCursor cursor = stage.open(JXDBCursor::Read, "SELECT ID, NAME, BORN FROM T ORDER BY ID");
    Bound bound;
    bound.to(cursor);
    for (JXDBCursor::CursorPosition position : {JXDBCursor::First, JXDBCursor::Last, JXDBCursor::Previous,
                                                JXDBCursor::Absolute, JXDBCursor::Relative}) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        int before = bound.id;
        JXDBStatus fetched = cursor.fetchRow(position, 1);
        if (GetParam().refusesPositionsOtherThanNext) {
            EXPECT_EQ(fetched.errorCode(), JXDBStatus::NotSupported) << fetched.message().data();
            EXPECT_EQ(bound.id, before) << "nothing fetched";
        } else {
            EXPECT_TRUE(fetched.isValid() || fetched.errorCode() == JXDBStatus::EndOfFetch)
                << fetched.message().data();
        }
    }
    if (GetParam().refusesPositionsOtherThanNext) {
        ASSERT_TRUE(cursor.fetchRow().isValid());
        EXPECT_EQ(bound.id, 1) << "the refusals took no row";
    }
}

TEST_P(CursorScenario, UpdatesTheCurrentRowOnly)
{
    CursorStage stage(*server);
    ASSERT_TRUE(stage.s.connection.beginTransaction().isValid());
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    stage.fetchUpTo(cursor, bound, 2);
    bound.name = "two, changed; it's 'quoted'";
    JXDBStatus updated = cursor.updateRow("T");
    ASSERT_TRUE(updated.isValid()) << updated.message().data();
    stage.fetchUpTo(cursor, bound, 3);
    bound.name = "three";
    ASSERT_TRUE(cursor.updateRow("T").isValid());
    ASSERT_TRUE(stage.s.connection.commitTransaction().isValid());
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "2 two, changed; it's 'quoted'", "3 three"}));
}

TEST_P(CursorScenario, DeletesTheCurrentRowOnly)
{
    CursorStage stage(*server, 4);
    ASSERT_TRUE(stage.s.connection.beginTransaction().isValid());
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    stage.fetchUpTo(cursor, bound, 2);
    JXDBStatus deleted = cursor.deleteRow("T");
    ASSERT_TRUE(deleted.isValid()) << deleted.message().data();
    stage.fetchUpTo(cursor, bound, 3);
    ASSERT_TRUE(cursor.deleteRow("T").isValid());
    ASSERT_TRUE(stage.s.connection.commitTransaction().isValid());
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "4 row 4"}));
}

TEST_P(CursorScenario, InsertsARowFromTheBoundVariables)
{
    CursorStage stage(*server);
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    bound.id = 10;
    bound.name = "ten";
    bound.born = JXDBDateTime(1999, 12, 31, 23, 59, 58);
    JXDBStatus inserted = cursor.insertRow("T");
    ASSERT_TRUE(inserted.isValid()) << inserted.message().data();
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "2 row 2", "3 row 3", "10 ten"}));
}

TEST_P(CursorScenario, ChangesBeforeTheFirstFetchAreRefusedAndSendNothing)
{
    CursorStage stage(*server);
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    bound.id = 1;
    bound.name = "not to be written";
    server->clearJournal();
    for (JXDBStatus refused : {cursor.updateRow("T"), cursor.deleteRow("T")}) {
        EXPECT_EQ(refused.errorCode(), JXDBStatus::InvalidUsage) << refused.message().data();
        EXPECT_TRUE(refused.message().contains("JXDBCursor")) << refused.message().data();
    }
    EXPECT_EQ(server->statements(), std::vector<std::string>());
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "2 row 2", "3 row 3"}));
}

TEST_P(CursorScenario, AChangeOfARowThatIsGoneReportsItAndChangesNothing)
{
    CursorStage stage(*server);
    ASSERT_TRUE(stage.s.connection.beginTransaction().isValid());
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    stage.fetchUpTo(cursor, bound, 2);
    ASSERT_TRUE(cursor.deleteRow("T").isValid());
    bound.name = "must not appear";
    EXPECT_FALSE(cursor.updateRow("T").isValid()) << "updated a row that is gone";
    EXPECT_FALSE(cursor.deleteRow("T").isValid()) << "deleted a row that is gone";
    ASSERT_TRUE(stage.s.connection.commitTransaction().isValid());
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "3 row 3"}));
}

TEST_P(CursorScenario, AnUpdateCursorAcrossACommit)
{
    CursorStage stage(*server);
    ASSERT_TRUE(stage.s.connection.beginTransaction().isValid());
    JXDBCursor cursor = stage.open(JXDBCursor::Write);
    Bound bound;
    bound.to(cursor);
    stage.fetchUpTo(cursor, bound, 1);
    bound.name = "one";
    ASSERT_TRUE(cursor.updateRow("T").isValid());
    ASSERT_TRUE(stage.s.connection.commitTransaction().isValid());
    // What was changed before the commit stays.
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 one", "2 row 2", "3 row 3"}));

    JXDBStatus next = cursor.fetchRow();
    if (GetParam().fetchAfterCommitError) {
        EXPECT_EQ(next.errorCode(), JXDBStatus::ServerError) << next.message().data();
        EXPECT_EQ(next.vendorError1(), GetParam().fetchAfterCommitError) << next.message().data();
        EXPECT_FALSE(cursor.fetchRow().isValid()) << "the failure stays";
    } else {
        ASSERT_TRUE(next.isValid()) << next.message().data();
        EXPECT_EQ(bound.id, 2);
    }
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 one", "2 row 2", "3 row 3"}));
}

TEST_P(CursorScenario, ACursorThatFailedAnswersEveryCallWithItsFailure)
{
    CursorStage stage(*server);
    server->clearJournal();
    struct Case {
        const char* what;
        JXDBCursor cursor;
        JXDBStatus::ErrorCode code;
    } cases[] = {
        {"no such table", stage.s.database.cursor("SELECT ID FROM NO_SUCH_TABLE", stage.s.connection),
         JXDBStatus::ServerError},
        {"scrolling", stage.s.database.cursor(AllRows, stage.s.connection, JXDBCursor::Scrolling),
         JXDBStatus::NotSupported},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.cursor.status().errorCode(), c.code) << c.cursor.status().message().data();
        Bound bound;
        bound.to(c.cursor);
        for (JXDBStatus answer : {c.cursor.fetchRow(), c.cursor.updateRow("T"), c.cursor.deleteRow("T"),
                                  c.cursor.insertRow("T"), c.cursor.setPosition(0)})
            EXPECT_EQ(answer.errorCode(), c.code) << answer.message().data();
        EXPECT_EQ(c.cursor.isNull(0), 0);
    }
    EXPECT_EQ(cases[0].cursor.status().vendorError1(), GetParam().unknownTableError);
    EXPECT_EQ(held(*server, "T"), (std::vector<std::string>{"1 row 1", "2 row 2", "3 row 3"}));
}

TEST_P(CursorScenario, BindingPositions)
{
    CursorStage stage(*server);
    JXDBCursor cursor = stage.open(JXDBCursor::Read, "SELECT ID, NAME, BORN FROM T ORDER BY ID");
    EXPECT_EQ(cursor.setPosition(3).errorCode(), JXDBStatus::InvalidPosition);
    EXPECT_EQ(cursor.setPosition(-1).errorCode(), JXDBStatus::InvalidPosition);
    EXPECT_EQ(cursor.setPosition("NO_SUCH_COLUMN").errorCode(), JXDBStatus::InvalidPosition);

    // Only NAME bound, by its name.
    JXCString name;
    ASSERT_TRUE(cursor.setPosition("NAME").isValid());
    cursor.bind(JXDBValue::String, &name);
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(name, "row 1");

    // Unbound, a fetch delivers into nothing.
    cursor.unbind();
    ASSERT_TRUE(cursor.fetchRow().isValid());
    EXPECT_EQ(name, "row 1");

    // One variable more than there are columns.
    Bound bound;
    bound.to(cursor);
    int32_t extra = 0;
    cursor.bind(JXDBValue::Long, &extra);
    EXPECT_EQ(cursor.status().errorCode(), JXDBStatus::InvalidPosition) << cursor.status().message().data();
}

}  // namespace
