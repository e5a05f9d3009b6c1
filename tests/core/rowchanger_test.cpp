// What access libraries build on in the core's inserter and updater: the positions handed to
// valueExpansion, rendering a subset of assignments, and the base classes' defaults.

#include <gtest/gtest.h>

#include <cstdio>

#include "JXDBAssignment.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBDatabaseTableImp.h"
#include "JXDBInserter.h"
#include "JXDBInserterImp.h"
#include "JXDBSchema.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "JXDBUpdaterImp.h"
#include "counting_library.h"

namespace {

// Writes long texts as numbered placeholders, the way a library binds them.
class PlaceholderInserterImp : public JXDBInserterImp {
public:
    PlaceholderInserterImp(const JXDBTable& table, const JXDBSchema& columns) : JXDBInserterImp(table, columns) {}
    // The base class calls this for each value it writes, and the position counts values, not
    // columns: the first value written gets 0 even when the row starts at a later column.
    JXCString valueExpansion(const JXDBValue& value, unsigned position) const override
    {
        // The type is tested first, so asString is asked only of strings. Strings of up to three
        // characters keep the base class's literal, which lets one statement mix both forms.
        if (value.type() != JXDBValue::String || value.asString().length() <= 3)
            return JXDBInserterImp::valueExpansion(value, position);
        // A colon, the ten digits of the largest 32-bit unsigned number and the closing zero take
        // 12 bytes, so nothing is cut off.
        char text[16];
        std::snprintf(text, sizeof text, ":%u", position);
        return text;
    }
};

TEST(Inserter, PositionsCountOnlyTheValuesWritten)
{
    Counted c;
    JXDBTable table = c.db.table("T");
    JXDBSchema columns;
    for (const char* name : {"A", "B", "C", "D"})
        columns.appendColumn(JXDBColumn(name));
    JXDBInserter inserter(new PlaceholderInserterImp(table, columns));
    // Starting at B leaves A out of the column list, and the three values go to B, C and D.
    inserter.position("B");
    inserter << JXDBValue("long text") << JXDBValue(7) << JXDBValue("long again");
    // The 7 is written as a literal but still uses up position 1, so the last text is :2 and not
    // :1.
    EXPECT_EQ(inserter.asString(), "INSERT INTO T (B, C, D) VALUES (:0, 7, :2)");
    inserter.clearValues();
    // Clearing also moves the start back to the first column, so this value lands in A although
    // the previous row began at B. With two characters it stays a literal.
    inserter << JXDBValue("ab");
    EXPECT_EQ(inserter.asString(), "INSERT INTO T (A) VALUES ('ab')");
}

TEST(Inserter, EachRowGetsTheNamesOfItsOwnValuesAndARefusedNameIsRefusedEveryRow)
{
    Counted c;
    JXDBTable table = c.db.table("T");
    JXDBSchema columns;
    for (const char* name : {"A", "B", "C"})
        columns.appendColumn(JXDBColumn(name));
    JXDBInserter inserter(new JXDBInserterImp(table, columns));
    // The rows repeat, shift, shrink and grow back to three values, so a column list kept over
    // from the row before would show up as a wrong statement.
    const struct {
        const char* start;
        int values;
        const char* sql;
    } rows[] = {
        {"A", 3, "INSERT INTO T (A, B, C) VALUES (1, 2, 3)"}, {"A", 3, "INSERT INTO T (A, B, C) VALUES (1, 2, 3)"},
        {"B", 2, "INSERT INTO T (B, C) VALUES (1, 2)"},       {"A", 2, "INSERT INTO T (A, B) VALUES (1, 2)"},
        {"A", 1, "INSERT INTO T (A) VALUES (1)"},
        {"A", 3, "INSERT INTO T (A, B, C) VALUES (1, 2, 3)"},
    };
    for (const auto& row : rows) {
        inserter.clearValues();
        // The start column is set after clearValues, because clearing returns to the first column
        // and would undo it.
        inserter.position(row.start);
        for (int v = 1; v <= row.values; ++v)
            inserter << JXDBValue(v);
        EXPECT_EQ(inserter.asString(), row.sql);
    }

    JXDBSchema refused;
    refused.appendColumn(JXDBColumn("A"));
    refused.appendColumn(JXDBColumn("B; DROP TABLE T"));
    JXDBInserterImp* imp = new JXDBInserterImp(table, refused);
    JXDBInserter bad(imp);
    // The second pass shows that the refusal is not a one-time check: the same bad name must fail
    // again once the values are cleared and refilled.
    for (int row = 0; row < 2; ++row) {
        bad.clearValues();
        bad << JXDBValue(1) << JXDBValue(2);
        // A new status in each pass keeps the first pass's error from satisfying the second check.
        JXDBStatus status;
        EXPECT_TRUE(imp->asString(c.db.phraseBook(), &status).isNull());
        EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
    }
}

TEST(Updater, ASubsetOfAssignmentsIsWrittenWithTheUpdatersCriterion)
{
    Counted c;
    JXDBTable table = c.db.table("T");
    JXDBUpdaterImp* imp = new JXDBUpdaterImp(table, table["ID"] == 1);
    JXDBUpdater updater(imp);
    // The column to set is written bare, while the same column inside an expression carries its
    // table name: B = (T.B + 1).
    updater << table["A"].assign(JXDBValue(1)) << table["B"].assign(JXDBExpr(table["B"]) + 1);
    EXPECT_EQ(updater.asString(), "UPDATE T SET A = 1, B = (T.B + 1) WHERE T.ID = 1");
    JXOrdered plain;
    // Index 1 is the second assignment, the one to B. Rendering this list must still add the
    // updater's own WHERE clause.
    plain.append(imp->assignments().at(1));
    EXPECT_EQ(imp->asString(plain), "UPDATE T SET B = (T.B + 1) WHERE T.ID = 1");
    // Rendering the subset leaves the updater's own list at its two assignments.
    EXPECT_EQ(imp->assignments().entries(), 2u);
}

TEST(Assignments, UpdateSizeTellsValueFromExpression)
{
    JXDBColumn column("C");
    EXPECT_EQ(column.assign(JXDBValue("abcd")).updateSize(), 4u);
    // Empty text gives 1 rather than 0, as does the null below, so neither can be mistaken for the
    // expression in the last check, which gives 0.
    EXPECT_EQ(column.assign(JXDBValue("")).updateSize(), 1u);
    EXPECT_EQ(column.assign(JXDBValue(JXDBBlob("\x01\x02\x03", 3))).updateSize(), 3u);
    EXPECT_EQ(column.assign(JXDBValue(5)).updateSize(), 4u);
    EXPECT_EQ(column.assign(JXDBValue(JXDBValue::Int)).updateSize(), 1u);
    EXPECT_EQ(column.assign(JXDBExpr(column)).updateSize(), 0u);
}

TEST(BaseDefaults, OperationsALibraryLeavesOutSayNotSupported)
{
    Counted c;
    JXDBConnection connection = c.db.connection();
    JXDBStatus isolation = connection.setIsolation(JXDBConnection::IsolationLevel3);
    EXPECT_EQ(isolation.errorCode(), JXDBStatus::NotSupported);
    EXPECT_NE(isolation.message().index("COUNTING"), JXCString::npos);
    EXPECT_TRUE(connection.isValid()) << "the connection itself is unchanged";

    EXPECT_EQ(c.db.createTable("T", JXDBSchema(), connection).errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(c.db.dbTables(connection, "", "", 1).status().errorCode(), JXDBStatus::NotSupported);
    JXDBTable table = c.db.table("T");
    EXPECT_EQ(table.drop(connection).errorCode(), JXDBStatus::NotSupported);
    // These calls return an int and have no status to carry the error, so the default answer is a
    // plain 0.
    EXPECT_EQ(table.exists(connection), 0);
    EXPECT_EQ(table.isView(connection), 0);
    // All the defaults above answered by themselves, without a statement being executed.
    EXPECT_EQ(c.calls->executeSql, 0);
}

// A database table that looks itself up the way a library's catalog look-up does.
class LookedUpTableImp : public JXDBDatabaseTableImp {
public:
    LookedUpTableImp(const JXDBDatabase& db, int view) : JXDBDatabaseTableImp(db, "V"), view_(view) {}
    // Answers from the remembered result unless forced. A real look-up fills both inherited
    // fields, exists_ and isView_, so one call serves both questions.
    int exists(const JXDBConnection& connection, int force) override
    {
        if (exists_ && !force)
            return 1;
        ++lookUps;
        lastConnectionValid = connection.isValid();
        exists_ = 1;
        isView_ = view_;
        return 1;
    }
    int lookUps = 0;
    bool lastConnectionValid = false;

private:
    // Held back until exists runs, so a correct isView answer proves that the look-up took place.
    int view_;
};

TEST(BaseDefaults, IsViewAsksTheLibrarysExistsAndTheAllocatingFormsUseANewConnection)
{
    Counted c;
    JXDBConnection connection = c.db.connection();
    LookedUpTableImp* view = new LookedUpTableImp(c.db, 1);
    JXDBTable table(view);
    EXPECT_EQ(table.isView(connection), 1);
    EXPECT_EQ(table.isView(connection), 1);
    EXPECT_EQ(view->lookUps, 1) << "isView looks up once, then uses what exists found";

    // The count is taken here because the test has already made a connection of its own.
    int made = c.calls->connectionsMade;
    // The forced look-up runs although the table is already known to exist, which brings lookUps
    // from 1 to 2.
    EXPECT_EQ(view->existsAllocateConnection(1), 1);
    EXPECT_EQ(view->lookUps, 2);
    EXPECT_TRUE(view->lastConnectionValid);
    EXPECT_EQ(c.calls->connectionsMade, made + 1);

    LookedUpTableImp* plain = new LookedUpTableImp(c.db, 0);
    JXDBTable other(plain);
    EXPECT_EQ(plain->isViewAllocateConnection(), 0);
    EXPECT_EQ(plain->lookUps, 1);
    // Each allocating call made one connection: one for the view and one for the plain table.
    EXPECT_EQ(c.calls->connectionsMade, made + 2);
}

} // namespace
