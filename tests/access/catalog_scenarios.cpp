// A table's catalog on every access library, through the core's handles: whether it exists and
// its schema, for tables, views and another user's table; the table's DDL (columns, indexes,
// privileges, drop) as the server then holds it; names that are no names refused before anything
// is sent.
//
// Where the Parts differ: the Oracle catalog follows synonyms, which the Sybase server does not
// have (tested with the Oracle library); the schema's native types are each server's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "access_backend.h"
#include "scenario_session.h"

namespace {

// Names are folded to upper case so that one expected list serves every backend, whatever case its
// catalog reports. They keep the schema's order, so a comparison checks the order of the columns
// too. A schema without entries gives an empty list, which then fails against the expected names.
std::vector<std::string> upperNames(const JXDBSchema& schema)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < schema.entries(); ++i)
        names.push_back(asStdString(toUpper(schema[i].name())));
    return names;
}

// The columns carry a name and no type, which is enough for createIndex and privilege. An empty
// name is appended like any other; the refusal cases below depend on that.
JXDBSchema columnsNamed(std::initializer_list<const char*> names)
{
    JXDBSchema columns;
    for (const char* name : names)
        columns.appendColumn(JXDBColumn(name));
    return columns;
}

// The order of calls matters: the handle knows no columns until exists() has asked the server, and
// schema() and index() then answer from what was learnt.
TEST_P(CatalogScenario, ATableExistsWithItsColumnsInOrder)
{
    Session s(*server);
    s.makeTable("T", 1);
    JXDBTable table = s.database.table("T");
    EXPECT_EQ(table.numberOfColumns(), 0u) << "naming it asks nothing";
    // ASSERT stops the test here, because everything below reads the schema that this call
    // fetched.
    ASSERT_EQ(table.exists(s.connection), 1) << table.status().message().data();
    EXPECT_EQ(table.isView(s.connection), 0);
    JXDBSchema schema = table.schema();
    ASSERT_TRUE(schema.isValid()) << schema.status().message().data();
    EXPECT_EQ(upperNames(schema), (std::vector<std::string>{"ID", "NAME", "BORN"}));
    EXPECT_EQ(schema[0].type(), JXDBValue::Long);
    // ID is the column that refuses NULL, while NAME below allows it, so both answers of
    // nullAllowed() are covered.
    EXPECT_EQ(schema[0].nullAllowed(), 0);
    EXPECT_EQ(schema[1].type(), JXDBValue::String);
    EXPECT_EQ(schema[1].storageLength(), 40u);
    EXPECT_EQ(schema[1].nullAllowed(), 1);
    EXPECT_EQ(schema[2].type(), JXDBValue::DateTime);
    // Positions count from 0: ID is 0, NAME is 1 and BORN is 2.
    EXPECT_EQ(table.index("NAME"), 1);
}

// A view and its table stand side by side, so that dropping the view through a table handle can be
// shown to remove the view alone.
TEST_P(CatalogScenario, AViewExistsAsAViewAndDropsAsOne)
{
    Session s(*server);
    s.makeTable("T", 2);
    s.run("CREATE VIEW V AS SELECT ID, NAME FROM T");
    JXDBTable view = s.database.table("V");
    ASSERT_EQ(view.exists(s.connection), 1) << view.status().message().data();
    EXPECT_EQ(view.isView(s.connection), 1);
    EXPECT_EQ(upperNames(view.schema()), (std::vector<std::string>{"ID", "NAME"}));
    // The same handle has already been told by exists() that V is a view. A drop that treated V as
    // a table would leave it in the catalog or fail here.
    JXDBStatus dropped = view.drop(s.connection);
    ASSERT_TRUE(dropped.isValid()) << dropped.message().data();
    // The catalog is read outside the library, so this does not depend on what the handle
    // remembers of the view.
    EXPECT_EQ(server->catalogKind("V"), "");
    EXPECT_EQ(server->catalogKind("T"), "TABLE");
}

// Absence has two faces here: exists() answers 0 and leaves the table's own status valid, while
// the schema taken from the same handle carries NotFound and has no entries.
TEST_P(CatalogScenario, ATableThatDoesNotExistSaysSo)
{
    Session s(*server);
    JXDBTable table = s.database.table("NOT_THERE");
    EXPECT_EQ(table.exists(s.connection), 0);
    EXPECT_TRUE(table.isValid()) << "not existing is no error of the table: " << table.status().message().data();
    JXDBSchema schema = table.schema();
    EXPECT_EQ(schema.entries(), 0u);
    EXPECT_EQ(schema.status().errorCode(), JXDBStatus::NotFound) << schema.status().message().data();

    // Not found is asked again, so the table is found once made.
    s.makeTable("NOT_THERE", 0);
    // No force argument is passed: a negative answer is not kept, unlike the positive one in the
    // next test.
    EXPECT_EQ(table.exists(s.connection), 1);
    EXPECT_TRUE(table.schema().isValid());
}

// The handle keeps the schema it found. The journal shows when it asks the server again, and a
// column added behind that schema shows when the schema is renewed.
TEST_P(CatalogScenario, AFoundTableIsAnsweredFromMemoryUntilForced)
{
    Session s(*server);
    s.makeTable("T", 0);
    JXDBTable table = s.database.table("T");
    ASSERT_EQ(table.exists(s.connection), 1);
    // Cleared after the first exists(), which did send statements; whatever is in the journal
    // afterwards belongs to the second call.
    server->clearJournal();
    EXPECT_EQ(table.exists(s.connection), 1);
    EXPECT_EQ(server->statements(), std::vector<std::string>()) << "a known table asks the server nothing";

    // Even a change made through this very handle does not touch the schema it holds: the count
    // stays 3 until the forced call below makes it 4.
    JXDBStatus added = table.addColumn(JXDBColumn("EXTRA", JXDBValue::String, 10), s.connection);
    ASSERT_TRUE(added.isValid()) << added.message().data();
    EXPECT_EQ(table.numberOfColumns(), 3u) << "the schema known stays until asked again";
    // The second argument, 1, forces a new question to the server; without it the old three
    // columns would be answered again.
    ASSERT_EQ(table.exists(s.connection, 1), 1);
    EXPECT_EQ(upperNames(table.schema()), (std::vector<std::string>{"ID", "NAME", "BORN", "EXTRA"}));
    // Index 3 is EXTRA, the added column. It allows NULL, although its JXDBColumn was given only a
    // name, a type and a length.
    EXPECT_EQ(table.schema()[3].nullAllowed(), 1);
    s.run("INSERT INTO T (ID, EXTRA) VALUES (1, 'x')");
    // A NULL becomes the text "NULL", which cannot equal "x", so a lost value fails the comparison
    // instead of throwing.
    EXPECT_EQ(server->query("SELECT EXTRA FROM T")[0][0].value_or("NULL"), "x");
}

// Two users take part: the second makes a table with one row and grants it, then the first finds
// and reads it under a qualified name. The grant has to come before the first user's lookup, since
// it is what opens the table to that user.
TEST_P(CatalogScenario, AnotherUsersTableByItsQualifiedName)
{
    JXDBDatabase other = server->otherDatabase();
    JXDBConnection otherConnection = other.connection();
    ASSERT_TRUE(otherConnection.isValid()) << otherConnection.status().message().data();
    JXDBResult made = other.executeSql(createTable(other.phraseBook(), "THEIRS").c_str(), otherConnection);
    ASSERT_TRUE(made.isValid()) << made.status().message().data();
    other.executeSql(insertRow(other.phraseBook(), "THEIRS", 7, JXDBValue("theirs"), JXDBValue()).c_str(),
                     otherConnection);
    Session s(*server);
    // The empty schema means the whole table rather than single columns. The pattern comes from
    // the second user's own phrase book, as privilege() refuses patterns made up by a caller.
    JXDBStatus granted = other.table("THEIRS").privilege(other.phraseBook()[JXDBPhraseBook::Grant], "SELECT",
                                                         JXDBSchema(), "PUBLIC", otherConnection);
    ASSERT_TRUE(granted.isValid()) << granted.message().data();

    // Each backend spells the qualified name in its own way, so the scenario asks for it instead
    // of building it.
    const std::string name = server->otherUsersTable("THEIRS");
    JXDBTable theirs = s.database.table(name.c_str());
    ASSERT_EQ(theirs.exists(s.connection), 1) << name << ": " << theirs.status().message().data();
    EXPECT_EQ(upperNames(theirs.schema()), (std::vector<std::string>{"ID", "NAME", "BORN"}));
    JXDBReader reader = theirs.reader(s.connection);
    // Id 7 is the row inserted by the second user, so the rows read come from that user's table.
    EXPECT_EQ(s.readIds(reader), std::vector<int>{7}) << reader.status().message().data();
    // The grant to PUBLIC makes the table readable but does not put it among the first user's
    // names: unqualified, it must still be absent.
    EXPECT_EQ(s.database.table("THEIRS").exists(s.connection), 0) << "not the user's own";
}

// Indexes are made and dropped through the handle and compared with the server's own catalog.
// After that come the calls that must be refused before anything is sent.
TEST_P(CatalogScenario, IndexesAsTheServerHoldsThem)
{
    Session s(*server);
    s.makeTable("T", 2);
    JXDBTable table = s.database.table("T");
    JXDBStatus one = table.createIndex("T_NAME", columnsNamed({"NAME"}), s.connection);
    ASSERT_TRUE(one.isValid()) << one.message().data();
    // This call, with the trailing 1, 1, yields the index that the catalog reports as UNIQUE; the
    // call above leaves them out and yields a plain one.
    JXDBStatus two = table.createIndex("T_KEY", columnsNamed({"ID", "BORN"}), s.connection, 1, 1);
    ASSERT_TRUE(two.isValid()) << two.message().data();
    // The catalog's list is sorted, so T_KEY comes first although it was made second. The columns
    // inside the brackets keep the order in which they were given.
    EXPECT_EQ(server->indexes("T"), (std::vector<std::string>{"T_KEY UNIQUE(ID,BORN)", "T_NAME(NAME)"}));

    // The unique index holds.
    JXDBResult duplicate = s.database.executeSql(
        insertRow(s.database.phraseBook(), "T", 1, JXDBValue("again"),
                  JXDBValue(JXDBDateTime(2001, 2, 2, 1, 1, 0)))
            .c_str(),
        s.connection);
    // The key is ID and BORN together, so the row must repeat both values of an existing row to
    // collide; the same ID with another date would be accepted.
    EXPECT_EQ(duplicate.status().errorCode(), JXDBStatus::ServerError) << duplicate.status().message().data();

    JXDBStatus dropped = table.dropIndex("T_NAME", s.connection);
    ASSERT_TRUE(dropped.isValid()) << dropped.message().data();
    EXPECT_EQ(server->indexes("T"), (std::vector<std::string>{"T_KEY UNIQUE(ID,BORN)"}));

    // The refused calls run while the array below is being initialised, so the journal has to be
    // cleared before it. The loop afterwards only compares the codes.
    server->clearJournal();
    // Two kinds of refusal are told apart: an empty name or an empty column list is Missing, while
    // a name holding more than a name is InvalidUsage. In {"ID", ""} the first column is good,
    // which shows that the later ones are checked as well.
    struct Case {
        const char* what;
        JXDBStatus status;
        JXDBStatus::ErrorCode code;
    } refused[] = {
        {"no index name", table.createIndex("", columnsNamed({"ID"}), s.connection), JXDBStatus::Missing},
        {"no columns", table.createIndex("IX", JXDBSchema(), s.connection), JXDBStatus::Missing},
        {"a column without name", table.createIndex("IX", columnsNamed({"ID", ""}), s.connection),
         JXDBStatus::Missing},
        {"no index to drop", table.dropIndex("", s.connection), JXDBStatus::Missing},
        {"hostile index", table.createIndex("IX ON T(ID); DROP TABLE T --", columnsNamed({"ID"}), s.connection),
         JXDBStatus::InvalidUsage},
        {"hostile column", table.createIndex("IX", columnsNamed({"ID); DROP TABLE T --"}), s.connection),
         JXDBStatus::InvalidUsage},
        {"hostile drop", table.dropIndex("T_KEY; DROP TABLE T", s.connection), JXDBStatus::InvalidUsage},
        {"hostile table", s.database.table("T(ID); DROP TABLE T --").createIndex("IX", columnsNamed({"ID"}),
                                                                             s.connection),
         JXDBStatus::InvalidUsage},
    };
    for (const Case& c : refused)
        EXPECT_EQ(c.status.errorCode(), c.code) << c.what << ": " << c.status.message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>());
    // Both rows are still there: the table survived the hostile names, and the duplicate insert
    // added nothing.
    EXPECT_EQ(server->query("SELECT ID FROM T").size(), 2u);
}

// One method both grants and revokes; the phrase book's pattern passed as first argument decides
// which. Each step is compared with the privileges the server itself recorded.
TEST_P(CatalogScenario, PrivilegesAsTheServerRecordsThem)
{
    Session s(*server);
    s.makeTable("T", 1);
    // Asking for the second user creates it on first use, so the grantee exists before it is named
    // in a grant.
    const std::string grantee = server->otherUser();
    const JXDBPhraseBook& book = s.database.phraseBook();
    const JXCString grant = book[JXDBPhraseBook::Grant], revoke = book[JXDBPhraseBook::Revoke];
    JXDBTable table = s.database.table("T");
    JXDBStatus selecting = table.privilege(grant, "SELECT", JXDBSchema(), grantee.c_str(), s.connection);
    ASSERT_TRUE(selecting.isValid()) << selecting.message().data();
    JXDBStatus updating = table.privilege(grant, "UPDATE", columnsNamed({"NAME"}), grantee.c_str(), s.connection);
    ASSERT_TRUE(updating.isValid()) << updating.message().data();
    // An empty schema gives the privilege on the whole table, "SELECT"; a schema with NAME limits
    // it to that column, "UPDATE(NAME)".
    EXPECT_EQ(server->privileges("T"), (std::vector<std::string>{grantee + " SELECT", grantee + " UPDATE(NAME)"}));

    JXDBStatus revoked = table.privilege(revoke, "SELECT", JXDBSchema(), grantee.c_str(), s.connection);
    ASSERT_TRUE(revoked.isValid()) << revoked.message().data();
    // The revoke takes away SELECT alone; the column privilege of the same grantee must stay.
    EXPECT_EQ(server->privileges("T"), (std::vector<std::string>{grantee + " UPDATE(NAME)"}));

    // A grant on a table that is not there is the server's error.
    JXDBStatus nowhere =
        s.database.table("NOT_THERE").privilege(grant, "SELECT", JXDBSchema(), grantee.c_str(), s.connection);
    // NOT_THERE is a well-formed name, so it passes the library's check and the statement is sent.
    // That is why the code is ServerError and not InvalidUsage.
    EXPECT_EQ(nowhere.errorCode(), JXDBStatus::ServerError) << nowhere.message().data();
}

// Each case spoils one argument and leaves the others good, so a refusal can be traced to that
// argument. "DROP" is a single plain word and is still refused: the privilege has to be a known
// one, not merely well formed.
TEST_P(CatalogScenario, PrivilegesThatAreNoPrivilegesOrNamesSendNothing)
{
    Session s(*server);
    s.makeTable("T", 1);
    const std::string grantee = server->otherUser();
    const JXCString grant = s.database.phraseBook()[JXDBPhraseBook::Grant];
    JXDBTable table = s.database.table("T");
    // Making the table sent statements of its own; they must not count against the refused calls.
    server->clearJournal();
    struct Case {
        const char* what;
        JXDBStatus status;
    } refused[] = {
        {"hostile privilege", table.privilege(grant, "SELECT ON T TO PUBLIC; DROP TABLE T --", JXDBSchema(),
                                              grantee.c_str(), s.connection)},
        {"unknown privilege", table.privilege(grant, "DROP", JXDBSchema(), grantee.c_str(), s.connection)},
        {"hostile grantee", table.privilege(grant, "SELECT", JXDBSchema(), "PUBLIC; DROP TABLE T", s.connection)},
        {"hostile column", table.privilege(grant, "UPDATE", columnsNamed({"NAME) ON T TO PUBLIC --"}),
                                           grantee.c_str(), s.connection)},
        {"a pattern of the caller's", table.privilege("DROP TABLE T %0%1%2", "SELECT", JXDBSchema(),
                                                      grantee.c_str(), s.connection)},
        {"hostile table", s.database.table("T TO PUBLIC; DROP TABLE T --")
                              .privilege(grant, "SELECT", JXDBSchema(), grantee.c_str(), s.connection)},
    };
    for (const Case& c : refused)
        EXPECT_EQ(c.status.errorCode(), JXDBStatus::InvalidUsage) << c.what << ": " << c.status.message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>());
    EXPECT_EQ(server->query("SELECT ID FROM T").size(), 1u);
}

// Bad names are tried on both drop and addColumn, then a proper drop is run twice. VICTIM is a
// second table whose survival shows that no text after the first name was executed.
TEST_P(CatalogScenario, DroppingATableAndNamesThatAreNoNames)
{
    Session s(*server);
    s.makeTable("T", 1);
    s.makeTable("VICTIM", 1);
    server->clearJournal();
    // The third name holds neither semicolon nor comment mark: extra words alone are enough for a
    // refusal.
    for (const char* hostile : {"T; DROP TABLE VICTIM", "VICTIM --", "T CASCADE CONSTRAINTS"}) {
        JXDBStatus refused = s.database.table(hostile).drop(s.connection);
        EXPECT_EQ(refused.errorCode(), JXDBStatus::InvalidUsage) << hostile << ": " << refused.message().data();
        JXDBStatus column = s.database.table(hostile).addColumn(JXDBColumn("X", JXDBValue::Long), s.connection);
        EXPECT_EQ(column.errorCode(), JXDBStatus::InvalidUsage) << hostile << ": " << column.message().data();
    }
    // Here the table's name is good and the column's is not. Put into a statement as it stands, "X
    // NUMBER, Y" would define two columns instead of one.
    JXDBStatus badColumn =
        s.database.table("T").addColumn(JXDBColumn("X NUMBER, Y", JXDBValue::Long), s.connection);
    EXPECT_EQ(badColumn.errorCode(), JXDBStatus::InvalidUsage) << badColumn.message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>());

    // This handle is new and was never asked whether the table exists; drop() needs no earlier
    // exists().
    JXDBStatus dropped = s.database.table("T").drop(s.connection);
    ASSERT_TRUE(dropped.isValid()) << dropped.message().data();
    EXPECT_EQ(server->catalogKind("T"), "");
    EXPECT_EQ(server->catalogKind("VICTIM"), "TABLE");
    // Another new handle has no memory of the first drop, so the failure is the server's own
    // answer.
    JXDBStatus again = s.database.table("T").drop(s.connection);
    EXPECT_EQ(again.errorCode(), JXDBStatus::ServerError) << again.message().data();
    // The server's own number for a drop of a table that is not there, where it has one.
    const AccessBackend& backend = GetParam();
    // With dropOfUnknownTableError at 3701 the test expects 3701; with 0 it falls back on
    // unknownTableError.
    EXPECT_EQ(again.vendorError1(),
              backend.dropOfUnknownTableError ? backend.dropOfUnknownTableError : backend.unknownTableError);
}

}  // namespace
