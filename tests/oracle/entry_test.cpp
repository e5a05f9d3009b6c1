// The library's front door: the exported names, the database object and its factories.
#include <dlfcn.h>

#include "JXDBDatabaseImp.h"
#include "JXDBLoader.h"
#include "JXDBCursor.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "oracle_session.h"

namespace {

TEST(OracleEntry, ExportsItsThreeNames)
{
    // RTLD_NOW resolves every undefined function at load time, so one that cannot be found fails
    // here and not at its first call.
    void* library = dlopen(OracleServer::libraryPath().c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "newDatabaseImp"), nullptr);
    EXPECT_NE(dlsym(library, "TheOraLibObj"), nullptr);
    // dlsym wants the linker's name, hence the mangled form of a C++ member function; changing its
    // class, name or parameters would change this string.
    EXPECT_NE(dlsym(library, "_ZN13JXDBOraLibObj17JXDBOraLibObjInitEv"), nullptr);
    dlclose(library);
}

TEST(OracleEntry, DatabaseObjectOfEmptyNames)
{
    // All four names are empty, and the object must still be bound and valid.
    JXDBDatabase database = JXDBLoader::openDatabase(OracleServer::libraryPath().c_str(), JXDBLoader::NamesEntry,
                                                     "", "", "", "");
    ASSERT_TRUE(database.isBound()) << database.status().message().data();
    EXPECT_TRUE(database.isValid());
    EXPECT_EQ(database.serverType(), "ORACLE");
    EXPECT_EQ(database.version(), "Tabrion:1.1.0:Production:Oracle7 OCI Access Library");
    EXPECT_EQ(database.imp()->caseCompare(), JXCString::IgnoreCase);
    EXPECT_STREQ(database.phraseBook()[JXDBPhraseBook::Modulo], "MOD(%0, %1)");
}

class OracleDatabaseObject : public OracleTest {};

TEST_F(OracleDatabaseObject, NamingTablesAndMakingSelectorsReachesNoServer)
{
    // Drops the calls made during SetUp, so the empty list at the end speaks for the table and the
    // selector alone.
    oci7test::clearJournal();
    JXDBTable table = database.table("EMP");
    EXPECT_TRUE(table.isValid());
    EXPECT_EQ(table.name(), "EMP");
    JXDBSelector selector = database.selector();
    selector << table["ENAME"];
    EXPECT_TRUE(selector.isValid());
    EXPECT_TRUE(calls().empty());
}

TEST_F(OracleDatabaseObject, EachStatementWorksOnAFreshCopyOfTheStatus)
{
    JXDBConnection connection = connect();
    // The failure must stay with this result: the next statement and the database itself have to
    // be valid again.
    JXDBResult bad = database.executeSql("SELECT * FROM NOT_THERE", connection);
    EXPECT_EQ(bad.status().errorCode(), JXDBStatus::ServerError);
    JXDBResult good = database.executeSql("CREATE TABLE T1 (A NUMBER(10))", connection);
    EXPECT_TRUE(good.isValid()) << good.status().message().data();
    EXPECT_TRUE(database.isValid());
}

TEST_F(OracleDatabaseObject, CursorsAndStoredProceduresAreOffered)
{
    JXDBConnection connection = connect();
    EXPECT_TRUE(database.cursor("SELECT 1 FROM DUAL", connection).isValid());
    // The test creates no procedure P; the handle is valid all the same.
    EXPECT_TRUE(database.storedProc("P", connection).isValid());
}

}  // namespace
