// Opening access libraries by path: both entry forms, and the failures.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "JXDBDatabaseImp.h"
#include "JXDBLoader.h"
#include "JXDBTable.h"

namespace {

// Turns a bare fixture name into a full path: "names_entry" gives FIXTURE_LIBRARY_DIR followed by
// "/libnames_entry.so", so a new fixture library must be built under that lib….so pattern.
std::string fixture(const char* name)
{
    return std::string(FIXTURE_LIBRARY_DIR) + "/lib" + name + ".so";
}

// A substring search, so the tests pin down the name or path inside a message and leave the rest
// of its wording free.
bool mentions(const JXCString& text, const std::string& part)
{
    return text.index(part.c_str()) != JXCString::npos;
}

TEST(Loader, TheFourNamesEntryBuildsTheDatabase)
{
    JXDBDatabase db = JXDBLoader::openDatabase(fixture("names_entry").c_str(), JXDBLoader::NamesEntry, "server",
                                               "scott", "tiger", "orders");
    // ASSERT ends the test here if the open failed, so db.imp() below is not followed on a
    // database that did not open.
    ASSERT_TRUE(db.isValid()) << db.status().message().data();
    EXPECT_EQ(db.serverType(), "NAMES");
    EXPECT_EQ(db.serverName(), "server");
    EXPECT_EQ(db.userName(), "scott");
    EXPECT_EQ(db.imp()->passWord(), "tiger");
    EXPECT_EQ(db.dbName(), "orders");
    EXPECT_EQ(db.version(), "NAMES fixture");
}

TEST(Loader, TheConnectStringEntryGetsTheConnectString)
{
    std::string path = fixture("connect_entry");
    JXDBDatabase db = JXDBLoader::openDatabase(path.c_str(), JXDBLoader::NamesAndConnectStringEntry, "server",
                                               "sa", "pw", "master");
    ASSERT_TRUE(db.isValid()) << db.status().message().data();
    EXPECT_EQ(db.serverType(), "CONNECT");
    EXPECT_EQ(db.dbName(), "master");

    // Same library, entry form and names as above; the added last argument "host=x" is what turns
    // success into refusal.
    JXDBDatabase refused = JXDBLoader::openDatabase(path.c_str(), JXDBLoader::NamesAndConnectStringEntry, "server",
                                                    "sa", "pw", "master", "host=x");
    // Bound and valid are separate answers: an implementation object exists here, but its status
    // is an error. A missing file, tested below, leaves the database unbound instead.
    EXPECT_TRUE(refused.isBound()) << "the library's own error-only object comes back";
    EXPECT_FALSE(refused.isValid());
    EXPECT_EQ(refused.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(refused.imp()->usable(), 0);
}

TEST(Loader, AMissingFileGivesNotFoundNamingThePath)
{
    std::string path = std::string(FIXTURE_LIBRARY_DIR) + "/libno_such_library.so";
    JXDBDatabase db = JXDBLoader::openDatabase(path.c_str(), JXDBLoader::NamesEntry, "", "", "", "");
    EXPECT_FALSE(db.isBound());
    EXPECT_EQ(db.status().errorCode(), JXDBStatus::NotFound);
    EXPECT_TRUE(mentions(db.status().message(), path)) << db.status().message().data();
    EXPECT_FALSE(db.status().vendorMessage1().isNull());
    // Asking an unbound database for a table must still work and give an invalid table, although
    // there is no implementation behind it.
    EXPECT_FALSE(db.table("T").isValid());
}

TEST(Loader, AFileThatIsNoLibraryGivesNotFound)
{
    // mkstemp replaces the six X characters in place, so this must be a writable array. Afterwards
    // it holds the real path that the open, the unlink and the message check use.
    char name[] = "/tmp/core-sql-loader-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // 14 counts the 13 letters and spaces plus the newline, without the terminating NUL.
    ASSERT_EQ(write(fd, "not a library\n", 14), 14);
    close(fd);
    JXDBDatabase db = JXDBLoader::openDatabase(name, JXDBLoader::NamesEntry, "", "", "", "");
    // Removed before the expectations, so the file goes away whatever they find.
    unlink(name);
    EXPECT_EQ(db.status().errorCode(), JXDBStatus::NotFound);
    EXPECT_TRUE(mentions(db.status().message(), name));
}

TEST(Loader, ALibraryWithoutTheEntryGivesMissing)
{
    // This file does load, so the code is Missing and not NotFound, and the message has to name
    // both the entry looked for and the library searched.
    std::string path = fixture("no_entry");
    JXDBDatabase db = JXDBLoader::openDatabase(path.c_str(), JXDBLoader::NamesEntry, "", "", "", "");
    EXPECT_FALSE(db.isBound());
    EXPECT_EQ(db.status().errorCode(), JXDBStatus::Missing);
    EXPECT_TRUE(mentions(db.status().message(), "newDatabaseImp"));
    EXPECT_TRUE(mentions(db.status().message(), path));
}

} // namespace
