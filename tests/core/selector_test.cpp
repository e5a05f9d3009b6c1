// Selectors, compound selectors, inserters, updaters and deleters written with the SQLite test book
// and run on plain SQLite: the tests check the rows that come back or stay behind.

#include <gtest/gtest.h>

#include "JXDBAssignment.h"
#include "JXDBCompoundSelector.h"
#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "sqlite_library.h"

namespace {

// One string for each row, with its columns joined by a bar, as in "10|Sales".
typedef std::vector<std::string> Rows;

// GoogleTest builds a new fixture object for each test, and with it a new database file, so rows
// changed by one test never reach another.
class Selectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.run("CREATE TABLE emp (id INTEGER, name TEXT, dept INTEGER, note TEXT)");
        f.run("CREATE TABLE dept (id INTEGER, title TEXT)");
        // The data is chosen so that criteria overlap: two employees in each department, two null
        // notes, two names starting with A and one name with a quote in it.
        f.run("INSERT INTO emp VALUES (1, 'Adams', 10, NULL), (2, 'Baker', 20, 'x'), (3, 'Allen', 20, 'y'),"
              " (4, 'O''Brien', 10, NULL)");
        f.run("INSERT INTO dept VALUES (10, 'Sales'), (20, 'Research')");
    }

    // Drains the reader into strings. A null is shown as NULL, so a text with that same spelling
    // would look alike.
    Rows read(JXDBReader reader)
    {
        Rows out;
        EXPECT_TRUE(reader.isValid()) << reader.status().message().data();
        while (reader()) {
            std::string line;
            JXDBShiftableRow* row = reader.currentRow();
            for (unsigned i = 0; i < row->entries(); ++i)
                line += (i ? "|" : "") + (row->value(i).isNull() ? std::string("NULL") : row->value(i).asString().str());
            out.push_back(line);
        }
        // The loop ends in the same way at the last row and on a failure, and only the status
        // tells them apart. Without this check a broken fetch would pass as a short result.
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
        return out;
    }

    SqliteFixture f;
};

TEST_F(Selectors, TwoTablesWithAliasCriteriaAndOrdering)
{
    JXDBTable emp = f.db.table("emp");
    JXDBTable dept = f.db.table("dept");
    JXDBSelector selector = f.db.selector();
    selector << jxdbName("who", emp["name"]) << dept["title"];
    // The first part joins each employee to one department. The name test then keeps Adams and
    // Allen, the null test keeps Adams and O'Brien, and Baker fails both. No table is named for
    // the FROM clause; the columns used imply them.
    selector.where((emp["dept"] == dept["id"]) &&
                   (emp["name"].like("A%") || (emp["note"] == JXDBExpr(JXDBValue(JXDBValue::String), 1))));
    selector.orderBy(emp["name"], JXDBSelectorBase::Descending);
    JXDBReader reader = selector.reader(f.connection);
    // The alias must reach the schema of the result, not just the SQL text.
    EXPECT_EQ(reader.table().schema()[0].name(), "who");
    EXPECT_EQ(read(reader), (Rows{"O'Brien|Sales", "Allen|Research", "Adams|Sales"}));
}

TEST_F(Selectors, NullComparisonsAndQuotedTexts)
{
    JXDBTable emp = f.db.table("emp");
    // In SQL a comparison with NULL by = or <> is never true, so these criteria find rows only if
    // they are written as IS NULL and IS NOT NULL.
    JXDBExpr null(JXDBValue(), 1);
    JXDBSelector isNull = f.db.selector(emp["note"] == null);
    isNull << emp["id"];
    // Orders by the first selected column. Without it SQL promises no row order and the comparison
    // could fail at random.
    isNull.orderBy(1);
    EXPECT_EQ(read(isNull.reader(f.connection)), (Rows{"1", "4"}));

    JXDBSelector notNull = f.db.selector(emp["note"] != null);
    notNull << emp["id"];
    notNull.orderBy(1);
    EXPECT_EQ(read(notNull.reader(f.connection)), (Rows{"2", "3"}));

    JXDBSelector likeNull = f.db.selector(emp["note"].like(null) && (emp["dept"] == 10));
    likeNull << emp["id"];
    likeNull.orderBy(1);
    EXPECT_EQ(read(likeNull.reader(f.connection)), (Rows{"1", "4"})) << "LIKE with a null matches the nulls";

    JXDBSelector quoted = f.db.selector(emp["name"] == "O'Brien");
    quoted << emp["id"];
    EXPECT_EQ(read(quoted.reader(f.connection)), (Rows{"4"}));

    // If the quotes in this value were not doubled, the OR would become part of the criterion and
    // all four employees would come back instead of none.
    JXDBSelector hostile = f.db.selector(emp["name"] == "x' OR '1'='1");
    hostile << emp["id"];
    EXPECT_EQ(read(hostile.reader(f.connection)), Rows{});
}

TEST_F(Selectors, UnionOfThreeInOneOrderedList)
{
    JXDBTable emp = f.db.table("emp");
    JXDBTable dept = f.db.table("dept");
    JXDBSelector people = f.db.selector(emp["dept"] == 10);
    // The constant in the second column marks which selector a row came from and serves as the
    // first sort key below.
    people << jxdbName("label", emp["name"]) << jxdbName("kind", JXDBExpr(2));
    JXDBSelector researchers = f.db.selector(emp["dept"] == 20);
    researchers << jxdbName("label", emp["name"]) << jxdbName("kind", JXDBExpr(1));
    JXDBSelector departments = f.db.selector();
    departments << jxdbName("label", dept["title"]) << jxdbName("kind", JXDBExpr(3));

    JXDBCompoundSelector all = people + researchers + departments;
    // Each call adds a further key: first the kind, then the label. Kind 1 puts Allen and Baker
    // ahead of Adams and O'Brien, who have kind 2.
    all.orderBy(2).orderBy(1);
    EXPECT_EQ(read(all.reader(f.connection)),
              (Rows{"Allen|1", "Baker|1", "Adams|2", "O'Brien|2", "Research|3", "Sales|3"}));

    // Rows minus themselves leave nothing. SQLite calls this operation EXCEPT, so the test also
    // depends on the phrase book's wording.
    JXDBCompoundSelector except = people.compound(JXDBPhraseBook::Minus, people);
    EXPECT_EQ(read(except.reader(f.connection)), Rows{});
}

TEST_F(Selectors, GroupingHavingAndDistinct)
{
    JXDBTable emp = f.db.table("emp");
    JXDBSelector selector = f.db.selector();
    selector << emp["dept"] << JXDBExpr(JXDBPhraseBook::Count, emp["id"]);
    // Both departments have two employees, so both pass the test for more than one.
    selector.groupBy(emp["dept"]).having(JXDBExpr(JXDBPhraseBook::Count, emp["id"]) > 1).orderBy(1);
    EXPECT_EQ(read(selector.reader(f.connection)), (Rows{"10|2", "20|2"}));

    JXDBSelector distinct = f.db.selector();
    distinct << emp["dept"];
    distinct.distinct().orderBy(1);
    EXPECT_EQ(read(distinct.reader(f.connection)), (Rows{"10", "20"}));
}

TEST_F(Selectors, InListsOfValuesAndOfRawText)
{
    JXDBTable emp = f.db.table("emp");
    // With 0 as second argument the text goes into the statement as it stands, here a whole
    // bracketed list. Written as a literal it would be one long string that matches no name.
    JXDBSelector raw = f.db.selector(emp["name"].in(JXDBExpr(JXDBValue("('Adams', 'Allen')"), 0)));
    raw << emp["id"];
    raw.orderBy(1);
    EXPECT_EQ(read(raw.reader(f.connection)), (Rows{"1", "3"}));

    JXDBSelector one = f.db.selector(emp["name"].in(JXDBExpr("O'Brien")));
    one << emp["id"];
    EXPECT_EQ(read(one.reader(f.connection)), (Rows{"4"}));
}

TEST_F(Selectors, AWholeTableIsReadWithSelectAllFrom)
{
    EXPECT_EQ(read(f.db.table("dept").reader(f.connection)), (Rows{"10|Sales", "20|Research"}));
    EXPECT_EQ(f.imp->statements.back(), "SELECT * FROM dept");
}

TEST_F(Selectors, AStatementThatCannotBeWrittenIsNeverSent)
{
    JXDBTable emp = f.db.table("emp");
    // The length of 10 is given because the text holds a zero byte after the a; without it, the C
    // string would end there and the rest would be lost.
    JXDBSelector selector = f.db.selector(emp["name"] == JXDBExpr(JXDBValue(JXCString("a\0' OR 1=1", 10)), 1));
    selector << emp["id"];
    // The fixture has already sent its own statements, so the test compares with this count rather
    // than with zero.
    size_t sent = f.imp->statements.size();
    JXDBResult result = selector.execute(f.connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::TypeConversion);
    EXPECT_EQ(f.imp->statements.size(), sent);
}

TEST_F(Selectors, InserterWritesValuesAndSelectedRows)
{
    JXDBTable emp = f.db.table("emp");
    JXDBInserter plain = emp.inserter();
    // The columns are not known yet, so the values must follow the order of the table. The last
    // one is a null of type String.
    plain << JXDBValue(5) << JXDBValue("it's") << JXDBValue(30) << JXDBValue(JXDBValue::String);
    JXDBResult result = plain.execute(f.connection);
    EXPECT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_EQ(f.rows("SELECT id, name, dept, note FROM emp WHERE id = 5"), (Rows{"5|it's|30|NULL"}));

    // With the columns known, values go to named columns and the position can move.
    ASSERT_EQ(emp.exists(f.connection), 1);
    // This inserter has to be made after exists has filled in the columns, since position looks
    // names up among them.
    JXDBInserter named = emp.inserter();
    ASSERT_EQ(named.position("name"), 1);
    named << JXDBValue("Zed");
    // Writing the name moved the position on; this takes it back to column 0. The dept column gets
    // no value and so stays NULL.
    ASSERT_EQ(named.position("id"), 0);
    named << JXDBValue(6);
    EXPECT_TRUE(named.execute(f.connection).isValid());
    EXPECT_EQ(f.rows("SELECT id, name, dept FROM emp WHERE id = 6"), (Rows{"6|Zed|NULL"}));

    f.run("CREATE TABLE copy (who TEXT, num INTEGER)");
    JXDBSelector source = f.db.selector(emp["dept"] == 20);
    // Selected columns pair with the target columns by place, not by name: name goes to who and id
    // to num.
    source << emp["name"] << emp["id"];
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("who"));
    columns.appendColumn(JXDBColumn("num"));
    EXPECT_TRUE(f.db.table("copy").inserter(source, columns).execute(f.connection).isValid());
    EXPECT_EQ(f.rows("SELECT who, num FROM copy ORDER BY num"), (Rows{"Baker|2", "Allen|3"}));
}

TEST_F(Selectors, InserterRefusesAValueWithoutLiteralAndSendsNothing)
{
    JXDBInserter inserter = f.db.table("emp").inserter();
    // The explicit length makes the zero byte part of the text. The 7 could be written, but one
    // value without a literal stops the whole statement.
    inserter << JXDBValue(7) << JXDBValue(JXCString("bad\0", 4));
    size_t sent = f.imp->statements.size();
    JXDBResult result = inserter.execute(f.connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::TypeConversion);
    EXPECT_EQ(f.imp->statements.size(), sent);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM emp"), (Rows{"4"}));
}

TEST_F(Selectors, UpdaterWritesValuesAndExpressions)
{
    JXDBTable emp = f.db.table("emp");
    JXDBUpdater updater = emp.updater(emp["dept"] == 20);
    // Both set and << add an assignment to the same statement. The new dept is computed from the
    // old one, 20 * 10 = 200, in the two rows that match.
    updater.set(emp["note"].assign(JXDBValue("new ' note"))) << emp["dept"].assign(JXDBExpr(emp["dept"]) * 10);
    JXDBResult result = updater.execute(f.connection);
    EXPECT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(result.rowCount(), 2);
    EXPECT_EQ(f.rows("SELECT id, dept, note FROM emp ORDER BY id"),
              (Rows{"1|10|NULL", "2|200|new ' note", "3|200|new ' note", "4|10|NULL"}));

    // The null criterion has to work for updates as well; it matches employees 1 and 4, whose
    // notes the first update left alone.
    JXDBUpdater nulls = emp.updater(emp["note"] == JXDBExpr(JXDBValue(), 1));
    nulls.set(emp["note"].assign(JXDBValue("filled")));
    EXPECT_EQ(nulls.execute(f.connection).rowCount(), 2);
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM emp WHERE note IS NULL"), (Rows{"0"}));
}

TEST_F(Selectors, DeleterRemovesTheRowsOfItsCriterionOnly)
{
    JXDBTable emp = f.db.table("emp");
    // Employees 3 and 4 pass the id test but only Allen also starts with A. Adams matches the name
    // and is kept by his id.
    JXDBResult result = emp.deleter(emp["id"] > 2 && emp["name"].like("A%")).execute(f.connection);
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_EQ(f.rows("SELECT id FROM emp ORDER BY id"), (Rows{"1", "2", "4"}));
    // A deleter without a criterion empties the table, here both departments.
    EXPECT_EQ(f.db.table("dept").deleter().execute(f.connection).rowCount(), 2);
}

} // namespace
