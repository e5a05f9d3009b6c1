// A table's own DDL: indexes, columns added, privileges, drop; checked by the statements sent and
// by what the server holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBSchema.h"
#include "JXMessage.h"
#include "sybase_session.h"

namespace {

using Texts = std::vector<std::string>;
using V = JXDBValue;

// Drives a table object's DDL calls against a test server and checks them from two sides: the
// exact statement texts in the server's journal, and the indexes and rows the server then holds.
// The tests start from a table t(a, b) and an empty journal, so the journal lists just what their
// own calls sent. Calls that the library itself refuses are checked by error code, often with a
// fragment of the message, and the journal must still be empty afterwards. Names that carry extra
// SQL have to be turned down before anything is sent. The journal is cleared between the phases of
// a test, because comparisons are against its whole content.
class SybaseTableDdlTest : public SybaseSessionTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: run, database and server, used below, all come from
        // the base class.
        SybaseSessionTest::SetUp();
        run("CREATE TABLE t (a int NOT NULL, b varchar(10) NULL)");
        table = database.table("t");
        // Drops the CREATE TABLE above from the journal; without this, the comparisons of the
        // whole statement list would all start with it.
        server->clearJournal();
    }

    // Handle for t, named in SetUp and shared by the tests; the refusal tests build further
    // handles from database when the table name itself is the bad input.
    JXDBTable table;
};

TEST_F(SybaseTableDdlTest, IndexesAreCreatedWithTheirFlagsAndDropped)
{
    // The two trailing flags are unique, then clustered. Here 1, 1 gives UNIQUE CLUSTERED; below,
    // no flags give a plain index, 1, 0 gives UNIQUE alone and 0, 1 gives CLUSTERED alone.
    ASSERT_TRUE(table.createIndex("ix1", columns({"a", "b"}), connection, 1, 1).isValid());
    ASSERT_TRUE(table.createIndex("ix2", columns({"a"}), connection).isValid());
    ASSERT_TRUE(table.createIndex("ix3", columns({"b"}), connection, 1, 0).isValid());
    // A table has one clustered index: the server says so.
    JXDBStatus second = table.createIndex("ix4", columns({"b"}), connection, 0, 1);
    EXPECT_EQ(second.errorCode(), JXDBStatus::ServerError);
    // The server's own error number comes through unchanged as the first vendor error, beside the
    // library's general ServerError code.
    EXPECT_EQ(second.vendorError1(), 1902) << second.message().data();
    // The journal records what was sent, not what worked: the rejected ix4 is listed here but is
    // missing from the indexes checked next.
    EXPECT_EQ(server->statements(),
              (Texts{"CREATE UNIQUE CLUSTERED INDEX ix1 ON t(a,b)", "CREATE INDEX ix2 ON t(a)",
                     "CREATE UNIQUE INDEX ix3 ON t(b)", "CREATE CLUSTERED INDEX ix4 ON t(b)"}));
    EXPECT_EQ(server->indexes("t"), (Texts{"ix1 UNIQUE(a,b)", "ix2(a)", "ix3 UNIQUE(b)"}));
    // The unique index holds.
    run("INSERT INTO t VALUES (1, 'x')");
    // The key of ix1 would be new, (2,'x') after (1,'x'), so the row can fail only on ix3, which
    // wants b alone to be unique.
    JXDBResult duplicate = database.executeSql("INSERT INTO t VALUES (2, 'x')", connection);
    EXPECT_FALSE(duplicate.isValid());

    server->clearJournal();
    // The caller gives the bare index name; the statement has to qualify it with the table, as
    // t.ix2.
    ASSERT_TRUE(table.dropIndex("ix2", connection).isValid());
    EXPECT_EQ(server->statements(), (Texts{"DROP INDEX t.ix2"}));
    EXPECT_EQ(server->indexes("t"), (Texts{"ix1 UNIQUE(a,b)", "ix3 UNIQUE(b)"}));
}

TEST_F(SybaseTableDdlTest, IndexRefusalsSendNothing)
{
    // A schema that already carries an error. createIndex must hand back that error, code and
    // text, rather than report the schema as empty.
    JXDBSchema invalid(JXDBStatus(JXMessage(JXDB_NOTFOUND, "columns"), JXDBStatus::NotFound));
    // The calls run while this array is being initialised, in the order written; the loop below
    // only examines the statuses they returned.
    const struct {
        const char* what;
        JXDBStatus status;
        JXDBStatus::ErrorCode code;
        // A fragment that has to occur in the message. For bad names it is part of the rejected
        // text, which shows that the message quotes what was wrong.
        const char* text;
    } cases[] = {
        {"no index name", table.createIndex("", columns({"a"}), connection), JXDBStatus::Missing, "index name"},
        {"no columns", table.createIndex("ix", JXDBSchema(), connection), JXDBStatus::Missing, "non-empty schema"},
        {"unnamed column", table.createIndex("ix", columns({"a", ""}), connection), JXDBStatus::Missing,
         "column name"},
        {"invalid columns", table.createIndex("ix", invalid, connection), JXDBStatus::NotFound, "columns"},
        {"index name", table.createIndex("ix ON t(a); DROP TABLE t --", columns({"a"}), connection),
         JXDBStatus::InvalidUsage, "DROP TABLE"},
        {"column", table.createIndex("ix", columns({"a); DROP TABLE t --"}), connection), JXDBStatus::InvalidUsage,
         "DROP TABLE"},
        {"table", database.table("t(a); DROP TABLE t --").createIndex("ix", columns({"a"}), connection),
         JXDBStatus::InvalidUsage, "DROP TABLE"},
        {"no connection", table.createIndex("ix", columns({"a"}), JXDBConnection()), JXDBStatus::NotConnected, ""},
        {"drop: no index name", table.dropIndex("", connection), JXDBStatus::Missing, "index name"},
        {"drop: no table name", database.table("").dropIndex("ix", connection), JXDBStatus::Missing, "table name"},
        {"drop: index name", table.dropIndex("ix; DROP TABLE t", connection), JXDBStatus::InvalidUsage, "DROP TABLE"},
        {"drop table: no name", database.table("").drop(connection), JXDBStatus::Missing, "table name"},
        {"drop table: name", database.table("t; DROP TABLE u").drop(connection), JXDBStatus::InvalidUsage,
         "DROP TABLE u"},
        {"drop column", table.dropColumn(JXDBColumn("b"), connection), JXDBStatus::NotSupported,
         "Sybase implementation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.errorCode(), c.code);
        EXPECT_NE(std::string(c.status.message().data()).find(c.text), std::string::npos) << c.status.message().data();
    }
    // The journal is not cleared between the cases, so this one check covers all the calls made
    // above.
    EXPECT_EQ(server->statements(), Texts{});
}

TEST_F(SybaseTableDdlTest, AddColumnWritesTheDefinitionWithItsNullability)
{
    // The final 1 marks the column as nullable and yields the NULL in the statement. The 4 is the
    // length, which does not show in the text, as the type is written as plain int.
    ASSERT_TRUE(table.addColumn(JXDBColumn("c", V::Long, 4, 0, 0, 0, 1), connection).isValid());
    // Compared character for character, so the blank after NULL is part of the expected statement.
    EXPECT_EQ(server->statements(), (Texts{"ALTER TABLE t ADD c int NULL "}));
    // Writing and reading back a 7 shows that the server really has the column, beyond having
    // received the statement.
    run("INSERT INTO t (a, b, c) VALUES (1, 'x', 7)");
    auto got = rows("SELECT c FROM t");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0].asLong(), 7);

    server->clearJournal();
    // The refusals start here, in the order missing name, name with SQL in it, unsupported type,
    // and bad table name.
    JXDBStatus unnamed = table.addColumn(JXDBColumn("", V::Long), connection);
    EXPECT_EQ(unnamed.errorCode(), JXDBStatus::Missing);
    EXPECT_NE(std::string(unnamed.message().data()).find("column name"), std::string::npos);
    // Put into the statement as it stands, this name would add two columns, d and e, instead of
    // one.
    EXPECT_EQ(table.addColumn(JXDBColumn("d int NULL, e", V::Long), connection).errorCode(), JXDBStatus::InvalidUsage);
    // The name is fine here; it is the value type that cannot be written as a column type, hence
    // NotSupported and not InvalidUsage.
    EXPECT_EQ(table.addColumn(JXDBColumn("d", V::Duration), connection).errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(database.table("t ADD x int NULL --").addColumn(JXDBColumn("d", V::Long), connection).errorCode(),
              JXDBStatus::InvalidUsage);
    EXPECT_EQ(server->statements(), Texts{});
}

TEST_F(SybaseTableDdlTest, PrivilegeStatementsAndTheirRefusals)
{
    // The phrase book supplies the statement patterns for Grant and Revoke; privilege fills in the
    // privileges, table, columns and grantee.
    const JXDBPhraseBook& book = database.phraseBook();
    // An empty schema means the whole table and leaves out the column list. With columns a and b,
    // the next call writes (a, b) after the table name. The privilege list goes out in the
    // caller's own case and spacing.
    table.privilege(book[JXDBPhraseBook::Grant], "SELECT", JXDBSchema(), "public", connection);
    table.privilege(book[JXDBPhraseBook::Grant], "select, update", columns({"a", "b"}), "alice", connection);
    table.privilege(book[JXDBPhraseBook::Revoke], "ALL", JXDBSchema(), "public", connection);
    EXPECT_EQ(server->statements(), (Texts{"GRANT SELECT ON t TO public", "GRANT select, update ON t (a, b) TO alice",
                                           "REVOKE ALL ON t FROM public"}));

    server->clearJournal();
    // The table has no code column, because all of these refusals share InvalidUsage; the text
    // alone tells which argument was rejected. The arguments tried are the grantee, the privilege
    // list, a column, the table and the pattern itself.
    const struct {
        const char* what;
        JXDBStatus status;
        const char* text;
    } cases[] = {
        {"grantee", table.privilege(book[JXDBPhraseBook::Grant], "SELECT", JXDBSchema(), "x; DROP TABLE t", connection),
         "DROP TABLE"},
        {"privilege", table.privilege(book[JXDBPhraseBook::Grant], "SELECT ON u TO public; GRANT ALL", JXDBSchema(),
                                      "public", connection),
         "SQL privilege"},
        {"unknown privilege", table.privilege(book[JXDBPhraseBook::Grant], "DROP", JXDBSchema(), "public", connection),
         "DROP"},
        {"column", table.privilege(book[JXDBPhraseBook::Grant], "SELECT", columns({"a) TO x; --"}), "public",
                                   connection),
         "TO x"},
        {"table", database.table("t TO public; --").privilege(book[JXDBPhraseBook::Grant], "SELECT", JXDBSchema(),
                                                             "public", connection),
         "TO public"},
        {"pattern", table.privilege("DROP TABLE t %0%1%2", "SELECT", JXDBSchema(), "public", connection),
         "SQL statement pattern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.errorCode(), JXDBStatus::InvalidUsage);
        // Matches a fragment and prints the full message on failure, so the wording around the
        // fragment may change freely.
        EXPECT_NE(std::string(c.status.message().data()).find(c.text), std::string::npos) << c.status.message().data();
    }
    // One statement sent by any of the cases above would show up here.
    EXPECT_EQ(server->statements(), Texts{});
}

}  // namespace
