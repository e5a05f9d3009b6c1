// The data sink on its own: describing, application bindings and null tests.
#include <gtest/gtest.h>

#include <memory>

#include "JXDBResult.h"
#include "JXDBShiftableRow.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibDataSink.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "sybase_session.h"

namespace {

using SybaseDataSink = SybaseSessionTest;

// Drives a sink directly, without a reader: describe, bind, fetch a row, then copy it into the
// application's variables as a separate step.
TEST_F(SybaseDataSink, DescribesBindsAndCopiesIntoApplicationVariables)
{
    ASSERT_TRUE(database.executeSql("create table s (i int not null, v varchar(8) null, d float null)", connection)
                    .isValid());
    ASSERT_TRUE(database.executeSql("insert into s values (7, null, 2.5)", connection).isValid());
    ASSERT_TRUE(database.executeSql("insert into s values (8, 'x', 4.5)", connection).isValid());
    JXDBResult result = database.executeSql("select i, v, d from s order by i", connection);
    ASSERT_TRUE(result.isValid());

    JXDBSybCtLibSystemHandle* handle = SybaseServer::handle(connection);
    JXDBStatus status;
    // The wrapper is given this status, which the last check of the test expects to be still valid
    // after the end of the data.
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &status);
    JXDBSybCtLibDataSink* made = nullptr;
    jxdbSetupDataSink(handle->cscommand(), connection, made, JXDBSybCtLibDataSink::CursorOp);
    // The setup hands the new sink back through the pointer, and the test owns it from here.
    std::unique_ptr<JXDBSybCtLibDataSink> sink(made);
    ASSERT_EQ(sink->entries(), 3u);
    JXDBSchema schema = sink->schema();
    EXPECT_EQ(schema[0].nullAllowed(), 0);
    EXPECT_EQ(schema[1].nullAllowed(), 1);
    EXPECT_EQ(sink->arraySize(), 1);
    // The columns are 0 to 2, so 3 is one past the end: it gives no data and is not null, rather
    // than failing.
    EXPECT_EQ(sink->data(3), nullptr);
    EXPECT_EQ(sink->isNull(3), 0);
    EXPECT_EQ(sink->bind(), 1);

    int32_t id = 0;
    // Starts with a text of its own, so that the null in the first row can be seen to overwrite
    // it.
    JXCString text("unchanged");
    sink->bindApp(0, JXDBValue::Long, &id);
    sink->bindApp(1, JXDBValue::String, &text);
    sink->bindApp(3, JXDBValue::Int, &id);  // past the last column: ignored
    JXDBShiftableRow row;
    ASSERT_EQ(sink->fetchRow(&row), CS_SUCCEED);
    EXPECT_EQ(sink->isNull(0), 0);
    EXPECT_EQ(sink->isNull(1), 1);
    EXPECT_EQ(sink->fetchRowToApp(&row), 1);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(text, "");  // the null text
    // Gives 3 with three columns, although only two of them were bound.
    EXPECT_EQ(sink->unbindApp(), 3);
    EXPECT_EQ(sink->data(0)->appBound(), 0);
    // A later column bound alone gets its value.
    double d = 0;
    // The second row has i of 8. Since id was unbound it must stay 7, while d takes 4.5.
    sink->bindApp(2, JXDBValue::Double, &d);
    JXDBShiftableRow second;
    ASSERT_EQ(sink->fetchRow(&second), CS_SUCCEED);
    EXPECT_EQ(sink->fetchRowToApp(&second), 1);
    EXPECT_EQ(d, 4.5);
    EXPECT_EQ(id, 7) << "unbound";
    // The table has two rows, so the third fetch reports the end.
    EXPECT_EQ(sink->fetchRow(&row), CS_END_DATA);
    EXPECT_TRUE(status.isValid()) << status.message().data();
}

TEST_F(SybaseDataSink, WideRowsGetFewerRowsPerFetchAndAHugeSettingIsHeld)
{
    ASSERT_TRUE(database.executeSql("create table w (i int null, x text null, v varchar(100) null)", connection)
                    .isValid());
    JXDBSybCtLibSystemHandle* handle = SybaseServer::handle(connection);
    // Text is described as long as a value can ever be; its elements are held to the text limit.
    const struct { const char* sql; long setting; long textLimit; int arraySize; int32_t lastElement; } cases[] = {
        {"select i from w", 100000, 1048576, 32767, 4},  // held to what a 16-bit count can say
        {"select i from w", 0, 1048576, 1, 4},
        {"select i, x from w", 10000, 1048576, 15, 1048577},  // 16 MiB over (4 + 6) + (1 MiB + 1 + 6) bytes
        {"select i, x from w", 10000, 65536, 255, 65537},
        {"select i, v from w", 10, 50, 10, 51},  // a described length above the limit is held to it too
        {"select i, v from w", 10, 1000, 10, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Both settings live on the handle and must be in place before the sink is set up, which
        // sizes its arrays by them. Each case overwrites those of the case before.
        handle->rowsPerFetch(c.setting);
        ASSERT_TRUE(handle->textLimit(c.textLimit).isValid());
        JXDBResult result = database.executeSql(c.sql, connection);
        JXDBStatus status;
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &status);
        JXDBSybCtLibDataSink* made = nullptr;
        jxdbSetupDataSink(handle->cscommand(), connection, made, JXDBSybCtLibDataSink::ReaderOp);
        std::unique_ptr<JXDBSybCtLibDataSink> sink(made);
        EXPECT_EQ(sink->arraySize(), c.arraySize);
        // The last column is the one whose length the text limit can change.
        EXPECT_EQ(sink->data(sink->entries() - 1)->elementLength(), c.lastElement);
        EXPECT_EQ(sink->bind(), 1);
        JXDBShiftableRow row;
        // The table is empty, so the first fetch ends the data, with arrays of the full size
        // bound.
        EXPECT_EQ(sink->fetchRow(&row), CS_END_DATA);
    }
}

}  // namespace
