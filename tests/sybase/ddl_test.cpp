// DDL of the database object (tables, views, procedures) and the table list, checked by the exact
// statements the server received and by what its catalog holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXMessage.h"
#include "sybase_session.h"

namespace {

using Texts = std::vector<std::string>;
using V = JXDBValue;

// Adds look-ups that ask the server's catalog directly instead of going through the library under
// test, so a wrong statement cannot be hidden by the same library reading it back.
class SybaseDdlTest : public SybaseSessionTest {
protected:
    // The type of the object `name` in the server's sysobjects, or nothing.
    std::optional<std::string> objectType(const std::string& name)
    {
        // The name is pasted into the statement as it stands, so callers must pass plain names
        // without quotes.
        ServerRows found = server->query("SELECT type FROM sysobjects WHERE name = '" + name + "'");
        if (found.empty())
            return std::nullopt;
        return found[0][0];
    }

    // The names of the columns the server's syscolumns holds for `name`, in column order.
    std::vector<std::string> catalogColumns(const std::string& name)
    {
        std::vector<std::string> names;
        // syscolumns knows its table by id alone, hence the join to find it by name. An object
        // that does not exist gives an empty list, which the drop test relies on.
        for (const auto& row : server->query("SELECT c.name FROM syscolumns c, sysobjects o WHERE c.id = o.id AND "
                                             "o.name = '" + name + "' ORDER BY c.colid"))
            names.push_back(row[0].value_or(""));
        return names;
    }

    // A connection of the server, which from now on answers with TDS version `version`; journal
    // cleared.
    JXDBConnection connectionAt(CS_INT version)
    {
        // The version has to be set before the connection is made, because the new connection's
        // server type follows from it.
        ctlibtest::setTdsVersion(SybaseServer::Server, version);
        JXDBConnection other = database.connection();
        server->clearJournal();
        return other;
    }

    // Columns are appended in list order, and that order becomes the order in the CREATE
    // statement.
    static JXDBSchema schemaOf(std::initializer_list<JXDBColumn> columns)
    {
        JXDBSchema schema;
        for (const JXDBColumn& c : columns)
            schema.appendColumn(c);
        return schema;
    }
};

// One column for each way a type is chosen, first compared as text, then used for a real insert
// and read back.
TEST_F(SybaseDdlTest, CreateTableWritesTheServersTypesAndTheTableTakesRows)
{
    // Length decides between two types for strings: 40 gives varchar(40), 0 gives text. The
    // decimal takes 10 and 2 as precision and scale. The flag has no library type, so CS_BIT_TYPE
    // chooses bit. A final 0 makes id and flag NOT NULL; columns that leave it out become NULL.
    JXDBSchema schema = schemaOf({JXDBColumn("id", V::Long, 4, 0, 0, 0, 0), JXDBColumn("name", V::String, 40),
                                  JXDBColumn("price", V::Decimal, 0, 0, 10, 2), JXDBColumn("born", V::DateTime),
                                  JXDBColumn("note", V::String, 0), JXDBColumn("photo", V::Blob, 0),
                                  JXDBColumn("flag", V::NoType, 1, CS_BIT_TYPE, 0, 0, 0)});
    // Clears the journal right before the call, so that the comparison sees the CREATE statement
    // alone.
    server->clearJournal();
    JXDBStatus created = database.createTable("goods", schema, connection);
    ASSERT_TRUE(created.isValid()) << created.message().data();
    // The text is compared to the letter, including the space before each comma and before the
    // closing bracket.
    EXPECT_EQ(server->statements(),
              (Texts{"CREATE TABLE goods (id int NOT NULL , name varchar(40) NULL , price decimal(10,2) NULL , "
                     "born datetime NULL , note text NULL , photo image NULL , flag bit NOT NULL )"}));
    EXPECT_EQ(objectType("goods"), "U");
    EXPECT_EQ(catalogColumns("goods"), (Texts{"id", "name", "price", "born", "note", "photo", "flag"}));
    run("INSERT INTO goods (id, name, price, born, note, photo, flag) VALUES "
        "(1, 'pen', 12.50, '2001/02/03 04:05:06:007', 'x', 0x0102, 1)");
    auto got = rows("SELECT id, name, price FROM goods");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][1].asString(), "pen");
    // The scale survives the round trip: 12.50 comes back with both decimals, not as 12.5.
    EXPECT_EQ(std::string(got[0][2].asString().data()), "12.50");
}

// With the older protocol version the same kind of decimal(10,2) column turns into money, and the
// precision 15 of the double is dropped, leaving plain float.
TEST_F(SybaseDdlTest, OlderServersGetNoPrecision)
{
    JXDBConnection old = connectionAt(CS_TDS_46);
    ASSERT_TRUE(old.isValid());
    // Confirms that the version setting reached the handle; if it had not, the type texts below
    // would be testing the wrong kind of server.
    ASSERT_EQ(SybaseServer::handle(old)->serverType(), JXDBSybCtLibSystemHandle::Tds46Server);
    JXDBSchema schema = schemaOf({JXDBColumn("price", V::Decimal, 0, 0, 10, 2), JXDBColumn("ratio", V::Double, 0, 0, 15)});
    ASSERT_TRUE(database.createTable("old_goods", schema, old).isValid());
    EXPECT_EQ(server->statements(), (Texts{"CREATE TABLE old_goods (price money NULL , ratio float NULL )"}));
    EXPECT_EQ(objectType("old_goods"), "U");
}

// Covers names, schemas, types and bodies that the library turns down by itself. Each case has one
// defect, so the code and the text show which check stopped it.
TEST_F(SybaseDdlTest, RefusalsSendNothing)
{
    // The faultless schema for those cases where the name or the connection is what gets refused.
    JXDBSchema good = schemaOf({JXDBColumn("a", V::Long)});
    // A schema can carry a failed status. createTable passes that status on, so the case expects
    // NotFound and not the Missing of an empty schema.
    JXDBSchema invalid(JXDBStatus(JXMessage(JXDB_NOTFOUND, "schema"), JXDBStatus::NotFound));
    server->clearJournal();
    // The calls are made while this array is filled, so a single look at the journal after the
    // loop covers them all. Names holding more than a name, such as "v; drop table x", are refused
    // with the offending text in the message, and a parameter name without its @ is refused as
    // well.
    const struct {
        const char* what;
        JXDBStatus status;
        JXDBStatus::ErrorCode code;
        const char* text;
    } cases[] = {
        {"no name", database.createTable("", good, connection), JXDBStatus::Missing, "table name"},
        {"no columns", database.createTable("t", JXDBSchema(), connection), JXDBStatus::Missing, "non-empty schema"},
        {"invalid schema", database.createTable("t", invalid, connection), JXDBStatus::NotFound, "schema"},
        {"unnamed column", database.createTable("t", schemaOf({JXDBColumn("", V::Long)}), connection),
         JXDBStatus::Missing, "column name"},
        {"duration", database.createTable("t", schemaOf({JXDBColumn("d", V::Duration)}), connection),
         JXDBStatus::NotSupported, "Duration data type"},
        {"long char", database.createTable("t", schemaOf({JXDBColumn("d", V::NoType, 0, CS_LONGCHAR_TYPE)}), connection),
         JXDBStatus::Missing, "column type"},
        {"table name", database.createTable("t (a int); drop table x --", good, connection), JXDBStatus::InvalidUsage,
         "drop table x"},
        {"column name", database.createTable("t", schemaOf({JXDBColumn("a int, b", V::Long)}), connection),
         JXDBStatus::InvalidUsage, "a int, b"},
        {"view name", database.createView("v; drop table x", "select 1", connection), JXDBStatus::InvalidUsage,
         "drop table x"},
        {"view column", database.createView("v", schemaOf({JXDBColumn("a)", V::Long)}), "select 1", connection),
         JXDBStatus::InvalidUsage, "a)"},
        {"no view name", database.createView("", "select 1", connection), JXDBStatus::Missing, "view name"},
        {"no view body", database.createView("v", "", connection), JXDBStatus::Missing, "body"},
        {"procedure name", database.createProcedure("p as select 1 --", "select 1", JXDBSchema(), connection),
         JXDBStatus::InvalidUsage, "p as select 1"},
        {"parameter name", database.createProcedure("p", "select 1", schemaOf({JXDBColumn("p", V::Long)}), connection),
         JXDBStatus::InvalidUsage, "SQL name"},
        {"no procedure name", database.createProcedure("", "select 1", JXDBSchema(), connection), JXDBStatus::Missing,
         "procedure name"},
        {"no procedure body", database.createProcedure("p", "", JXDBSchema(), connection), JXDBStatus::Missing, "body"},
        {"drop view name", database.dropView("v; drop table x", connection), JXDBStatus::InvalidUsage, "drop table x"},
        {"no drop view name", database.dropView("", connection), JXDBStatus::Missing, "view name"},
        {"unbound connection", database.createTable("t", good, JXDBConnection()), JXDBStatus::NotConnected, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.errorCode(), c.code);
        // The expected text may stand anywhere in the message. For the unbound connection it is
        // empty, which is always found, so that case rests on its code alone.
        EXPECT_NE(std::string(c.status.message().data()).find(c.text), std::string::npos) << c.status.message().data();
    }
    EXPECT_EQ(server->statements(), Texts{});
}

// Three forms of createView are tried: with a column list, with a plain query text, and with a
// selector that supplies the query.
TEST_F(SybaseDdlTest, ViewsAreCreatedWithTheirColumnsAndDropped)
{
    run("CREATE TABLE base (a int NOT NULL, b varchar(10) NULL)");
    run("INSERT INTO base VALUES (1, 'one')");
    run("INSERT INTO base VALUES (2, 'two')");
    server->clearJournal();
    JXDBSchema columns = schemaOf({JXDBColumn("x", V::Long), JXDBColumn("y", V::String)});
    // The schema gives the view its own column names, x and y in place of a and b. Their types do
    // not appear in the statement.
    ASSERT_TRUE(database.createView("v1", columns, "SELECT a, b FROM base", connection).isValid());
    ASSERT_TRUE(database.createView("v2", "SELECT a FROM base WHERE a > 1", connection).isValid());
    JXDBTable base = database.table("base");
    JXDBSelector selector = database.selector();
    // The selector writes the column with its table name, which is why v3 reads base.b where the
    // handwritten queries say a or b.
    selector << base["b"];
    ASSERT_TRUE(database.createView("v3", selector, connection).isValid());
    EXPECT_EQ(server->statements(),
              (Texts{"CREATE VIEW v1(x, y) AS SELECT a, b FROM base", "CREATE VIEW v2 AS SELECT a FROM base WHERE a > 1",
                     "CREATE VIEW v3 AS SELECT base.b FROM base"}));
    EXPECT_EQ(objectType("v1"), "V");
    EXPECT_EQ(catalogColumns("v1"), (Texts{"x", "y"}));
    // Reading by the new names proves that the list took effect; the ordering puts the row with 2
    // and 'two' at index 1.
    auto got = rows("SELECT x, y FROM v1 ORDER BY x");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1][1].asString(), "two");

    server->clearJournal();
    ASSERT_TRUE(database.dropView("v1", connection).isValid());
    EXPECT_EQ(server->statements(), (Texts{"DROP VIEW v1"}));
    EXPECT_EQ(objectType("v1"), std::nullopt);
    // The view's column entries must disappear along with its object entry.
    EXPECT_EQ(catalogColumns("v1"), Texts{});
    // A view that is not there: the server says so.
    JXDBStatus again = database.dropView("v1", connection);
    // An unknown view is not recognised by the library: the statement goes out and the error is
    // the server's. An empty name, in contrast, is refused beforehand.
    EXPECT_EQ(again.errorCode(), JXDBStatus::ServerError);
}

// A parameter's direction decides its ending: the In parameter @a gets none, the InOut parameter
// @b gets OUT.
TEST_F(SybaseDdlTest, CreateProcedureWritesParametersWithOutOnlyWhereTheyReturn)
{
    // Parameter names are given with their @. The last two arguments are the nullable flag, which
    // leaves no NULL in the parameter text, and the direction.
    JXDBSchema parameters = schemaOf({JXDBColumn("@a", V::Long, 4, 0, 0, 0, 1, JXDBColumn::In),
                                      JXDBColumn("@b", V::String, 20, 0, 0, 0, 1, JXDBColumn::InOut)});
    server->clearJournal();
    database.createProcedure("p1", "SELECT @a", parameters, connection);
    // A number after a semicolon is accepted in a procedure name, unlike the semicolon followed by
    // other text in the refusals. The empty schema is allowed here too and simply leaves no
    // parameters.
    database.createProcedure("p2;2", "SELECT 1", JXDBSchema(), connection);
    EXPECT_EQ(server->statements(),
              (Texts{"CREATE PROCEDURE p1 @a int  , @b varchar(20)   OUT AS SELECT @a", "CREATE PROCEDURE p2;2  AS SELECT 1"}));
}

}  // namespace

namespace {

// The rows of a table list: name, owner and type.
struct Listed {
    std::string name;
    std::string owner;
    // Uses the same values as the mask of the list call: 1 for a user table, 2 for a system table,
    // 4 for a view.
    int type;
    // Needed to compare whole vectors of rows, so a difference in owner or type fails a test just
    // as one in name does.
    bool operator==(const Listed& other) const
    {
        return name == other.name && owner == other.owner && type == other.type;
    }
};

// Lets the test library print a row readably when a comparison fails, for example t1/dbo/1.
std::ostream& operator<<(std::ostream& out, const Listed& row)
{
    return out << row.name << "/" << row.owner << "/" << row.type;
}

// Creates three tables and one view. The table called other is there to be left out by the pattern
// t%.
class SybaseTableListTest : public SybaseDdlTest {
protected:
    void SetUp() override
    {
        SybaseDdlTest::SetUp();
        run("CREATE TABLE t1 (a int NOT NULL)");
        run("CREATE TABLE t2 (a int NOT NULL)");
        run("CREATE TABLE other (a int NOT NULL)");
        run("CREATE VIEW v1 AS SELECT a FROM t1");
    }

    // Reads a complete table list into plain structs. An empty name or owner means no restriction,
    // and the mask is a sum of type values. Pass end to learn how the reading stopped.
    std::vector<Listed> list(const std::string& name, const std::string& owner, int mask, JXDBStatus* end = nullptr)
    {
        JXDBTable tables = database.dbTables(connection, name.c_str(), owner.c_str(), mask);
        JXDBSchema schema = tables.schema();
        // The schema is checked on every call and before any row is read, so the three columns
        // must be known even for a list that turns out empty.
        EXPECT_EQ(schema.entries(), 3u);
        EXPECT_STREQ(schema[0].name().data(), "name");
        EXPECT_STREQ(schema[1].name().data(), "owner");
        EXPECT_STREQ(schema[2].name().data(), "type");
        JXDBReader reader = tables.reader(connection);
        std::vector<Listed> out;
        // The reader gives false both at the end and on a failure; its status tells the two apart.
        while (reader()) {
            Listed row;
            JXCString n, o;
            // Values come out in column order, so name, owner and type must be extracted in
            // exactly this sequence.
            reader >> n >> o >> row.type;
            row.name = n.data();
            row.owner = o.data();
            out.push_back(row);
        }
        if (end)
            *end = reader.status();
        return out;
    }
};

// Expected lists are compared in order as well as in content. Each call changes the mask or a
// pattern to show what it contributes.
TEST_F(SybaseTableListTest, EachMaskAndPattern)
{
    using L = std::vector<Listed>;
    const L userTables = {{"other", "dbo", 1}, {"t1", "dbo", 1}, {"t2", "dbo", 1}};
    EXPECT_EQ(list("", "", 1), userTables);
    EXPECT_EQ(list("", "", 4), (L{{"v1", "dbo", 4}}));
    // 5 is 1 + 4, so user tables and views come back in one list, each row with its own single
    // type value.
    EXPECT_EQ(list("", "", 5), (L{{"other", "dbo", 1}, {"t1", "dbo", 1}, {"t2", "dbo", 1}, {"v1", "dbo", 4}}));
    EXPECT_EQ(list("t%", "", 1), (L{{"t1", "dbo", 1}, {"t2", "dbo", 1}}));
    // Both patterns have to match: %1 leaves t1 and v1, and d% accepts their owner dbo.
    EXPECT_EQ(list("%1", "d%", 5), (L{{"t1", "dbo", 1}, {"v1", "dbo", 4}}));
    EXPECT_EQ(list("", "nobody", 7), L{});
    // Synonyms do not exist on Sybase; no bit finds nothing either.
    JXDBStatus end;
    EXPECT_EQ(list("", "", 8, &end), L{});
    // An empty list ends like any other, with EndOfFetch and not with an error.
    EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch);
    EXPECT_EQ(list("", "", 0), L{});
    // 9 is 8 + 1: the synonym bit adds nothing and does not disturb the user tables.
    EXPECT_EQ(list("", "", 9), userTables);
    // The server's own tables.
    L system = list("sys%", "", 2);
    // Stops here on an empty list, because the loop below would then pass without checking a row.
    ASSERT_FALSE(system.empty());
    for (const Listed& row : system)
        EXPECT_EQ(row.type, 2) << row;
    // Looks for one known table instead of comparing the full list, so the test does not depend on
    // which other system tables the server has.
    EXPECT_NE(std::find(system.begin(), system.end(), Listed{"sysobjects", "dbo", 2}), system.end());
}

// A second user with a table of its own shows that the list is not limited to the objects of the
// user who asks.
TEST_F(SybaseTableListTest, EveryOwnerUnlessOnePatternIsGiven)
{
    // The login and then the database user have to exist before bob can connect below.
    ASSERT_TRUE(ctlibtest::createLogin(SybaseServer::Server, "bob", "bob-Secret-77", SybaseServer::Database));
    ASSERT_TRUE(ctlibtest::addUser(SybaseServer::Server, SybaseServer::Database, "bob", "bob"));
    JXDBDatabase bobs = SybaseServer::databaseFor(SybaseServer::Server, "bob", "bob-Secret-77", "");
    JXDBConnection bob = bobs.connection();
    ASSERT_TRUE(bob.isValid()) << bob.status().message().data();
    // Created over bob's connection, so t0 belongs to bob, while the lists below are still
    // requested over the fixture's connection.
    ASSERT_TRUE(bobs.executeSql("CREATE TABLE t0 (a int NOT NULL)", bob).isValid());
    using L = std::vector<Listed>;
    EXPECT_EQ(list("t%", "", 1), (L{{"t0", "bob", 1}, {"t1", "dbo", 1}, {"t2", "dbo", 1}}));
    EXPECT_EQ(list("t%", "bob", 1), (L{{"t0", "bob", 1}}));
    EXPECT_EQ(list("t%", "dbo", 1), (L{{"t1", "dbo", 1}, {"t2", "dbo", 1}}));
}

// Pasted between quotes, this pattern would end the text early and add a condition that holds for
// every row, so the list would be full. As a value it is just an odd name that matches nothing.
TEST_F(SybaseTableListTest, PatternsAreValuesNotSql)
{
    // A quote in a pattern is part of the pattern.
    EXPECT_EQ(list("t1' OR 'a' = 'a", "", 5), std::vector<Listed>{});
}

// Both refusals are already in the status of the returned table, before a reader is made from it.
TEST_F(SybaseTableListTest, InvalidDatabaseOrConnection)
{
    JXDBTable unconnected = database.dbTables(JXDBConnection(), "", "", 1);
    EXPECT_EQ(unconnected.status().errorCode(), JXDBStatus::NotConnected);
    JXDBDatabase connectString = SybaseServer::databaseFor(SybaseServer::Server, SybaseServer::User,
                                                           SybaseServer::Password, "", "host=x");
    // The connection passed here is the fixture's working one, so the refusal comes from the
    // database object, which was set up with the extra text "host=x".
    JXDBTable refused = connectString.dbTables(connection, "", "", 1);
    EXPECT_EQ(refused.status().errorCode(), JXDBStatus::NotSupported);
}

}  // namespace
