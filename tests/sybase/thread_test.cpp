// Threads joining and leaving the shared context at once, and messages routed to the status of
// the thread that caused them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JXDBCursor.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBTable.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibValue.h"
#include "sybase_server.h"

namespace {

// Puts the library under threads that share one Client-Library context. The first test makes and
// destroys database objects in parallel and checks that the context is allocated with the first
// and dropped with the last. The second gives each thread its own connection and checks that
// errors land in the status of the thread that caused them. The last two close a connection while
// another thread is reading or walking a cursor on it, and accept either a normal end or
// NotConnected. Worker threads leave their results in variables that the main thread examines
// after join.
class SybaseThreadTest : public ::testing::Test {
protected:
    void SetUp() override { server = std::make_unique<SybaseServer>(); }
    void TearDown() override
    {
        // The limit is process-wide, so it is removed here; otherwise it would still be set for
        // tests that run later in the same process.
        unsetenv("MAX_XZ_SYBS_CONN");
        server.reset();
    }
    std::unique_ptr<SybaseServer> server;
};

TEST_F(SybaseThreadTest, ObjectsJoinAndLeaveAtOnce)
{
    // Values on both sides of the accepted range, 101 to 50000.
    for (const char* limit : {"99", "101", "50000", "50001"}) {
        SCOPED_TRACE(limit);
        // Set while no context exists. The first object of the round allocates one, so every round
        // is configured from its own value.
        setenv("MAX_XZ_SYBS_CONN", limit, 1);
        long allocations = ctlibtest::callCount("cs_ctx_alloc");
        // Holds one membership for the whole round. The count therefore cannot fall to zero while
        // the threads come and go, and no second context may be allocated.
        JXDBDatabase keeper = server->database();
        CS_INT configured = 0;
        ct_config(JXDBSybCtLibDatabaseImp::cscontext(), CS_GET, CS_MAX_CONNECT, &configured, CS_UNUSED, nullptr);
        int value = std::atoi(limit);
        // Values outside the range fall back to 100: 99 and 50001 both give 100, while 101 and
        // 50000 are taken as they are.
        EXPECT_EQ(configured, value > 100 && value <= 50000 ? value : 100);
        std::vector<std::thread> threads;
        std::atomic<int> invalid{0};
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    // Joins the context here and leaves it at the end of the iteration, which
                    // makes 8 x 50 = 400 joins and leaves per limit.
                    JXDBDatabase database = server->database();
                    // Checked while the object is alive, when the context has to exist.
                    if (!database.isValid() || JXDBSybCtLibDatabaseImp::cscontext() == nullptr)
                        ++invalid;
                }
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(invalid.load(), 0);
        // All the threads' objects are gone, which leaves the keeper's membership alone.
        EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 1u);
        EXPECT_EQ(ctlibtest::callCount("cs_ctx_alloc"), allocations + 1);
        // Assigning an empty object releases the last membership; the context must go with it, so
        // that the next round starts from nothing.
        keeper = JXDBDatabase();
        EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 0u);
        EXPECT_EQ(JXDBSybCtLibDatabaseImp::cscontext(), nullptr);
    }
    // Threads that each make the first and last object: the count never goes wrong.
    std::vector<std::thread> threads;
    // No keeper this time, so the count may drop to zero and rise again many times, with threads
    // racing between dropping the old context and allocating a new one.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                JXDBDatabase database = server->database();
                EXPECT_TRUE(database.isValid());
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 0u);
    // However many contexts were made along the way, none may be left over.
    EXPECT_EQ(ctlibtest::liveHandles().contexts, 0);
}

TEST_F(SybaseThreadTest, MessagesReachTheStatusOfTheirOwnThread)
{
    JXDBDatabase database = server->database();
    ASSERT_TRUE(database.executeSql("create table t (a int not null)", database.connection()).isValid());
    // Counts failures across the threads; one pass of the worker's loop can add up to three.
    std::atomic<int> wrong{0};
    // The database object is shared by the threads, while each one opens a connection of its own.
    auto worker = [&](int id) {
        JXDBConnection connection = database.connection();
        if (!connection.isValid()) {
            ++wrong;
            return;
        }
        CS_CONTEXT* context = SybaseServer::handle(connection)->cscontext();
        for (int i = 0; i < 40; ++i) {
            // A server error of this thread's own statement.
            std::string table = "missing_" + std::to_string(id);
            JXDBResult failed = database.executeSql(("select a from " + table).c_str(), connection);
            // The thread's id is in the table name, missing_0 to missing_3, and none of these
            // contains another. A message that reached the wrong thread would thus name the wrong
            // table.
            if (failed.status().errorCode() != JXDBStatus::ServerError ||
                !failed.status().message().contains(table.c_str()))
                ++wrong;
            // A statement of this thread that succeeds stays clean.
            JXDBResult fine = database.executeSql("select a from t", connection);
            // The error just before must not leak into the status of the next statement on the
            // same connection.
            if (!fine.isValid())
                ++wrong;
            // A CS-Library message, raised without a connection, lands in this thread's status.
            JXDBStatus mine;
            {
                // Binds the library's callbacks to mine as long as the wrapper stands. The inner
                // block ends that binding before mine is read.
                JXDBSybCtLibCallWrapper wrapper(context, nullptr, &mine);
                char text[] = "not a number";
                CS_DECIMAL out = {};
                // 12 is the length of the text without its terminator. The text is no number, so
                // the conversion has to fail and raise the message.
                JXDBSybCtLibValue::jxdbCtConvert(context, text, CS_CHAR_TYPE, 12, CS_DECIMAL_TYPE, &out, 35, 10, 2);
            }
            if (mine.errorCode() != JXDBStatus::VendorLib)
                ++wrong;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

TEST_F(SybaseThreadTest, CloseWhileAnotherThreadReadsGivesTheReaderAnError)
{
    JXDBDatabase database = server->database();
    JXDBConnection setup = database.connection();
    ASSERT_TRUE(database.executeSql("create table r (i int not null, s varchar(20) not null)", setup).isValid());
    // One row, then nine inserts that each double the table: 1, 2, 4 and so on up to 512 rows,
    // with i running from 1 to 512.
    ASSERT_TRUE(database
                    .executeSql("insert into r values (1, 'row'); insert into r select i + 1, s from r; "
                                "insert into r select i + 2, s from r; insert into r select i + 4, s from r; "
                                "insert into r select i + 8, s from r; insert into r select i + 16, s from r; "
                                "insert into r select i + 32, s from r; insert into r select i + 64, s from r; "
                                "insert into r select i + 128, s from r; insert into r select i + 256, s from r",
                                setup)
                    .isValid());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        JXDBConnection connection = database.connection();
        ASSERT_TRUE(connection.isValid());
        // One row per round trip, so that the close lands between fetches or in the middle of one.
        SybaseServer::handle(connection)->rowsPerFetch(1 + round % 3);
        JXDBResult result = database.executeSql("select i, s from r", connection);
        JXDBReader reader = result.table().reader(connection);
        // Set once a row has been read, so that the close cannot come before reading has begun. It
        // is atomic because both threads use it while running; rowsRead and end are read only
        // after join.
        std::atomic<bool> reading{false};
        long rowsRead = 0;
        JXDBStatus end;
        std::thread readerThread([&] {
            while (reader()) {
                ++rowsRead;
                reading = true;
            }
            end = reader.status();
        });
        while (!reading)
            std::this_thread::yield();
        // Moves the close a little later each round, from 0 microseconds in round 0 to 950 in
        // round 19, to hit different points of the read.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
        connection.close();
        readerThread.join();
        // Rows stop with NotConnected, or end as usual when the last one came before the close.
        EXPECT_LE(rowsRead, 512);
        // Only all 512 rows together with EndOfFetch count as a normal end. If the close came
        // after the last row but before the end was seen, the status still has to be NotConnected.
        if (rowsRead < 512 || end.errorCode() != JXDBStatus::EndOfFetch) {
            EXPECT_EQ(end.errorCode(), JXDBStatus::NotConnected) << end.message().data();
        }
    }
    // No call ever reached a dropped structure.
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

TEST_F(SybaseThreadTest, CloseWhileAnotherThreadWalksACursorGivesTheCursorAnError)
{
    JXDBDatabase database = server->database();
    JXDBConnection setup = database.connection();
    ASSERT_TRUE(database.executeSql("create table c (i int not null, s varchar(20) not null)", setup).isValid());
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(database.executeSql(("insert into c values (" + std::to_string(i) + ", 'row')").c_str(), setup)
                        .isValid());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        JXDBConnection connection = database.connection();
        ASSERT_TRUE(connection.isValid());
        std::atomic<bool> walking{false};
        long rows = 0;
        JXDBStatus end;
        std::thread walker([&] {
            // The cursor is created and destroyed inside the walker thread, so its clean-up can
            // fall before or after the close made by the main thread.
            JXDBCursor cursor =
                database.cursor("select i, s from c", connection, JXDBCursor::Sequential, JXDBCursor::Write);
            int32_t i = 0;
            JXCString s;
            // Bound in the order of the select list: i first, then s. Each fetch writes its row
            // into these two variables.
            cursor.bind(JXDBValue::Long, &i);
            cursor.bind(JXDBValue::String, &s);
            for (;;) {
                end = cursor.fetchRow();
                if (!end.isValid())
                    break;
                ++rows;
                walking = true;
                // updateRow is given just the table name; the new value comes from the bound
                // variable, so it has to be set after the fetch and before the update.
                s = "seen";
                end = cursor.updateRow("c");
                if (!end.isValid())
                    break;
            }
            // Also set when the loop ended without a single row; otherwise the main thread would
            // wait forever.
            walking = true;
        });
        while (!walking)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::microseconds(100 * round));
        connection.close();
        walker.join();
        // A row is counted before its update, so rows can reach 200 although the last update
        // failed. That is why the status is tested along with the count.
        if (rows < 200 || end.errorCode() != JXDBStatus::EndOfFetch) {
            EXPECT_EQ(end.errorCode(), JXDBStatus::NotConnected) << end.message().data();
        }
    }
    // No call ever reached a dropped structure, and the cursors' commands went with their
    // connections.
    EXPECT_EQ(ctlibtest::misuseCount(), 0);
    // The set-up connection is the last one open; once it is closed, no command structure may
    // remain.
    setup.close();
    EXPECT_EQ(ctlibtest::liveHandles().commands, 0);
}

}  // namespace
