// What every access library's factories and entry give when they build nothing: an object the
// library does not build yet is NotSupported with the operation and the server type, never NoMem;
// an entry that cannot allocate its database object gives null, which the core reports as NoMem,
// and never lets std::bad_alloc out.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>

#include "JXDBCursor.h"
#include "JXDBDatabaseImp.h"
#include "JXDBLoader.h"
#include "JXDBSchema.h"
#include "JXDBStoredProc.h"
#include "access_backend.h"
#include "failing_allocation.h"
#include "scenario_session.h"

namespace {

TEST_P(FactoryScenario, ObjectsNotBuiltYetAreNotSupported)
{
    Session s(*server);
    ASSERT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
    s.makeTable("ROWS_OF_A_CURSOR", 1);
    server->clearJournal();
    const std::string serverType = asStdString(s.database.serverType());
    const char* const sql = "SELECT ID FROM ROWS_OF_A_CURSOR";
    struct Case {
        const char* operation;
        std::function<JXDBStatus()> make;
    } cases[] = {
        {"cursor", [&] { return s.database.cursor(sql, s.connection).status(); }},
        {"cursor", [&] { return s.database.cursor(sql, JXDBSchema(), s.connection).status(); }},
        {"cursor", [&] { return s.database.table("ROWS_OF_A_CURSOR").cursor(s.connection).status(); }},
        {"storedProc", [&] { return s.database.storedProc("SOME_PROCEDURE", s.connection).status(); }},
    };
    for (const Case& c : cases) {
        if (!GetParam().notBuiltYet.count(c.operation))
            continue;
        JXDBStatus status = c.make();
        const std::string message = asStdString(status.message());
        EXPECT_EQ(status.errorCode(), JXDBStatus::NotSupported) << message;
        EXPECT_NE(message.find(c.operation), std::string::npos) << message;
        EXPECT_NE(message.find(serverType), std::string::npos) << message;
    }
    EXPECT_EQ(server->statements(), std::vector<std::string>());
    EXPECT_TRUE(s.database.isValid());
    EXPECT_TRUE(s.connection.isValid());
}

TEST_P(FactoryScenario, AnEntryThatCannotAllocateGivesNullAndTheCoreNoMem)
{
    const AccessBackend& backend = GetParam();
    void* library = dlopen(backend.libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void* entry = dlsym(library, "newDatabaseImp");
    ASSERT_NE(entry, nullptr);
    const JXCString name("server"), user("user"), password("password"), database(""), connectString("");

    // The first allocation inside the entry is its database object.
    JXDBDatabaseImp* made = reinterpret_cast<JXDBDatabaseImp*>(1);
    bool escaped = false;
    failAllocation(1);
    try {
        if (backend.entryForm == JXDBLoader::NamesEntry)
            made = reinterpret_cast<JXDBNewDatabaseImpNames*>(entry)(name, user, password, database);
        else
            made = reinterpret_cast<JXDBNewDatabaseImpConnect*>(entry)(name, user, password, database, nullptr,
                                                                         connectString);
    } catch (const std::bad_alloc&) {
        escaped = true;
    }
    bool failed = stopFailingAllocations();
    EXPECT_TRUE(failed) << "the entry allocates through operator new";
    EXPECT_FALSE(escaped);
    EXPECT_EQ(made, nullptr);

    const JXCString path(backend.libraryPath.c_str());
    failAllocation(1);
    JXDBDatabase opened =
        JXDBLoader::openDatabase(path, backend.entryForm, name, user, password, database, connectString);
    stopFailingAllocations();
    EXPECT_FALSE(opened.isBound());
    EXPECT_EQ(opened.status().errorCode(), JXDBStatus::NoMem);
    EXPECT_TRUE(opened.status().message().contains("newDatabaseImp")) << opened.status().message();

    // Memory back: the library is as usable as before.
    JXDBDatabase usable = server->database();
    EXPECT_TRUE(usable.isValid()) << usable.status().message();
    EXPECT_TRUE(usable.connection().isValid());
    dlclose(library);
}

}  // namespace
