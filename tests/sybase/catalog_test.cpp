// A table's schema from the server's catalog: every mapped type, precision and scale by server
// version, owners and qualified names, views, the look-up's queries and its memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBSchema.h"
#include "JXDBSybCtLibDatabaseTableImp.h"
#include "JXDBTable.h"
#include "sybase_session.h"

namespace {

using Texts = std::vector<std::string>;
using V = JXDBValue;

// The inherited session gives each test its server, its database and an open connection; this
// class adds a way to pick the catalog queries out of the journal.
class SybaseCatalogTest : public SybaseSessionTest {
protected:
    // The look-up queries the server received since the journal was cleared.
    Texts lookUps()
    {
        Texts out;
        // Any statement naming syscolumns counts, wherever it came from, so a test clears the
        // journal just before the call whose queries it wants to see.
        for (const std::string& sql : server->statements())
            if (sql.find("syscolumns") != std::string::npos)
                out.push_back(sql);
        return out;
    }
};

// One table is created once and then looked up under two TDS versions, so the differences between
// the passes come from the version and not from the table.
TEST_F(SybaseCatalogTest, EveryMappedTypeWithItsLengthNullabilityPrecisionAndScale)
{
    run("CREATE TABLE every (c char(5) NOT NULL, v varchar(30) NULL, i int NOT NULL, si smallint NULL, "
        "ti tinyint NULL, b bit NOT NULL, r real NULL, f float NULL, n numeric(10,2) NULL, d decimal(12,3) NULL, "
        "m money NULL, sm smallmoney NULL, dt datetime NULL, sdt smalldatetime NULL, x text NULL, im image NULL, "
        "bn binary(4) NULL, vb varbinary(8) NULL)");
    // Rows stand in the order of the CREATE TABLE columns, because entry i of the schema is
    // compared with row i here. A length or precision of 0 means that no value is expected for it,
    // not that the catalog should report 0; n and d therefore skip the length check.
    const struct {
        const char* name;
        V::ValueType type;
        int native;
        unsigned length;
        int nullable;
        int precision;
        int scale;
    } expected[] = {
        {"c", V::String, CS_CHAR_TYPE, 5, 0, 0, 0},         {"v", V::String, CS_CHAR_TYPE, 30, 1, 0, 0},
        {"i", V::Long, CS_INT_TYPE, 4, 0, 0, 0},            {"si", V::Short, CS_SMALLINT_TYPE, 2, 1, 0, 0},
        {"ti", V::Short, CS_TINYINT_TYPE, 1, 1, 0, 0},      {"b", V::Short, CS_BIT_TYPE, 1, 0, 0, 0},
        {"r", V::Float, CS_REAL_TYPE, 4, 1, 0, 0},          {"f", V::Double, CS_FLOAT_TYPE, 8, 1, 0, 0},
        {"n", V::Decimal, CS_NUMERIC_TYPE, 0, 1, 10, 2},    {"d", V::Decimal, CS_DECIMAL_TYPE, 0, 1, 12, 3},
        {"m", V::Decimal, CS_MONEY_TYPE, 8, 1, 0, 0},       {"sm", V::Decimal, CS_MONEY4_TYPE, 4, 1, 0, 0},
        {"dt", V::DateTime, CS_DATETIME_TYPE, 8, 1, 0, 0},  {"sdt", V::DateTime, CS_DATETIME4_TYPE, 4, 1, 0, 0},
        {"x", V::String, CS_TEXT_TYPE, 16, 1, 0, 0},        {"im", V::Blob, CS_IMAGE_TYPE, 16, 1, 0, 0},
        {"bn", V::Blob, CS_BINARY_TYPE, 4, 1, 0, 0},        {"vb", V::Blob, CS_BINARY_TYPE, 8, 1, 0, 0},
    };
    for (CS_INT version : {CS_TDS_50, CS_TDS_46}) {
        SCOPED_TRACE(testing::Message() << "TDS " << version);
        ctlibtest::setTdsVersion(SybaseServer::Server, version);
        // A table that was found answers from memory, so each pass takes a new table object; a
        // reused one would still show the schema read under the previous version.
        JXDBTable table = database.table("every");
        ASSERT_EQ(table.exists(connection), 1) << table.status().message().data();
        EXPECT_EQ(table.isView(connection), 0);
        JXDBSchema schema = table.schema();
        // This has to stop the test on a mismatch, since the loop below indexes expected by the
        // schema's count and a longer schema would read past the array.
        ASSERT_EQ(schema.entries(), sizeof expected / sizeof expected[0]);
        for (unsigned i = 0; i < schema.entries(); ++i) {
            const auto& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_STREQ(schema[i].name().data(), e.name);
            EXPECT_EQ(schema[i].type(), e.type);
            EXPECT_EQ(schema[i].nativeType(), e.native);
            if (e.length) {
                EXPECT_EQ(schema[i].storageLength(), e.length);
            }
            EXPECT_EQ(schema[i].nullAllowed(), e.nullable);
            // Under TDS 5.0 just n and d reach this check: numeric(10,2) must give precision 10
            // and scale 2, decimal(12,3) must give 12 and 3.
            if (version == CS_TDS_50 && e.precision) {
                EXPECT_EQ(schema[i].precision(), e.precision);
                EXPECT_EQ(schema[i].scale(), e.scale);
            }
            if (version != CS_TDS_50) {
                // Older servers have no precision and scale in their catalog.
                EXPECT_EQ(schema[i].precision(), -1);
                EXPECT_EQ(schema[i].scale(), -1);
            }
        }
    }
    // The version was set on the server by name, not on this connection, so it is put back to the
    // first one used here.
    ctlibtest::setTdsVersion(SybaseServer::Server, CS_TDS_50);
}

TEST_F(SybaseCatalogTest, OwnersAndQualifiedNames)
{
    run("CREATE TABLE mine (a int NOT NULL)");
    // The second login creates its table through its own connection, which makes bob the owner;
    // that is why bob.theirs is found while plain theirs and dbo.theirs are not.
    JXDBDatabase bobs = server->otherDatabase();
    JXDBConnection bob = bobs.connection();
    ASSERT_TRUE(bob.isValid()) << bob.status().message().data();
    ASSERT_TRUE(bobs.executeSql("CREATE TABLE theirs (a int NOT NULL, b int NULL)", bob).isValid());

    const struct {
        const char* name;
        int exists;
    } cases[] = {
        {"mine", 1},          {"dbo.mine", 1}, {"appdb..mine", 1}, {"appdb.dbo.mine", 1}, {"bob.mine", 0},
        {"bob.theirs", 1},    {"theirs", 0},   {"dbo.theirs", 0},  {"appdb.bob.theirs", 1}, {"nothing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearJournal();
        JXDBTable table = database.table(c.name);
        EXPECT_EQ(table.exists(connection), c.exists) << table.status().message().data();
        Texts queries = lookUps();
        // A name without an owner is looked for as the user's own, then as dbo's.
        const bool ownerless = std::string(c.name).find('.') == std::string::npos ||
                               std::string(c.name).find("..") != std::string::npos;
        // The messages below print queries[0], so an empty list has to end the test here.
        ASSERT_FALSE(queries.empty());
        // The plain name mine also takes two queries: dbo.mine exists, so the match comes from the
        // second one. appdb.dbo.mine names its owner and takes one, while appdb..mine leaves the
        // owner empty and takes two.
        EXPECT_EQ(queries.size(), ownerless ? 2u : 1u) << queries[0];
        if (ownerless) {
            // The login's user, then dbo; the logins table is always master's.
            EXPECT_NE(queries[0].find("master.dbo.syslogins.name = user_name()"), std::string::npos) << queries[0];
            EXPECT_NE(queries.back().find(".sysusers.name = 'dbo'"), std::string::npos) << queries.back();
        }
        // rfind with position 0 is a prefix test. A database given in the name has to qualify all
        // four catalog tables, or the query would read those of the current database.
        if (std::string(c.name).rfind("appdb.", 0) == 0) {
            EXPECT_NE(queries[0].find("FROM appdb.dbo.syscolumns, appdb.dbo.systypes, appdb.dbo.sysobjects, "
                                      "appdb.dbo.sysusers"),
                      std::string::npos)
                << queries[0];
        }
    }
    // The other login finds its own table by its plain name at the first query.
    server->clearJournal();
    JXDBTable own = bobs.table("theirs");
    // The name that gave 0 on the first session gives 1 here, because the look-up runs on bob's
    // connection and so starts from his user.
    EXPECT_EQ(own.exists(bob), 1);
    EXPECT_EQ(own.numberOfColumns(), 2u);
}

TEST_F(SybaseCatalogTest, AFoundTableIsRememberedUntilAForcedLookUpRebuildsItsSchema)
{
    run("CREATE TABLE t (a int NOT NULL, b varchar(10) NULL)");
    JXDBTable table = database.table("t");
    ASSERT_EQ(table.exists(connection), 1);
    server->clearJournal();
    EXPECT_EQ(table.exists(connection), 1);
    EXPECT_EQ(lookUps(), Texts{});
    run("ALTER TABLE t ADD c int NULL");
    // The ALTER went to the server past this object, so the remembered schema still counts two
    // columns until a look-up is forced.
    EXPECT_EQ(table.numberOfColumns(), 2u);
    // The second argument forces a new look-up. It has to replace the old entries: adding three
    // columns to the two remembered ones would give five.
    ASSERT_EQ(table.exists(connection, 1), 1);
    EXPECT_EQ(table.numberOfColumns(), 3u) << "no column twice";
    EXPECT_STREQ(table.schema()[2].name().data(), "c");
}

TEST_F(SybaseCatalogTest, ViewsAreViewsAndDropAsViews)
{
    run("CREATE TABLE t (a int NOT NULL, b varchar(10) NULL)");
    run("CREATE VIEW v AS SELECT b FROM t");
    JXDBTable view = database.table("v");
    ASSERT_EQ(view.exists(connection), 1);
    EXPECT_EQ(view.isView(connection), 1);
    EXPECT_EQ(view.numberOfColumns(), 1u);
    server->clearJournal();
    ASSERT_TRUE(view.drop(connection).isValid());
    // The whole list is compared, so the drop has to choose VIEW over TABLE from what exists()
    // already learned, without another catalog query.
    EXPECT_EQ(server->statements(), Texts{"DROP VIEW v"});
    EXPECT_EQ(server->catalogKind("v"), "");
    server->clearJournal();
    JXDBTable table = database.table("t");
    ASSERT_EQ(table.exists(connection), 1);
    ASSERT_TRUE(table.drop(connection).isValid());
    Texts sent = server->statements();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "DROP TABLE t");
    // What the catalog said of the table no longer holds once it is dropped.
    EXPECT_EQ(table.exists(connection), 0);
    EXPECT_EQ(table.numberOfColumns(), 0u);
}

TEST_F(SybaseCatalogTest, AFailedLookUpIsKeptInTheTablesStatus)
{
    // A database that does not exist: the catalog query fails.
    JXDBTable table = database.table("nodb..t");
    // A result of 0 stands for a missing table as well as for a query that failed; the table's
    // status tells the two apart.
    EXPECT_EQ(table.exists(connection), 0);
    EXPECT_EQ(table.status().errorCode(), JXDBStatus::ServerError) << table.status().message().data();
    server->clearJournal();
    EXPECT_EQ(table.exists(connection), 0);
    EXPECT_EQ(lookUps(), Texts{}) << "a table whose look-up failed asks no more";
}

}  // namespace
