// Names that callers hand in and that the core writes into SQL, on every access library: a name
// that is not an SQL name is refused before anything reaches the server, by every handle that
// writes it, and every legal form of a name still works.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JXDBAssignment.h"
#include "JXDBCompoundSelector.h"
#include "JXDBCursor.h"
#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "access_backend.h"
#include "scenario_session.h"

namespace {

// Tables a hostile name aims at; they must keep their rows.
const char* const Victim = "VICTIM";
const char* const Other = "U5";
// The column writers all work on this table, and the hostile table names built on its name begin
// with it, so the part before the injected text names a real table. A name pasted in unchecked
// would then reach a statement that can run, not one that fails for want of a table.
const char* const Plain = "T";

// Table names that are not SQL names: each would change what the statement does.
const std::vector<std::string> hostileTables = {
    "T; DELETE FROM VICTIM --",
    "T -- c",
    "T\nDELETE FROM VICTIM",
    "T WHERE 1 = 0; DELETE FROM VICTIM",
    "(SELECT ID FROM VICTIM)",
    "\"T\"\"; DELETE FROM VICTIM --\"",
    "T'; DELETE FROM VICTIM --",
    "a.b.c.d.T",
};

// Column (and alias) names that are not one-part SQL names.
const std::vector<std::string> hostileColumns = {
    "ID FROM U5; DROP TABLE U5 --",
    "ID -- c",
    "ID, (SELECT NAME FROM VICTIM)",
    "U5.ID",
    "\"ID\" FROM U5 --\"",
    "*",
    "ID\r\nDROP TABLE U5",
};

// One handle writing `name` into SQL on `s`; returns the status the operation reports.
struct Writer {
    // Goes into the trace of a failed check, so the handle at fault can be told from the others in
    // the same loop.
    const char* what;
    // Builds its handles anew on each run, so a refusal left in one handle cannot pass for the
    // refusal of the next name.
    std::function<JXDBStatus(Session& s, const JXCString& name)> run;
};

// The type is Long whatever the name, since T's ID column is what the legal callers mean. The
// table writers pass "ID" here, which leaves the table name as the one thing to refuse.
JXDBSchema columnsNamed(const JXCString& name)
{
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn(name, JXDBValue::Long));
    return columns;
}

// Steps the reader once before taking its status, so a refusal that shows up only when rows are
// asked for is seen as well as one that is there from the start.
JXDBStatus readFirstRow(JXDBReader reader)
{
    reader();
    return reader.status();
}

// Every handle that writes a table name the caller gave.
const std::vector<Writer> tableWriters = {
    {"selector column", [](Session& s, const JXCString& name) {
         JXDBSelector selector = s.database.selector();
         selector << s.database.table(name)["ID"];
         return readFirstRow(selector.reader(s.connection));
     }},
    {"selector from", [](Session& s, const JXCString& name) {
         JXDBSelector selector = s.database.selector();
         selector.from(name);
         return selector.execute(s.connection).status();
     }},
    {"selector criterion", [](Session& s, const JXCString& name) {
         // The select list reads the legal table T and only the criterion carries the hostile one,
         // so the refusal has to come from looking at the names inside the expression.
         JXDBTable plain = s.database.table(Plain);
         JXDBSelector selector = s.database.selector(s.database.table(name)["ID"] == JXDBExpr(1));
         selector << plain["ID"];
         return selector.execute(s.connection).status();
     }},
    {"union operand", [](Session& s, const JXCString& name) {
         // The legal operand stands first and the hostile one second. A check that stopped at the
         // first operand of the union would let the name through.
         JXDBSelector good = s.database.selector();
         good << s.database.table(Plain)["ID"];
         JXDBSelector bad = s.database.selector();
         bad << s.database.table(name)["ID"];
         return readFirstRow((good + bad).reader(s.connection));
     }},
    {"table reader", [](Session& s, const JXCString& name) {
         return readFirstRow(s.database.table(name).reader(s.connection));
     }},
    {"table cursor", [](Session& s, const JXCString& name) {
         return s.database.table(name).cursor(s.connection).status();
     }},
    {"inserter", [](Session& s, const JXCString& name) {
         // The column and the value are legal, so the table name alone can cause the refusal.
         JXDBInserter inserter = s.database.table(name).inserter(columnsNamed("ID"));
         inserter << JXDBValue(9);
         return inserter.execute(s.connection).status();
     }},
    {"inserter from a selector", [](Session& s, const JXCString& name) {
         // The rows to copy come from T under a legal name; the hostile name is just the target of
         // the insert.
         JXDBSelector rows = s.database.selector();
         rows << s.database.table(Plain)["ID"];
         return s.database.table(name).inserter(rows).execute(s.connection).status();
     }},
    {"updater", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(name);
         // The test tables number their rows from 1, so ID = -1 matches none. The name is written
         // twice here, as the table to update and within the criterion's column.
         JXDBUpdater updater = table.updater(table["ID"] == JXDBExpr(-1));
         updater << table["ID"].assign(JXDBValue(1));
         return updater.execute(s.connection).status();
     }},
    {"deleter", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(name);
         return table.deleter(table["ID"] == JXDBExpr(-1)).execute(s.connection).status();
     }},
};

// Every handle that writes a column or alias name the caller gave.
const std::vector<Writer> columnWriters = {
    {"select list", [](Session& s, const JXCString& name) {
         JXDBSelector selector = s.database.selector();
         selector << s.database.table(Plain)[name];
         return readFirstRow(selector.reader(s.connection));
     }},
    {"alias", [](Session& s, const JXCString& name) {
         JXDBSelector selector = s.database.selector();
         // The aliased column is legal and the hostile text is the alias, which is a separate
         // place where a name enters the select list.
         selector << jxdbName(name, s.database.table(Plain)["ID"]);
         return readFirstRow(selector.reader(s.connection));
     }},
    {"criterion", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         // Only the criterion uses the hostile column; the select list below names ID, so a check
         // of the select list alone would miss it.
         JXDBSelector selector = s.database.selector(table[name] == JXDBExpr(1));
         selector << table["ID"];
         return selector.execute(s.connection).status();
     }},
    {"order by", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         JXDBSelector selector = s.database.selector();
         selector << table["ID"];
         // The select list is legal again, which leaves the ordering as the one clause that
         // carries the name.
         selector.orderBy(table[name]);
         return selector.execute(s.connection).status();
     }},
    {"compound order by", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         JXDBSelector one = s.database.selector();
         one << table["ID"];
         JXDBSelector two = s.database.selector();
         two << table["ID"];
         JXDBCompoundSelector both = one + two;
         // The column is built bare, without a table, because the rows of a union belong to
         // neither operand's table. The name therefore takes another way into the statement than
         // in the plain "order by" writer.
         both.orderBy(JXDBColumn(name));
         return both.execute(s.connection).status();
     }},
    {"group by", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         JXDBSelector selector = s.database.selector();
         selector << table["ID"];
         selector.groupBy(table[name]);
         return selector.execute(s.connection).status();
     }},
    {"table cursor columns", [](Session& s, const JXCString& name) {
         return s.database.table(Plain).cursor(columnsNamed(name), s.connection).status();
     }},
    {"inserter columns", [](Session& s, const JXCString& name) {
         JXDBInserter inserter = s.database.table(Plain).inserter(columnsNamed(name));
         // One value is given for the one column, so the count fits and the name is the only thing
         // wrong with the insert.
         inserter << JXDBValue(9);
         return inserter.execute(s.connection).status();
     }},
    {"updater column", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         JXDBUpdater updater = table.updater(table["ID"] == JXDBExpr(-1));
         // The criterion on ID is legal and matches no row; the hostile name is the column being
         // assigned.
         updater << table[name].assign(JXDBValue(1));
         return updater.execute(s.connection).status();
     }},
    {"deleter criterion", [](Session& s, const JXCString& name) {
         JXDBTable table = s.database.table(Plain);
         return table.deleter(table[name] == JXDBExpr(-1)).execute(s.connection).status();
     }},
};

// The name as the refusal shows it: control bytes as '?'.
std::string shown(const std::string& name)
{
    // Works on a copy, because the caller still needs the raw name to hand to the writer.
    // "T\nDELETE FROM VICTIM" comes back as "T?DELETE FROM VICTIM", the form looked for in the
    // message.
    std::string text = name;
    // The test goes through unsigned char because plain char may be signed: a byte such as 0xc3
    // would then be negative, compare below 0x20 and be turned into '?' by mistake.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

// A session on a server holding the tables the hostile names aim at, three rows each.
struct Stage {
    explicit Stage(AccessServer& server) : server(server), session(server)
    {
        // A constructor cannot use the fatal ASSERT macros, so a failed logon is recorded here and
        // the construction goes on.
        EXPECT_TRUE(session.connection.isValid()) << session.connection.status().message().data();
        for (const char* table : {Victim, Other, Plain})
            session.makeTable(table, 3);
    }

    // Every writer refuses every name: InvalidUsage naming it, nothing sent, nothing changed.
    void refusedEverywhere(const std::vector<Writer>& writers, const std::vector<std::string>& names)
    {
        // Tries each writer with each name. With the ten table writers and eight hostile table
        // names that is 80 attempts on one session, so a refusal that harmed the connection would
        // also disturb the attempts after it.
        for (const Writer& writer : writers) {
            for (const std::string& name : names) {
                SCOPED_TRACE(testing::Message() << writer.what << " with [" << shown(name) << "]");
                // Emptied before each attempt, so the list compared below holds what this one
                // writer sent and not the statements that made the tables or an earlier attempt's.
                server.clearJournal();
                // The length is passed along with the bytes, so the name arrives whole whatever
                // control bytes it holds.
                JXDBStatus status = writer.run(session, JXCString(name.data(), name.size()));
                EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage) << status.message().data();
                // The message must quote the name in its cleaned form; an error code alone would
                // not tell the caller which of several names was refused.
                EXPECT_NE(asStdString(status.message()).find(shown(name)), std::string::npos)
                    << status.message().data();
                EXPECT_EQ(server.statements(), std::vector<std::string>());
            }
        }
        // Counted after all attempts and through the server, not through the session under test. A
        // table that was dropped fails here as surely as one that lost rows.
        for (const char* table : {Victim, Other, Plain})
            EXPECT_EQ(server.query(std::string("SELECT ID FROM ") + table).size(), 3u) << table;
        EXPECT_TRUE(session.connection.isValid()) << "the connection is not spoilt";
    }

    // Held by reference, so the server must outlive the stage. It is the fixture's, which lives
    // until the test ends.
    AccessServer& server;
    Session session;
};

TEST_P(NameScenario, EveryHandleRefusesATableNameThatIsNoSqlName)
{
    // The temporary stage lives until the end of this statement, so its session stays open for the
    // whole round of attempts.
    Stage(*server).refusedEverywhere(tableWriters, hostileTables);
}

TEST_P(NameScenario, EveryHandleRefusesAColumnOrAliasThatIsNoSqlName)
{
    Stage(*server).refusedEverywhere(columnWriters, hostileColumns);
}

TEST_P(NameScenario, NamingAloneSendsNothing)
{
    Session session(*server);
    server->clearJournal();
    // Making a table or column handle does not judge the name: the table stays valid and the
    // column gives its name back unchanged. The refusal is due only when SQL is written, which is
    // what the two tests before this one check.
    JXDBTable table = session.database.table(hostileTables[0].c_str());
    JXDBColumn column = table[hostileColumns[0].c_str()];
    EXPECT_TRUE(table.isValid()) << table.status().message().data();
    EXPECT_EQ(column.name(), hostileColumns[0].c_str());
    EXPECT_EQ(server->statements(), std::vector<std::string>());
}

// The server's rows of `table`, as "id name".
std::vector<std::string> heldRows(AccessServer& server, const std::string& table)
{
    // Quotes a plain name and leaves a quoted one as it is: T$1 becomes "T$1", while "Mixed Case"
    // already has its quotes. A second pair would make the quotes part of the name.
    std::string quoted = table[0] == '"' ? table : "\"" + table + "\"";
    std::vector<std::string> rows;
    for (const auto& row : server.query("SELECT ID, NAME FROM " + quoted + " ORDER BY ID"))
        rows.push_back(row[0].value_or("NULL") + " " + row[1].value_or("NULL"));
    return rows;
}

// Inserts, updates, reads and deletes through the handles on `spelling`, a legal name of the
// table `stored` the server holds.
void workThrough(Session& s, AccessServer& server, const std::string& spelling, const std::string& stored)
{
    // Expects `stored` to hold exactly the row with ID 1 on entry and leaves it so at the end,
    // which is why calls on the same table can follow one another.
    SCOPED_TRACE(testing::Message() << "table spelt " << spelling);
    JXDBTable table = s.database.table(spelling.c_str());
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("ID", JXDBValue::Long));
    columns.appendColumn(JXDBColumn("NAME", JXDBValue::String));
    JXDBInserter inserter = table.inserter(columns);
    // The values are matched to the columns by order, so 7 goes to ID and "seven" to NAME.
    inserter << JXDBValue(7) << JXDBValue("seven");
    JXDBResult inserted = inserter.execute(s.connection);
    ASSERT_TRUE(inserted.isValid()) << inserted.status().message().data();

    JXDBUpdater updater = table.updater(table["ID"] == JXDBExpr(7));
    updater << table["NAME"].assign(JXDBValue("SEVEN"));
    JXDBResult updated = updater.execute(s.connection);
    ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
    // Row 1 must be untouched: an update that lost its criterion would have renamed both rows.
    EXPECT_EQ(heldRows(server, stored), (std::vector<std::string>{"1 row 1", "7 SEVEN"}));

    // The criterion holds for both rows, so the descending order can be seen in the result: 7
    // before 1, the reverse of how they were inserted.
    JXDBSelector selector = s.database.selector(table["ID"] > JXDBExpr(0));
    selector << table["ID"] << jxdbName("LABEL", table["NAME"]);
    selector.orderBy(table["ID"], JXDBSelectorBase::Descending);
    JXDBReader reader = selector.reader(s.connection);
    std::vector<int> ids;
    while (reader()) {
        int id = 0;
        JXCString label;
        reader >> id >> label;
        ids.push_back(id);
    }
    // The loop above also ends when a fetch fails. EndOfFetch tells a complete read from one that
    // was broken off.
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    EXPECT_EQ(ids, (std::vector<int>{7, 1}));

    // Reads the table without a selector, a separate path on which the same spelling has to be
    // accepted; rows 1 and 7 are both still there.
    JXDBReader whole = table.reader(s.connection);
    EXPECT_EQ(s.readIds(whole).size(), 2u) << whole.status().message().data();

    // Removes the inserted row again, which restores the single row that the next round expects.
    JXDBResult deleted = table.deleter(table["ID"] == JXDBExpr(7)).execute(s.connection);
    ASSERT_TRUE(deleted.isValid()) << deleted.status().message().data();
    EXPECT_EQ(heldRows(server, stored), (std::vector<std::string>{"1 row 1"}));
}

TEST_P(NameScenario, EveryLegalFormOfANameStillWorks)
{
    Stage stage(*server);
    Session& s = stage.session;
    // Plain names with '$', '#' and bytes of 0x80 and above, and a double-quoted name.
    for (const std::string& name : {std::string("T$1"), std::string("T#2"), std::string("T\xc3\x84"),
                                    std::string("\"Mixed Case\"")}) {
        // One row is made, the starting state that workThrough requires.
        s.makeTable(name, 1);
        workThrough(s, *server, name, name);
    }
    // The table T under each qualified spelling the server takes.
    for (const std::string& qualifier : GetParam().qualifiers) {
        // The stage filled T with rows 1 to 3, so rows 2 and 3 have to go before the first round.
        s.run("DELETE FROM T WHERE ID > 1");
        // With the qualifier "SCOTT." the handles use SCOTT.T, while the rows are looked up under
        // the stored name T.
        workThrough(s, *server, qualifier + Plain, Plain);
    }
}

}  // namespace
