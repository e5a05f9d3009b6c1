// Names the core writes into SQL: every legal form is written as it stands, and a name that is not
// an SQL name leaves the statement unwritten, with InvalidUsage naming it, so that nothing reaches
// the library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBAssignment.h"
#include "JXDBColumn.h"
#include "JXDBCompoundSelector.h"
#include "JXDBCursor.h"
#include "JXDBCursorImp.h"
#include "JXDBDeleter.h"
#include "JXDBExpr.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "counting_library.h"
#include "test_books.h"

namespace {

// Both halves are needed: the code alone would also accept a refusal caused by some other name in
// the same statement.
bool names(const JXDBStatus& status, const char* name)
{
    return status.errorCode() == JXDBStatus::InvalidUsage && status.message().contains(name);
}

// Serves as the column list of inserters and cursors. The column carries no table name, and its
// own name is taken unchecked, so a test may pass a legal or an illegal one.
JXDBSchema oneColumn(const char* name)
{
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn(name, JXDBValue::Int));
    return columns;
}

TEST(NamesInSql, EveryLegalFormIsWrittenAsItStands)
{
    // The table names run from one part to four, with an empty middle part in "db..emp" and a dot
    // inside quotes in "\"a.b\".c", which is part of the name and no separator. Each row pairs a
    // table with a column, and both go through all the statement kinds below.
    struct Case {
        const char* table;
        const char* column;
    } cases[] = {
        {"EMP", "ID"},
        {"scott.emp", "id"},
        {"db..emp", "c$1"},
        {"srv.db.owner.emp", "#c"},
        {"\"Mixed Case\"", "\"Col 1\""},
        {"\"a.b\".c", "_x"},
        {"T$1", "\xc3\x84"},
        {"#temp", "ID"},
        {"V$PARAMETER", "VALUE"},
        {"T\xc3\x84", "ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " / " << c.column);
        const std::string t = c.table;
        const std::string col = c.column;
        // A fresh database for each case, so the list of statements checked at the end of the loop
        // holds this case's alone.
        Counted counted;
        JXDBTable table = counted.db.table(c.table);
        JXDBConnection connection = counted.db.connection();

        JXDBSelector selector = counted.db.selector(table[c.column] == 1);
        // The second item is column N under an alias, so the column name under test is also
        // written in the AS position, where it stands without a table.
        selector << table[c.column] << jxdbName(c.column, table["N"]);
        selector.groupBy(table[c.column]);
        selector.orderBy(table[c.column]);
        // For EMP and ID this is "SELECT EMP.ID, EMP.N AS ID FROM EMP WHERE EMP.ID = 1 GROUP BY
        // EMP.ID ORDER BY EMP.ID". No from() call was made: the FROM table comes from the columns
        // used.
        EXPECT_EQ(selector.asString().str(), "SELECT " + t + "." + col + ", " + t + ".N AS " + col + " FROM " + t +
                                                 " WHERE " + t + "." + col + " = 1 GROUP BY " + t + "." + col +
                                                 " ORDER BY " + t + "." + col);

        JXDBInserter inserter = table.inserter(oneColumn(c.column));
        inserter << JXDBValue(1);
        // The column list of an INSERT is written without the table, unlike the columns of a
        // SELECT.
        EXPECT_EQ(inserter.asString().str(), "INSERT INTO " + t + " (" + col + ") VALUES (1)");

        JXDBUpdater updater = table.updater(table[c.column] == 1);
        updater << table[c.column].assign(JXDBValue(2));
        // One column is written in two ways here: bare as the target of SET, qualified in the
        // condition. For EMP and ID that is "UPDATE EMP SET ID = 2 WHERE EMP.ID = 1".
        EXPECT_EQ(updater.asString().str(), "UPDATE " + t + " SET " + col + " = 2 WHERE " + t + "." + col + " = 1");

        EXPECT_EQ(table.deleter(table[c.column] == 1).asString().str(),
                  "DELETE FROM " + t + " WHERE " + t + "." + col + " = 1");

        EXPECT_TRUE(table.reader(connection).isValid());
        // The asString calls above only build text, so the reader's own SELECT is the single
        // statement the library has seen.
        EXPECT_EQ(counted.calls->statements, std::vector<std::string>{"SELECT * FROM " + t});
    }
}

TEST(NamesInSql, ExpressionsRefuseNamesThatAreNoSqlNames)
{
    const JXDBPhraseBook& book = sqliteTestBook();
    // Three columns keep the two checks apart: good is sound in both parts, badColumn is wrong
    // only in its own name, badTable only in its table's name.
    JXDBColumn good("ID");
    good.setTableName("T");
    JXDBColumn badColumn("ID FROM U; DROP TABLE U --");
    badColumn.setTableName("T");
    JXDBColumn badTable("ID");
    badTable.setTableName("T -- c");
    JXDBSchema list;
    list.appendColumn(JXDBColumn("A"));
    list.appendColumn(JXDBColumn("B) FROM U --"));
    // With qualify set to 1 columns are written with their table, with 0 without it; named is the
    // piece of text the refusal must contain. Several cases bury the bad name inside a comparison,
    // an AND, an IN list or a function, and one bad part must empty the whole text, not just its
    // own piece.
    struct Case {
        JXDBExpr expr;
        int qualify;
        const char* named;
    } cases[] = {
        {JXDBExpr(badColumn), 0, "DROP TABLE U"},
        {JXDBExpr(badTable), 1, "T -- c"},
        {good == JXDBExpr(badColumn), 1, "DROP TABLE U"},
        {(good == 1) && badTable.like("x%"), 1, "T -- c"},
        {JXDBExpr(list), 0, "B) FROM U"},
        {good.in(JXDBExpr(list)), 0, "B) FROM U"},
        {jxdbName("x FROM U --", good), 1, "x FROM U"},
        {jxdbName("", good), 1, ""},
        {JXDBExpr(JXDBPhraseBook::Upper, badColumn), 0, "DROP TABLE U"},
        {JXDBExpr(JXDBColumn()), 0, ""},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a refusal from an earlier expression cannot satisfy this
        // check.
        JXDBStatus status;
        EXPECT_EQ(c.expr.asString(book, c.qualify, &status), "") << c.named;
        EXPECT_TRUE(names(status, c.named)) << status.message().data();
    }
    // A table's name is checked where it is written: unqualified, only the column's.
    JXDBStatus status;
    EXPECT_EQ(JXDBExpr(badTable).asString(book, 0, &status), "ID");
    EXPECT_TRUE(status.isValid());
    // Text a library writes itself is trusted SQL and stays as it is.
    EXPECT_EQ(JXDBExpr(JXDBValue("COUNT(*)"), 0).asString(book, 1, &status), "COUNT(*)");
    // %0 stands for the first argument: good, written with qualify 1, becomes T.ID, and the rest
    // of the pattern follows unchanged.
    EXPECT_EQ(JXDBExpr::pattern("%0 -- note", good).asString(book, 1, &status), "T.ID -- note");
    EXPECT_TRUE(status.isValid());
}

TEST(NamesInSql, SelectorTablesFromIntoAndOperandsAreChecked)
{
    Counted counted;
    JXDBConnection connection = counted.db.connection();
    JXDBTable table = counted.db.table("T");

    JXDBSelector from = counted.db.selector();
    // from() takes one table name, so a list of two in a single string is refused even though it
    // would read as valid SQL.
    from.from("T, U");
    JXDBSelector into = counted.db.selector();
    into << table["ID"];
    into.into("NEW; DROP TABLE T");
    JXDBSelector good = counted.db.selector();
    good << table["ID"];
    JXDBSelector bad = counted.db.selector();
    bad << counted.db.table("T UNION SELECT 1")["ID"];
    // The compound has no bad name of its own; its refusal has to come up from the right operand.
    JXDBCompoundSelector both = good + bad;

    // The list holds JXDBSelectorBase objects, so simple and compound selectors are checked
    // through the same base interface.
    for (const auto& [selector, name] : std::vector<std::pair<JXDBSelectorBase, const char*>>{
             {from, "T, U"}, {into, "NEW; DROP"}, {both, "T UNION SELECT 1"}}) {
        EXPECT_EQ(selector.asString(), "") << name;
        EXPECT_TRUE(names(selector.status(), name)) << selector.status().message().data();
        // Executing a refused selector must hand the same refusal to the result, and the counter
        // after the loop shows that none of the three got as far as executeSql.
        JXDBResult result = selector.execute(connection);
        EXPECT_TRUE(names(result.status(), name)) << result.status().message().data();
    }
    EXPECT_TRUE(good.isValid()) << "the sound operand keeps its own status";
    EXPECT_EQ(counted.calls->executeSql, 0);
}

TEST(NamesInSql, RowChangersReaderAndCursorsOfABadTableAskNothingOfTheLibrary)
{
    // Looked for in full in each message. It holds no control character, so it can appear there
    // unchanged; a line break, for example, would be shown as a question mark.
    const char* bad = "T; DELETE FROM VICTIM --";
    Counted counted;
    JXDBConnection connection = counted.db.connection();
    JXDBTable table = counted.db.table(bad);
    JXDBInserter inserter = table.inserter(oneColumn("ID"));
    inserter << JXDBValue(1);
    JXDBUpdater updater = table.updater();
    updater << table["ID"].assign(JXDBValue(1));
    // Six ways to use one table. The column ID is legal throughout, so the table's name is the
    // only possible cause of the refusals.
    std::vector<JXDBStatus> outcomes = {
        inserter.execute(connection).status(),
        updater.execute(connection).status(),
        table.deleter().execute(connection).status(),
        table.reader(connection).status(),
        table.cursor(connection).status(),
        table.cursor(oneColumn("ID"), connection).status(),
    };
    for (const JXDBStatus& status : outcomes)
        EXPECT_TRUE(names(status, bad)) << status.message().data();
    EXPECT_EQ(counted.calls->executeSql, 0);
    EXPECT_TRUE(table.isValid()) << "naming the table is not an error";
}

// A cursor that records the table names its positioned statements were given.
class RecordingCursorImp : public JXDBCursorImp {
public:
    // The base gets an unbound connection and a fresh status, so no database is needed. The
    // overrides that return a status return this object's own, which nothing here turns into an
    // error.
    RecordingCursorImp()
        : JXDBCursorImp(JXDBCursor::Sequential, JXDBCursor::Write, "SELECT ID FROM T", JXDBConnection(), JXDBStatus())
    {
    }
    JXDBStatus fetchRow(JXDBCursor::CursorPosition, int) override { return *this; }
    // All three row changes go through record(), so an empty tables list means that none of them
    // reached the implementation.
    JXDBStatus updateRow(const JXCString& table) override { return record(table); }
    JXDBStatus deleteRow(const JXCString& table) override { return record(table); }
    JXDBStatus insertRow(const JXCString& table) override { return record(table); }
    void appendValue(JXDBValue::ValueType, void*) override {}
    JXDBStatus setPosition(int) override { return *this; }
    JXDBStatus setPosition(const JXCString&) override { return *this; }
    void unbind() override {}
    int isNull(unsigned) override { return 0; }

    std::vector<std::string> tables;

private:
    // Keeps the name exactly as received, in call order, and reports success through the object's
    // own status.
    JXDBStatus record(const JXCString& table)
    {
        tables.push_back(table.str());
        return *this;
    }
};

TEST(NamesInSql, PositionedChangesOfACursorCheckTheTableName)
{
    // The cursor is given this object and the test does not delete it. The plain pointer is kept
    // to read tables, and is used only while the cursor lives.
    RecordingCursorImp* imp = new RecordingCursorImp;
    JXDBCursor cursor(imp);
    const char* bad = "T WHERE 1 = 1 --";
    EXPECT_TRUE(names(cursor.updateRow(bad), bad));
    EXPECT_TRUE(names(cursor.deleteRow(bad), bad));
    EXPECT_TRUE(names(cursor.insertRow(bad), bad));
    // The check sits in JXDBCursor, ahead of the call to the implementation, so a refused name
    // leaves no trace here.
    EXPECT_TRUE(imp->tables.empty());
    EXPECT_TRUE(cursor.updateRow("scott.T").isValid());
    EXPECT_TRUE(cursor.deleteRow("db..T").isValid());
    EXPECT_TRUE(cursor.insertRow("\"T 2\"").isValid());
    // The order is that of the three calls: update, delete, insert. The quotes of "T 2" arrive
    // too, since the name is passed on as written.
    EXPECT_EQ(imp->tables, (std::vector<std::string>{"scott.T", "db..T", "\"T 2\""}));
    EXPECT_TRUE(cursor.isValid()) << "a refused name does not spoil the cursor";
}

} // namespace
