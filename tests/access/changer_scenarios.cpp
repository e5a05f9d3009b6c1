// The row changers of every access library (the table's inserter, updater and deleter), through
// the core's handles: every kind of value inserted, updated and deleted and read back as it was,
// long text and binary values of 100 kB whole, values that never change what a statement does,
// and failures carried by the result.
//
// The tables are made with createTable from value types, so each library picks its own column
// types (and, for the long values, its own way of writing them: placeholders bound as LONG and
// LONG RAW on Oracle, text pointers on Sybase).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBAssignment.h"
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

// The insert test stores a text that contains DROP TABLE KINDS, so this name has to stay in step
// with it for that value to threaten the real table.
const char* const Kinds = "KINDS";

// Lets a test spell a binary value byte by byte, zeros included, because the length comes from the
// list and not from a terminator. An empty list gives a length of 0.
JXDBBlob bytes(std::initializer_list<unsigned char> list)
{
    std::vector<unsigned char> v(list);
    return JXDBBlob(v.data(), static_cast<unsigned>(v.size()));
}

// The rows of `table` ordered by ID, each value as the reader gives it.
std::vector<std::vector<JXDBValue>> rowsOf(Session& s, const char* table, unsigned columns)
{
    JXDBTable t = s.database.table(table);
    JXDBSelector selector = s.database.selector();
    // The first `columns` names are selected, so the order must be that of the tables, and
    // `columns` may be at most 6. With 2 only ID and TXT are read, which is why the long-value
    // tables below call their second column TXT.
    const char* names[] = {"ID", "TXT", "AMOUNT", "RATIO", "STAMP", "BYTES"};
    for (unsigned i = 0; i < columns; ++i)
        selector << t[names[i]];
    // Position 1 is ID, the first column selected. Callers index the rows by number and depend on
    // this order.
    selector.orderBy(1);
    JXDBReader reader = selector.reader(s.connection);
    std::vector<std::vector<JXDBValue>> rows;
    // Each call moves to the next row and gives false both at the end and on a failure; the status
    // check after the loop tells the two apart.
    while (reader()) {
        // One value is taken per selected column, from left to right, so the row's size must match
        // the number of columns selected above.
        std::vector<JXDBValue> row(columns);
        for (JXDBValue& v : row)
            reader >> v;
        rows.push_back(row);
    }
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
    return rows;
}

// Opens a session and makes the KINDS table for one test. The constructor checks with EXPECT
// because ASSERT returns from the function and cannot be used in a constructor, so a failed setup
// is reported but the test goes on.
class KindsStage {
public:
    explicit KindsStage(AccessServer& server) : s(server)
    {
        EXPECT_TRUE(s.connection.isValid()) << s.connection.status().message().data();
        JXDBStatus made = s.database.createTable(Kinds, everyKindColumns(), s.connection);
        EXPECT_TRUE(made.isValid()) << made.message().data();
        table = s.database.table(Kinds);
    }

    // Adds one row, with the values in the order of everyKindColumns(). A failed ASSERT leaves
    // only this method; the calling test continues and notices the missing row later.
    void insert(std::initializer_list<JXDBValue> values)
    {
        JXDBInserter inserter = table.inserter(everyKindColumns());
        for (const JXDBValue& v : values)
            inserter << v;
        JXDBResult result = inserter.execute(s.connection);
        ASSERT_TRUE(result.isValid()) << result.status().message().data();
        EXPECT_EQ(result.rowCount(), 1);
    }

    // Declared before the table, so the session is built first and destroyed last.
    Session s;
    JXDBTable table;
};

// Four rows cover ordinary values, values of neighbouring C++ types, typed NULLs and extremes.
// They are read back together, so a wrong row also shows in the count.
TEST_P(ChangerScenario, EveryKindOfValueIsInsertedAndReadBackAsItWas)
{
    KindsStage stage(*server);
    const JXDBDateTime stamp(2001, 2, 3, 4, 5, 6);
    stage.insert({JXDBValue::makeLong(1), JXDBValue("plain"), JXDBValue(JXDecimalPortable("1234.567")), JXDBValue(0.25),
                  JXDBValue(stamp), JXDBValue(bytes({0, 1, 2, 0x7f, 0x80, 0xff}))});
    // Other kinds of numbers and dates, each into the column of its kind.
    stage.insert({JXDBValue(2), JXDBValue("O'Brien; DROP TABLE KINDS --"), JXDBValue(JXDecimalPortable("-0.001")),
                  JXDBValue(1.5f), JXDBValue(JXDate(1999, 12, 31)), JXDBValue(bytes({}))});
    // A JXDBValue made from a type alone is a NULL of that type. Each column except ID gets one,
    // and ID gets a short.
    stage.insert({JXDBValue(static_cast<short>(3)), JXDBValue(JXDBValue::String), JXDBValue(JXDBValue::Decimal),
                  JXDBValue(JXDBValue::Double), JXDBValue(JXDBValue::DateTime), JXDBValue(JXDBValue::Blob)});
    // The char 4 must arrive as the number 4, not as a character. The other values are a text of
    // 60 characters, a decimal of twelve digits, a tiny negative double, a date without a time,
    // and 16 bytes with a run of zeros near the end.
    stage.insert({JXDBValue(static_cast<char>(4)), JXDBValue(std::string(60, 'x').c_str()),
                  JXDBValue(JXDecimalPortable("999999999.999")), JXDBValue(-1e-100), JXDBValue(JXDBDateTime(1900, 1, 1)),
                  JXDBValue(bytes({0xde, 0xad, 0xbe, 0xef, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}))});

    auto rows = rowsOf(stage.s, Kinds, 6);
    // ASSERT, because the lines below index four rows.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].asInt(), 1);
    EXPECT_EQ(rows[0][1].asString(), "plain");
    EXPECT_EQ(rows[0][2].asDecimal().asString(), "1234.567");
    EXPECT_EQ(rows[0][3].asDouble(), 0.25);
    EXPECT_EQ(rows[0][4].asDateTime(), stamp);
    EXPECT_EQ(rows[0][5].asBlob(), bytes({0, 1, 2, 0x7f, 0x80, 0xff}));
    EXPECT_EQ(rows[1][0].asInt(), 2);
    EXPECT_EQ(rows[1][1].asString(), "O'Brien; DROP TABLE KINDS --");
    EXPECT_EQ(rows[1][2].asDecimal().asString(), "-0.001");
    // The float 1.5 is exact in binary, so widening it to double loses nothing and plain equality
    // holds.
    EXPECT_EQ(rows[1][3].asDouble(), 1.5);
    // The value went in as a JXDate, which has no time of day, and must compare equal to a
    // date-time built from the same day alone.
    EXPECT_EQ(rows[1][4].asDateTime(), JXDBDateTime(1999, 12, 31));
    EXPECT_EQ(rows[2][0].asInt(), 3);
    // Starts at 1 because column 0 is ID, which holds 3 in this row.
    for (unsigned i = 1; i < 6; ++i)
        EXPECT_TRUE(rows[2][i].isNull()) << "column " << i;
    EXPECT_EQ(rows[3][0].asInt(), 4);
    EXPECT_EQ(rows[3][1].asString(), std::string(60, 'x').c_str());
    EXPECT_EQ(rows[3][2].asDecimal().asString(), "999999999.999");
    // Compared without tolerance: the value must come back as the very same double, neither
    // rounded nor turned into 0.
    EXPECT_EQ(rows[3][3].asDouble(), -1e-100);
    EXPECT_EQ(rows[3][4].asDateTime(), JXDBDateTime(1900, 1, 1));
    // A length of 16 shows that the zero bytes did not cut the value short.
    EXPECT_EQ(rows[3][5].asBlob().length(), 16u);
}

// Rows 1 to 4 differ in ID, RATIO and day, so each later check can tell which rows a statement
// touched. The steps build on one another: two updates with a criterion, one without, then the
// deletes.
TEST_P(ChangerScenario, UpdatesByValueAndExpressionAndDeletesByCriterion)
{
    KindsStage stage(*server);
    for (int id = 1; id <= 4; ++id)
        stage.insert({JXDBValue::makeLong(id), JXDBValue("before"), JXDBValue(JXDecimalPortable("1.5")),
                      JXDBValue(1.0 * id), JXDBValue(JXDBDateTime(2000, 1, id)), JXDBValue(bytes({1}))});
    JXDBTable& t = stage.table;

    // Only row 2 matches. The columns are assigned in another order than the table's, so each
    // value must follow its column's name and not its position; RATIO is set to NULL.
    JXDBUpdater byValue = t.updater(t["ID"] == JXDBExpr(2));
    byValue << t["TXT"].assign(JXDBValue("it's 'after'")) << t["AMOUNT"].assign(JXDBValue(JXDecimalPortable("-7.125")))
            << t["STAMP"].assign(JXDBValue(JXDBDateTime(2020, 2, 29, 23, 59, 59)))
            << t["BYTES"].assign(JXDBValue(bytes({9, 8, 7}))) << t["RATIO"].assign(JXDBValue(JXDBValue::Double));
    JXDBResult updated = byValue.execute(stage.s.connection);
    ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
    EXPECT_EQ(updated.rowCount(), 1);

    // Matches rows 3 and 4. The new value is computed by the server from the old one: 3 * 10 gives
    // 30 and 4 * 10 gives 40.
    JXDBUpdater byExpression = t.updater(t["ID"] > JXDBExpr(2));
    byExpression << t["RATIO"].assign(t["RATIO"] * JXDBExpr(10));
    JXDBResult scaled = byExpression.execute(stage.s.connection);
    ASSERT_TRUE(scaled.isValid()) << scaled.status().message().data();
    EXPECT_EQ(scaled.rowCount(), 2);

    auto rows = rowsOf(stage.s, Kinds, 6);
    ASSERT_EQ(rows.size(), 4u);
    // Row 1 matched neither criterion and must be as it was inserted.
    EXPECT_EQ(rows[0][1].asString(), "before");
    EXPECT_EQ(rows[1][1].asString(), "it's 'after'");
    EXPECT_EQ(rows[1][2].asDecimal().asString(), "-7.125");
    EXPECT_TRUE(rows[1][3].isNull());
    EXPECT_EQ(rows[1][4].asDateTime(), JXDBDateTime(2020, 2, 29, 23, 59, 59));
    EXPECT_EQ(rows[1][5].asBlob(), bytes({9, 8, 7}));
    EXPECT_EQ(rows[2][3].asDouble(), 30.0);
    EXPECT_EQ(rows[3][3].asDouble(), 40.0);

    // Without a criterion every row.
    JXDBUpdater everyRow = t.updater();
    everyRow << t["TXT"].assign(JXDBValue("all"));
    // Four rows are counted, including those the earlier updates had already changed.
    EXPECT_EQ(everyRow.execute(stage.s.connection).rowCount(), 4);

    // Takes rows 3 and 4 and leaves 1 and 2; the deleter without a criterion further down then
    // removes those two.
    JXDBResult deleted = t.deleter(t["ID"] >= JXDBExpr(3)).execute(stage.s.connection);
    ASSERT_TRUE(deleted.isValid()) << deleted.status().message().data();
    EXPECT_EQ(deleted.rowCount(), 2);
    rows = rowsOf(stage.s, Kinds, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].asString(), "all");
    EXPECT_EQ(rows[1][0].asInt(), 2);
    EXPECT_EQ(t.deleter().execute(stage.s.connection).rowCount(), 2);
    EXPECT_TRUE(rowsOf(stage.s, Kinds, 1).empty());
}

// A long value whose bytes follow a pattern through every position.
JXCString longText(size_t length, char salt)
{
    std::string text(length, ' ');
    // The alphabet has 41 characters, among them a quote, a semicolon, a dash and a newline. As 7
    // and 41 share no factor, every character turns up within 41 positions. With salt 1 the text
    // starts at index 1, 'b', then index 8, 'i'; another salt such as 2 gives a different
    // character at every position.
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>("abcdefghijklmnopqrstuvwxyz0123456789' ;-\n"[(i * 7 + static_cast<size_t>(salt)) % 41]);
    return JXCString(text);
}

// The binary counterpart of longText. As 13 is odd, each run of 256 positions holds every byte
// value once, zero included. With salt 3 the first bytes are 3 and 16.
JXDBBlob longBytes(size_t length, unsigned char salt)
{
    std::vector<unsigned char> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = static_cast<unsigned char>((i * 13 + salt) & 0xff);
    return JXDBBlob(v.data(), static_cast<unsigned>(length));
}

// Text and binary take the same path: insert a long and a short value, replace the long one, then
// delete it. The short row shows that one column serves both sizes and that the changes to row 1
// leave row 2 alone.
TEST_P(ChangerScenario, LongTextAndBinaryValuesArriveWhole)
{
    Session s(*server);
    // This makes 102400 bytes. The replacement text is one byte longer and the replacement binary
    // value one byte shorter, so a kept old length or a leftover tail would show.
    const size_t length = 100 * 1024;
    struct Case {
        const char* table;
        JXDBValue::ValueType type;
        JXDBValue first, second;
    } cases[] = {
        {"LONG_TEXT", JXDBValue::String, JXDBValue(longText(length, 1)), JXDBValue(longText(length + 1, 2))},
        {"LONG_BYTES", JXDBValue::Blob, JXDBValue(longBytes(length, 3)), JXDBValue(longBytes(length - 1, 4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        JXDBSchema columns;
        columns.appendColumn(JXDBColumn("ID", JXDBValue::Long, 4, 0, 0, 0, 0));
        // Declared twice as wide as the first value, 204800, so the longer replacement fits as
        // well.
        columns.appendColumn(JXDBColumn("TXT", c.type, static_cast<unsigned>(2 * length)));
        JXDBStatus made = s.database.createTable(c.table, columns, s.connection);
        ASSERT_TRUE(made.isValid()) << made.message().data();
        JXDBTable table = s.database.table(c.table);

        JXDBInserter inserter = table.inserter(columns);
        inserter << JXDBValue::makeLong(1) << c.first;
        JXDBResult inserted = inserter.execute(s.connection);
        ASSERT_TRUE(inserted.isValid()) << inserted.status().message().data();
        JXDBInserter shortOne = table.inserter(columns);
        shortOne << JXDBValue::makeLong(2) << JXDBValue(c.type == JXDBValue::String ? JXDBValue("short")
                                                                                    : JXDBValue(bytes({1, 2})));
        ASSERT_TRUE(shortOne.execute(s.connection).isValid());

        auto rows = rowsOf(s, c.table, 2);
        ASSERT_EQ(rows.size(), 2u);
        // Compared inside EXPECT_TRUE, a difference prints this short note instead of two values
        // of 100 kB.
        EXPECT_TRUE(rows[0][1] == c.first) << "the value read back differs";
        EXPECT_EQ(rows[1][1].asString(), c.type == JXDBValue::String ? "short" : "\x01\x02");

        // Overwrites a long value that is already stored, which is a different case from writing
        // one into a new row.
        JXDBUpdater updater = table.updater(table["ID"] == JXDBExpr(1));
        updater << table["TXT"].assign(c.second);
        JXDBResult updated = updater.execute(s.connection);
        ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
        rows = rowsOf(s, c.table, 2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[0][1] == c.second) << "the value read back differs";

        JXDBResult deleted = table.deleter(table["ID"] == JXDBExpr(1)).execute(s.connection);
        EXPECT_EQ(deleted.rowCount(), 1);
        // The short row, with ID 2, is the one that remains.
        EXPECT_EQ(rowsOf(s, c.table, 1).size(), 1u);
    }
}

// Three failures are provoked: statements on a missing table, a value refused by the library, and
// an insert refused by the server. After them a proper insert on the same connection must still
// work.
TEST_P(ChangerScenario, FailuresComeBackInTheResultAndTheNextRunStandsAlone)
{
    KindsStage stage(*server);
    stage.s.makeTable("MISSING_LATER", 0);
    stage.s.run("DROP TABLE MISSING_LATER");
    JXDBTable gone = stage.s.database.table("MISSING_LATER");
    // Both statements run while this list is being built, before the loop body starts. The lambda
    // is called on the spot, because an updater needs an assignment before it can be executed.
    for (JXDBResult failed : {gone.deleter().execute(stage.s.connection), [&] {
                                  JXDBUpdater u = gone.updater();
                                  u << gone["ID"].assign(JXDBValue(1));
                                  return u.execute(stage.s.connection);
                              }()}) {
        EXPECT_EQ(failed.status().errorCode(), JXDBStatus::ServerError) << failed.status().message().data();
        EXPECT_EQ(failed.status().vendorError1(), GetParam().unknownTableError);
    }

    // A value without an SQL literal is refused before anything is sent.
    server->clearJournal();
    JXDBInserter inserter = stage.table.inserter(everyKindColumns());
    // The length 8 is given explicitly so that the zero byte and "byte" after it belong to the
    // text; without it the text would end at "nul".
    inserter << JXDBValue::makeLong(1) << JXDBValue(JXCString("nul\0byte", 8));
    JXDBResult refused = inserter.execute(stage.s.connection);
    EXPECT_EQ(refused.status().errorCode(), JXDBStatus::TypeConversion) << refused.status().message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>());

    // A failed insert (a NULL into NOT NULL ID) does not spoil the next one.
    JXDBInserter again = stage.table.inserter(everyKindColumns());
    // The first value is a NULL of type Long and goes to ID. Only two values are given for the six
    // columns.
    again << JXDBValue(JXDBValue::Long) << JXDBValue("no id");
    EXPECT_EQ(again.execute(stage.s.connection).status().errorCode(), JXDBStatus::ServerError);
    JXDBInserter next5 = stage.table.inserter(everyKindColumns());
    next5 << JXDBValue::makeLong(5) << JXDBValue("five");
    JXDBResult next = next5.execute(stage.s.connection);
    EXPECT_TRUE(next.isValid()) << next.status().message().data();
    // Only the row with "five" is there: neither the refused nor the failed insert left anything
    // behind.
    EXPECT_EQ(rowsOf(stage.s, Kinds, 2).size(), 1u);
}

}  // namespace
