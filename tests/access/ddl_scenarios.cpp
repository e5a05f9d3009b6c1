// DDL and the table list on every access library, through the core's handles: tables and views
// created and dropped as the server's catalog then lists them, refusals that send nothing, and
// dbTables with each mask bit and with patterns.
//
// The type words of the created columns are each library's own (its Part's tables), so they are
// tested with each library; here every column comes back with the kind of value it was made for.
// dbTables lists synonyms (mask bit 8) only where the server has them (the Sybase Part clears the
// bit); its TYPE column is the bit that found the row in both. The Oracle library upper-cases the
// patterns, the Sybase library matches them as given (the backend says which).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "access_backend.h"
#include "scenario_session.h"

namespace {

JXDBSchema namesOnly(std::initializer_list<const char*> names)
{
    JXDBSchema columns;
    for (const char* name : names)
        columns.appendColumn(JXDBColumn(name, JXDBValue::String, 40));
    return columns;
}

std::vector<std::string> columnNames(const JXDBSchema& schema)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < schema.entries(); ++i)
        names.push_back(asStdString(toUpper(schema[i].name())));
    return names;
}

std::vector<std::string> namesThroughView(Session& s, const std::string& view)
{
    JXDBTable table = s.database.table(view.c_str());
    JXDBSelector selector = s.database.selector();
    selector << table["NAME"];
    selector.orderBy(1);
    JXDBReader reader = selector.reader(s.connection);
    std::vector<std::string> names;
    while (reader()) {
        JXCString name;
        reader >> name;
        names.push_back(asStdString(name));
    }
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    return names;
}

TEST_P(DdlScenario, ATableMadeFromASchemaIsInTheCatalogWithItsColumns)
{
    Session s(*server);
    JXDBStatus made = s.database.createTable("ITEMS", everyKindColumns(), s.connection);
    ASSERT_TRUE(made.isValid()) << made.message().data();
    EXPECT_EQ(server->catalogKind("ITEMS"), "TABLE");

    JXDBTable items = s.database.table("ITEMS");
    ASSERT_EQ(items.exists(s.connection, 1), 1) << items.status().message().data();
    JXDBSchema schema = items.schema();
    EXPECT_EQ(columnNames(schema), (std::vector<std::string>{"ID", "TXT", "AMOUNT", "RATIO", "STAMP", "BYTES"}));
    const JXDBSchema asked = everyKindColumns();
    for (unsigned i = 0; i < schema.entries() && i < asked.entries(); ++i) {
        SCOPED_TRACE(asStdString(asked[i].name()));
        EXPECT_EQ(schema[i].type(), asked[i].type());
        EXPECT_EQ(schema[i].nullAllowed(), asked[i].nullAllowed());
    }
    EXPECT_EQ(schema[1].storageLength(), 60u);
    EXPECT_EQ(schema[2].precision(), 12);
    EXPECT_EQ(schema[2].scale(), 3);
    EXPECT_EQ(schema[5].storageLength(), 16u);

    JXDBStatus dropped = items.drop(s.connection);
    ASSERT_TRUE(dropped.isValid()) << dropped.message().data();
    EXPECT_EQ(server->catalogKind("ITEMS"), "");
}

TEST_P(DdlScenario, ViewsInEveryFormAreInTheCatalogAndDropped)
{
    Session s(*server);
    s.makeTable("T", 3);
    JXDBTable t = s.database.table("T");
    JXDBSelector chosen = s.database.selector(t["ID"] > JXDBExpr(1));
    chosen << t["ID"] << t["NAME"];
    struct Case {
        const char* view;
        JXDBStatus made;
        std::vector<std::string> names;
    } cases[] = {
        {"V_TEXT", s.database.createView("V_TEXT", "SELECT ID, NAME FROM T WHERE ID < 3", s.connection),
         {"row 1", "row 2"}},
        {"V_TEXT_COLUMNS",
         s.database.createView("V_TEXT_COLUMNS", namesOnly({"K", "NAME"}), "SELECT ID, NAME FROM T", s.connection),
         {"row 1", "row 2", "row 3"}},
        {"V_SELECTOR", s.database.createView("V_SELECTOR", chosen, s.connection), {"row 2", "row 3"}},
        {"V_SELECTOR_COLUMNS",
         s.database.createView("V_SELECTOR_COLUMNS", namesOnly({"K", "NAME"}), chosen, s.connection),
         {"row 2", "row 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_TRUE(c.made.isValid()) << c.made.message().data();
        EXPECT_EQ(server->catalogKind(c.view), "VIEW");
        EXPECT_EQ(namesThroughView(s, c.view), c.names);
    }
    JXDBTable withColumns = s.database.table("V_TEXT_COLUMNS");
    ASSERT_EQ(withColumns.exists(s.connection, 1), 1);
    EXPECT_EQ(columnNames(withColumns.schema()), (std::vector<std::string>{"K", "NAME"}));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        JXDBStatus dropped = s.database.dropView(c.view, s.connection);
        ASSERT_TRUE(dropped.isValid()) << dropped.message().data();
        EXPECT_EQ(server->catalogKind(c.view), "");
    }
    EXPECT_EQ(server->catalogKind("T"), "TABLE");
}

TEST_P(DdlScenario, MissingPiecesAndNamesThatAreNoNamesSendNothing)
{
    Session s(*server);
    s.makeTable("T", 1);
    server->clearJournal();
    const JXDBSchema columns = everyKindColumns();
    JXDBSchema badColumn;
    badColumn.appendColumn(JXDBColumn("ID INT, X", JXDBValue::Long));
    JXDBSchema unnamedColumn;
    unnamedColumn.appendColumn(JXDBColumn("", JXDBValue::Long));
    struct Case {
        const char* what;
        JXDBStatus status;
        JXDBStatus::ErrorCode code;
    } cases[] = {
        {"table without name", s.database.createTable("", columns, s.connection), JXDBStatus::Missing},
        {"table without columns", s.database.createTable("E", JXDBSchema(), s.connection), JXDBStatus::Missing},
        {"column without name", s.database.createTable("E", unnamedColumn, s.connection), JXDBStatus::Missing},
        {"view without name", s.database.createView("", "SELECT ID FROM T", s.connection), JXDBStatus::Missing},
        {"view without body", s.database.createView("V", "", s.connection), JXDBStatus::Missing},
        {"drop of no view", s.database.dropView("", s.connection), JXDBStatus::Missing},
        {"hostile table", s.database.createTable("E (A INT); DROP TABLE T --", columns, s.connection),
         JXDBStatus::InvalidUsage},
        {"hostile column", s.database.createTable("E", badColumn, s.connection), JXDBStatus::InvalidUsage},
        {"hostile view", s.database.createView("V AS SELECT 1 FROM T; DROP TABLE T --", "SELECT ID FROM T",
                                               s.connection),
         JXDBStatus::InvalidUsage},
        {"hostile view column", s.database.createView("V", namesOnly({"A) AS SELECT 1 --"}), "SELECT ID FROM T",
                                                      s.connection),
         JXDBStatus::InvalidUsage},
        {"hostile drop", s.database.dropView("V; DROP TABLE T", s.connection), JXDBStatus::InvalidUsage},
        {"no connection", s.database.createTable("E", columns, JXDBConnection()),
         JXDBConnection().status().errorCode()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status.errorCode(), c.code) << c.what << ": " << c.status.message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>());
    EXPECT_EQ(server->query("SELECT ID FROM T").size(), 1u);
}

TEST_P(DdlScenario, ATableOfANameInUseGivesTheServersError)
{
    Session s(*server);
    s.makeTable("T", 1);
    JXDBStatus again = s.database.createTable("T", everyKindColumns(), s.connection);
    EXPECT_EQ(again.errorCode(), JXDBStatus::ServerError) << again.message().data();
    EXPECT_EQ(server->query("SELECT ID FROM T").size(), 1u);
}

// Rows of dbTables as "NAME OWNER TYPE".
std::vector<std::string> listed(Session& s, const char* names, const char* owners, int mask)
{
    JXDBTable table = s.database.dbTables(s.connection, names, owners, mask);
    EXPECT_TRUE(table.isValid()) << table.status().message().data();
    JXDBReader reader = table.reader(s.connection);
    std::vector<std::string> rows;
    while (reader()) {
        JXCString name, owner;
        int type = -1;
        reader >> name >> owner >> type;
        rows.push_back(asStdString(name) + " " + asStdString(owner) + " " + std::to_string(type));
    }
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    return rows;
}

TEST_P(DdlScenario, TheTableListByMaskAndPattern)
{
    Session s(*server);
    s.makeTable("DBT_ONE", 1);
    s.makeTable("DBT_TWO", 1);
    s.run("CREATE VIEW DBT_VIEW AS SELECT ID FROM DBT_ONE");
    const AccessBackend& backend = GetParam();
    if (backend.synonymStatement)
        s.run(backend.synonymStatement("DBT_SYN", "DBT_ONE"));
    const std::string owner = backend.objectOwner;
    auto row = [&](const char* name, int type) { return std::string(name) + " " + owner + " " + std::to_string(type); };

    // The three columns come also without rows.
    JXDBTable none = s.database.dbTables(s.connection, "", "", 0);
    ASSERT_TRUE(none.isValid()) << none.status().message().data();
    EXPECT_EQ(columnNames(none.schema()), (std::vector<std::string>{"NAME", "OWNER", "TYPE"}));
    EXPECT_FALSE(none.reader(s.connection)());

    EXPECT_EQ(listed(s, "DBT%", "", 1), (std::vector<std::string>{row("DBT_ONE", 1), row("DBT_TWO", 1)}));
    EXPECT_EQ(listed(s, "DBT%", "", 4), (std::vector<std::string>{row("DBT_VIEW", 4)}));
    EXPECT_EQ(listed(s, "DBT%", "", 8), backend.hasSynonyms ? std::vector<std::string>{row("DBT_SYN", 8)}
                                                           : std::vector<std::string>{});
    EXPECT_EQ(listed(s, "DBT%", "", 5),
              (std::vector<std::string>{row("DBT_ONE", 1), row("DBT_TWO", 1), row("DBT_VIEW", 4)}));
    EXPECT_EQ(listed(s, "DBT%", "", 2), std::vector<std::string>{}) << "none of them is a system table";
    EXPECT_EQ(listed(s, "DBT%", "", 16), std::vector<std::string>{}) << "other bits are ignored";
    EXPECT_EQ(listed(s, "DBT%", "", 17), (std::vector<std::string>{row("DBT_ONE", 1), row("DBT_TWO", 1)}));

    // Patterns: upper-cased where the library does so (else matched as given), empty matching
    // all; owners alike.
    EXPECT_EQ(listed(s, "dbt_t%", "", 1), backend.upperCasesPatterns ? std::vector<std::string>{row("DBT_TWO", 1)}
                                                                    : std::vector<std::string>{});
    EXPECT_EQ(listed(s, "DBT_T%", "", 1), (std::vector<std::string>{row("DBT_TWO", 1)}));
    EXPECT_EQ(listed(s, "DBT_ONE", asStdString(toLower(JXCString(owner.c_str()))).c_str(), 1),
              (std::vector<std::string>{row("DBT_ONE", 1)}));
    EXPECT_EQ(listed(s, "DBT%", "NOBODY%", 5), std::vector<std::string>{});
    std::vector<std::string> everything = listed(s, "", "", 1);
    EXPECT_NE(std::find(everything.begin(), everything.end(), row("DBT_TWO", 1)), everything.end());

    // System tables under their own bit, never among the user's.
    bool systemListed = false;
    for (const std::string& r : listed(s, backend.systemTable.c_str(), "", 2))
        systemListed = systemListed || (r.rfind(backend.systemTable + " ", 0) == 0 && r.substr(r.size() - 2) == " 2");
    EXPECT_TRUE(systemListed) << backend.systemTable;
    EXPECT_EQ(listed(s, backend.systemTable.c_str(), "", 1), std::vector<std::string>{});
}

}  // namespace
