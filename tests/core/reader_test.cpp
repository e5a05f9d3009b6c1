// The reader protocol on a test double: one fetchRow per row, conversions on >>, the end once.

#include <gtest/gtest.h>

#include <string>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "counting_library.h"

namespace {

// The test and the database share calls, so rows set here are what the library serves and its
// counters can be read back. The order of the members matters: db is built from calls and
// connection from db, and members are initialised in the order they are declared.
struct ScriptedRows {
    std::shared_ptr<CountingCalls> calls = std::make_shared<CountingCalls>();
    JXDBDatabase db{new CountingDatabaseImp(calls)};
    JXDBConnection connection = db.connection();

    // The rows must be in place before the reader asks for them, so they are stored first. The
    // values need not match the two columns of the SELECT: some tests pass rows of one or four.
    JXDBReader reader(std::vector<std::vector<JXDBValue>> rows)
    {
        calls->rows = std::move(rows);
        return db.executeSql("SELECT A, B FROM T", connection).table().reader(connection);
    }
};

TEST(Reader, OneFetchPerRowAndTheEndReportedOnce)
{
    ScriptedRows s;
    JXDBReader reader = s.reader({{JXDBValue("a"), JXDBValue(1)}, {JXDBValue("b"), JXDBValue(2)},
                                  {JXDBValue("c"), JXDBValue(3)}});
    int rows = 0;
    while (reader())
        ++rows;
    EXPECT_EQ(rows, 3);
    // Three fetches bring rows and a fourth finds the end. The reader remembers that, so the two
    // further calls return false without a fetch.
    EXPECT_EQ(s.calls->fetchRows, 4);
    EXPECT_FALSE(reader());
    EXPECT_FALSE(reader());
    EXPECT_EQ(s.calls->fetchRows, 4) << "no fetch after the end";
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch);
    EXPECT_FALSE(reader.isValid());
}

// A null value converts without an error to 0, an empty text or 0.0, and the double 12.0 becomes
// "12" with no decimal point.
TEST(Reader, ConversionsOnShiftOut)
{
    struct Case {
        JXDBValue stored;
        int asInt;
        const char* asText;
        double asDouble;
    } cases[] = {
        {JXDBValue(12.0), 12, "12", 12.0},
        {JXDBValue("7"), 7, "7", 7.0},
        {JXDBValue(-3), -3, "-3", -3.0},
        {JXDBValue(JXDBValue::Int), 0, "", 0.0},
        {JXDBValue(JXDBValue::String), 0, "", 0.0},
    };
    for (const Case& c : cases) {
        ScriptedRows s;
        // The value is repeated because each >> takes the next column, and four targets are read.
        JXDBReader reader = s.reader({{c.stored, c.stored, c.stored, c.stored}});
        ASSERT_TRUE(reader());
        // The starting values differ from all expected ones, so a shift that left its variable
        // untouched would be noticed.
        int number = 99;
        JXCString text("old");
        double real = 99.0;
        // A JXDBValue target takes the stored value unconverted, so it still tells a null from a
        // zero, which the three typed targets cannot.
        JXDBValue raw;
        reader >> number >> text >> real >> raw;
        EXPECT_EQ(number, c.asInt);
        EXPECT_EQ(text, c.asText);
        EXPECT_DOUBLE_EQ(real, c.asDouble);
        EXPECT_EQ(raw.type(), c.stored.type());
        EXPECT_EQ(raw.isNull(), c.stored.isNull());
        EXPECT_TRUE(reader.isValid()) << reader.status().message().data();
    }
}

TEST(Reader, AValueThatDoesNotConvertIsReportedAndGivesZero)
{
    ScriptedRows s;
    JXDBReader reader = s.reader({{JXDBValue("abc"), JXDBValue(5)}});
    ASSERT_TRUE(reader());
    int number = 99;
    int second = 0;
    // A failed conversion still uses up its column: number is overwritten with 0, the next shift
    // reads 5, and that success does not clear the TypeConversion status.
    reader >> number >> second;
    EXPECT_EQ(number, 0);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::TypeConversion);
}

TEST(Reader, ReadingPastTheRowLeavesTheVariableAlone)
{
    ScriptedRows s;
    JXDBReader reader = s.reader({{JXDBValue("only")}});
    ASSERT_TRUE(reader());
    JXCString first;
    int missing = 42;
    // The row has one value, so the second shift finds nothing at position 1. Unlike a failed
    // conversion, this does not write to the variable.
    reader >> first >> missing;
    EXPECT_EQ(first, "only");
    EXPECT_EQ(missing, 42);
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::InvalidPosition);
}

TEST(Reader, EachRowStartsEmptyAndShiftPositionsFollowTheTable)
{
    ScriptedRows s;
    JXDBReader reader = s.reader({{JXDBValue("a"), JXDBValue(1)}, {JXDBValue("b")}});
    ASSERT_TRUE(reader());
    // The name is looked up among the columns of the SELECT, A and B, so the next shift skips "a"
    // and gives 1.
    reader.imp()->setShiftOutPosition(JXCString("B"));
    int b = 0;
    reader >> b;
    EXPECT_EQ(b, 1);
    ASSERT_TRUE(reader());
    // The second row is shorter than the first; a count of 2 would mean that the old value of B
    // had been left behind. Fetching also puts the shift-out position back to 0, wherever the last
    // row left it.
    EXPECT_EQ(reader.currentRow()->entries(), 1u);
    EXPECT_EQ(reader.imp()->shiftOutPosition(), 0);
}

TEST(ShiftableRow, ValuesComeOutInTheOrderTheyWentIn)
{
    JXDBShiftableRow row;
    row << JXDBValue(1) << JXDBValue("two");
    JXDBValue a, b, c;
    // shiftOut tells by its result whether there was a value, so the third call on a row of two
    // returns false.
    EXPECT_TRUE(row.shiftOut(a));
    EXPECT_TRUE(row.shiftOut(b));
    EXPECT_FALSE(row.shiftOut(c));
    EXPECT_EQ(a.asInt(), 1);
    EXPECT_EQ(b.asString(), "two");
    // Moving the position back overwrites slot 0 and does not shorten the row, so the count stays
    // 2.
    row.setShiftInPosition(0);
    row << JXDBValue(3);
    EXPECT_EQ(row.value(0).asInt(), 3);
    EXPECT_EQ(row.entries(), 2u);
    row.clear();
    EXPECT_EQ(row.entries(), 0u);
}

// Reading many rows: a cleared row keeps its values' buffers for the next row, yet shows none of
// the old values, and slots skipped by a moved shift-in position are empty.
TEST(ShiftableRow, ClearKeepsBuffersButNoValues)
{
    // The second text is shorter, so it fits in the buffer allocated for the first.
    const std::string first(100, 'a'), second(90, 'b');
    JXDBShiftableRow row;
    row << JXDBValue(first.c_str()) << JXDBValue(7);
    // The address is noted before the clear. Finding the same one after the next text is stored
    // proves that the buffer was reused and not allocated again.
    const char* buffer = row.value(0).stringData()->data();
    row.clear();
    EXPECT_EQ(row.entries(), 0u);
    JXDBValue out;
    EXPECT_FALSE(row.shiftOut(out));
    EXPECT_TRUE(row.value(0).isNull());
    EXPECT_EQ(row.value(0).type(), JXDBValue::NoType);
    row << JXDBValue(second.c_str());
    EXPECT_EQ(row.entries(), 1u);
    EXPECT_EQ(row.value(0).stringData()->data(), buffer);
    EXPECT_EQ(row.value(0).asString(), second.c_str());
    row.clear();
    // Starting at position 2 in a cleared row fills slot 2 and brings slots 0 and 1 into the
    // count, which makes 3. Slot 0 held a text before, and none of it may show.
    row.setShiftInPosition(2);
    row << JXDBValue(3);
    ASSERT_EQ(row.entries(), 3u);
    EXPECT_EQ(row.value(0).type(), JXDBValue::NoType);
    EXPECT_TRUE(row.value(0).isNull());
    EXPECT_EQ(row.value(1).type(), JXDBValue::NoType);
    EXPECT_EQ(row.value(2).asInt(), 3);
}

// A library filling the row's slots in place: each slot keeps its buffer from the row before, the
// shift-in position is respected, and skipped slots read as null values of no type.
TEST(ShiftableRow, NextSlotFillsInPlaceAndKeepsBuffers)
{
    const std::string first(100, 'a'), second(90, 'b');
    JXDBShiftableRow row;
    // nextSlot() returns a reference to the slot at the shift-in position and moves the position
    // on, so two calls leave both the count and the position at 2.
    row.nextSlot().setString(first.data(), first.size());
    row.nextSlot() = 7;
    ASSERT_EQ(row.entries(), 2u);
    EXPECT_EQ(row.shiftInPosition(), 2u);
    const char* buffer = row.value(0).stringData()->data();

    row.clear();
    // The slot is handed out uncleaned, so the caller has to store a value in it; otherwise the
    // text of the earlier row would count as part of this one.
    JXDBValue& slot = row.nextSlot();
    EXPECT_EQ(slot.type(), JXDBValue::String);  // what the row before left, for its buffer
    slot.setString(second.data(), second.size());
    EXPECT_EQ(row.entries(), 1u);
    EXPECT_EQ(row.value(0).stringData()->data(), buffer);
    EXPECT_EQ(row.value(0).asString(), second.c_str());
    JXDBValue out;
    EXPECT_TRUE(row.shiftOut(out));
    EXPECT_EQ(out.asString(), second.c_str());
    EXPECT_FALSE(row.shiftOut(out));

    row.clear();
    // Slots 0 to 2 are skipped and slot 3 is filled, so the count is 4. Both slots used by earlier
    // rows are among those skipped and must read as null.
    row.setShiftInPosition(3);
    row.nextSlot() = 5;
    ASSERT_EQ(row.entries(), 4u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_TRUE(row.value(i).isNull()) << i;
        EXPECT_EQ(row.value(i).type(), JXDBValue::NoType) << i;
    }
    EXPECT_EQ(row.value(3).asInt(), 5);
    // Going back fills slot 1 alone: the count stays 4, and the position moves on to 2, not to the
    // end of the row.
    row.setShiftInPosition(1);
    row.nextSlot() = 6;
    EXPECT_EQ(row.entries(), 4u);
    EXPECT_EQ(row.value(1).asInt(), 6);
    EXPECT_EQ(row.shiftInPosition(), 2u);
}

} // namespace
