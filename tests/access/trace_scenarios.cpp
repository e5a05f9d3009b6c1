// The SQL trace of every access library: it shows the statements sent, never a password in them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "JXDBDatabaseImp.h"
#include "JXDBResult.h"
#include "JXDBTracer.h"
#include "access_backend.h"

namespace {

TEST_P(ReadScenario, SqlTraceShowsStatementsWithTheirPasswordsMasked)
{
    std::ostringstream trace;
    JXDBDatabase database = server->database();
    ASSERT_TRUE(database.isValid()) << database.status().message().data();
    database.imp()->setTracer(std::make_shared<JXDBTracer>(&trace, JXDBTracer::SqlTrace));
    JXDBConnection connection = database.connection();
    ASSERT_TRUE(connection.isValid()) << connection.status().message().data();

    // Each library traces what it sends, whether or not its server takes the statement.
    for (const char* sql : {
             "ALTER USER SCOTT IDENTIFIED BY Hidden1",
             "CREATE USER ADAMS IDENTIFIED BY \"Hidden 2\"",
             "GRANT CONNECT TO ADAMS IDENTIFIED BY Hidden3",
             "exec sp_password 'Hidden4', 'Hidden5'",
             "sp_addlogin 'adams', 'Hidden6'",
         })
        database.executeSql(sql, connection);
    database.executeSql("SELECT 'Shown' FROM DUAL", connection);

    std::string traced = trace.str();
    EXPECT_EQ(traced.find("Hidden"), std::string::npos) << traced;
    EXPECT_NE(traced.find("ALTER USER SCOTT IDENTIFIED BY ***"), std::string::npos) << traced;
    EXPECT_NE(traced.find("exec sp_password ***, ***"), std::string::npos) << traced;
    EXPECT_NE(traced.find("SELECT 'Shown' FROM DUAL"), std::string::npos) << traced;
}

}  // namespace
