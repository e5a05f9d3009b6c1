// The library's entry, the database object's states and the shared context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <sstream>

#include "JXDBDatabaseImp.h"
#include "JXDBResult.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXMessage.h"
#include "sybase_server.h"

namespace {

// Gives each test its own embedded server. The context and the count of joined objects are static
// in the library, so they outlive a single object; databases opened as locals of a test body are
// destroyed before TearDown takes the server away.
class SybaseEntryTest : public ::testing::Test {
protected:
    void SetUp() override { server = std::make_unique<SybaseServer>(); }
    void TearDown() override
    {
        // The limit is read from the process environment, so a value left behind would reach the
        // tests that run afterwards.
        unsetenv("MAX_XZ_SYBS_CONN");
        server.reset();
    }

    // Logs in with the fixture's server, user and password and no database name. A connect string
    // that is not empty takes the other way in, which the library refuses.
    static JXDBDatabase open(const std::string& connectString = "")
    {
        return SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User, SybaseServer::Password, "",
                                         connectString);
    }

    std::unique_ptr<SybaseServer> server;
};

TEST_F(SybaseEntryTest, ExportsOnlyThePlainEntry)
{
    // RTLD_NOW resolves the library's symbols at once, so an unresolved function fails here
    // instead of at its first call.
    void* library = dlopen(SybaseServer::libraryPath().c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(dlsym(library, "newDatabaseImp"), nullptr);
    EXPECT_NE(dlsym(library, "JXDBSybasePhraseBook"), nullptr);
    // The entry object of the other style must stay absent; a plain newDatabaseImp is the only
    // entry looked for with success here.
    EXPECT_EQ(dlsym(library, "TheOraLibObj"), nullptr);
    dlclose(library);
}

// Follows the joined count through a good object, a refused connect string and a failed
// allocation. Only objects that get the context are counted.
TEST_F(SybaseEntryTest, ConstructionStates)
{
    JXDBDatabase joined = open();
    ASSERT_TRUE(joined.isValid()) << joined.status().message().data();
    EXPECT_EQ(joined.serverType(), "SYBASE_CT");
    EXPECT_EQ(joined.version(), "Tabrion:1.1.1:Production:Sybase CT-Library Access Library");
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 1u);

    // A single blank already counts as a connect string. The refusal comes without joining the
    // context, so the count stays at 1.
    JXDBDatabase connectString = open(" ");
    EXPECT_EQ(connectString.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(connectString.status().message(), JXMessage(JXDB_NOTSUPPORTED, "Connect via connect string", "Sybase"));
    EXPECT_EQ(connectString.serverName(), "");
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 1u);

    // The failure is set up while a context still exists. It can only strike once the last joined
    // object has left, because objects that join an existing context allocate nothing.
    ctlibtest::injectFailure("cs_ctx_alloc");
    joined = JXDBDatabase();  // the context goes; the next object must allocate one
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::cscontext(), nullptr);
    JXDBDatabase failed = open();
    EXPECT_EQ(failed.status().errorCode(), JXDBStatus::VendorLib);
    EXPECT_EQ(failed.status().message(), JXMessage(JXDB_VENDORLIB, "Context allocation failed"));
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 0u);

    // The injected failure was used up by the attempt before, so this allocation succeeds.
    JXDBDatabase again = open();
    ASSERT_TRUE(again.isValid());
    // Neither of these two objects joined, so destroying them must not lower the count; otherwise
    // the context would be dropped under the object still using it.
    failed = JXDBDatabase();
    connectString = JXDBDatabase();
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 1u);
    EXPECT_NE(JXDBSybCtLibDatabaseImp::cscontext(), nullptr);
}

TEST_F(SybaseEntryTest, WithoutSybaseNoContextIsJoined)
{
    unsetenv("SYBASE");
    ctlibtest::setServerRoot(server->root());
    // Remembers the count so that the check below covers this open alone.
    long allocations = ctlibtest::callCount("cs_ctx_alloc");
    JXDBDatabase database = open();
    EXPECT_EQ(database.status().errorCode(), JXDBStatus::Missing);
    EXPECT_EQ(database.status().message(), JXMessage(JXDB_MISSING, "", "environment variable SYBASE to be set"));
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 0u);
    EXPECT_EQ(ctlibtest::callCount("cs_ctx_alloc"), allocations);
    JXDBConnection connection = database.connection();
    EXPECT_FALSE(connection.isValid());
    // An object that never joined leaves without counting down, so the count stays at 0.
    database = JXDBDatabase();
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::joinedCount(), 0u);
}

TEST_F(SybaseEntryTest, TheLastObjectToLeaveEndsTheContext)
{
    JXDBDatabase first = open();
    CS_CONTEXT* context = JXDBSybCtLibDatabaseImp::cscontext();
    JXDBDatabase second = open();
    // The second object shares the first one's context: same pointer, one allocation.
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::cscontext(), context);
    EXPECT_EQ(ctlibtest::callCount("cs_ctx_alloc"), 1);
    first = JXDBDatabase();
    // One object is still joined, so neither the exit nor the drop may happen yet.
    EXPECT_EQ(ctlibtest::callCount("ct_exit(300)"), 0);
    EXPECT_EQ(ctlibtest::callCount("cs_ctx_drop"), 0);
    second = JXDBDatabase();
    EXPECT_EQ(ctlibtest::callCount("ct_exit(300)"), 1);
    EXPECT_EQ(ctlibtest::callCount("cs_ctx_drop"), 1);
    EXPECT_EQ(JXDBSybCtLibDatabaseImp::cscontext(), nullptr);
    JXDBDatabase third = open();
    // Two allocations in total but one live context: the first was dropped before the second was
    // made.
    EXPECT_EQ(ctlibtest::callCount("cs_ctx_alloc"), 2);
    EXPECT_EQ(ctlibtest::liveHandles().contexts, 1);
}

TEST_F(SybaseEntryTest, ConnectionLimitFromTheEnvironment)
{
    // Values from 100 to 50000 in this table are taken as given. 50001 is not cut to 50000 but
    // falls back to 100, as do -5 and text without leading digits. "250abc" counts as 250, because
    // reading stops at the first character that is not a digit.
    const struct { const char* value; CS_INT limit; } cases[] = {
        {nullptr, 100}, {"100", 100}, {"101", 101}, {"50000", 50000}, {"50001", 100},
        {"-5", 100}, {"abc", 100}, {"250abc", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("MAX_XZ_SYBS_CONN", c.value, 1);
        else
            unsetenv("MAX_XZ_SYBS_CONN");
        // Both databases of a pass are destroyed at its end, which ends the context. The next pass
        // therefore allocates a new one and reads the variable again.
        JXDBDatabase database = open();
        CS_INT limit = 0;
        ASSERT_EQ(ct_config(JXDBSybCtLibDatabaseImp::cscontext(), CS_GET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr),
                  CS_SUCCEED);
        EXPECT_EQ(limit, c.limit);
        // A change while the context exists has no effect.
        setenv("MAX_XZ_SYBS_CONN", "777", 1);
        // This object joins the context that exists, so the 777 just set is not read.
        JXDBDatabase another = open();
        ct_config(JXDBSybCtLibDatabaseImp::cscontext(), CS_GET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr);
        EXPECT_EQ(limit, c.limit);
    }
}

TEST_F(SybaseEntryTest, ExecuteSqlOnADeadConnectionSendsNothing)
{
    JXDBDatabase database = open();
    JXDBConnection connection = database.connection();
    ASSERT_TRUE(connection.isValid());
    std::ostringstream trace;
    auto tracer = std::make_shared<JXDBTracer>(&trace);
    database.imp()->setTracer(tracer);
    // Marked dead after the connection was made and found valid, so the refusal has to come from a
    // check at the time of the call.
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    server->clearJournal();
    JXDBResult result = database.executeSql("SELECT 1", connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::NotConnected);
    EXPECT_EQ(result.status().message(), JXMessage(JXDB_NOTCONNECTED));
    EXPECT_TRUE(server->statements().empty());
    // The trace stays empty too: a statement that was not sent must not look as if it had been.
    EXPECT_TRUE(trace.str().empty());
    // The failure belongs to the result. The database object stays usable for other connections.
    EXPECT_TRUE(database.isValid());
}

}  // namespace
