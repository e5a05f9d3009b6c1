// The library's inserter, updater and deleter: every kind of value through each, read back; large
// binary values past the text threshold; and the factories that make them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBSybCtLibDeleterImp.h"
#include "JXDBSybCtLibInserterImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibUpdaterImp.h"
#include "JXDBAssignment.h"
#include "JXDBUpdater.h"
#include "sybase_session.h"

namespace {

using Texts = std::vector<std::string>;
using V = JXDBValue;

// Tests share the table kinds, which has a nullable column for each kind of value and an id by
// which a single row is written and read again.
class SybaseChangersTest : public SybaseSessionTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since run() and database need the session it makes.
        SybaseSessionTest::SetUp();
        run("CREATE TABLE kinds (id int NOT NULL, ti tinyint NULL, si smallint NULL, i int NULL, r real NULL, "
            "f float NULL, d decimal(12,3) NULL, m money NULL, dt datetime NULL, s varchar(40) NULL, x text NULL, "
            "vb varbinary(20) NULL, im image NULL)");
        kinds = database.table("kinds");
    }

    // Column `column` of row `id` as the library reads it back.
    JXDBValue readBack(const std::string& column, int id)
    {
        // The value comes back through the library's own selector and reader, so the check covers
        // the conversion in both directions and not just what the server stored.
        JXDBSelector selector = database.selector(kinds["id"] == JXDBExpr(id));
        selector << kinds[column.c_str()];
        JXDBReader reader = selector.reader(connection);
        JXDBValue value;
        // This is a non-fatal check: when no row comes back the test is marked as failed, yet the
        // function goes on and still returns a value.
        EXPECT_TRUE(reader()) << column << " of row " << id << ": " << reader.status().message().data();
        reader >> value;
        return value;
    }

    static JXDBBlob bytes(size_t length, unsigned seed)
    {
        // Byte i is (i * 131 + seed) modulo 256: seed 3 gives 3, 134, 9 and so on. The values run
        // through zeros and high bytes, and different seeds give different contents, so a stale or
        // shifted value does not compare equal.
        std::string data(length, '\0');
        for (size_t i = 0; i < length; ++i)
            data[i] = static_cast<char>((i * 131 + seed) & 0xff);
        return JXDBBlob(data.data(), static_cast<unsigned>(length));
    }

    JXDBTable kinds;
};

// `got` read back for `given`: the same bytes, the same instant, or (for the rest) `text`; an
// empty text reads back as null.
void expectReadBack(const JXDBValue& got, const JXDBValue& given, const char* text)
{
    // Null is tested first because the branches below go by the type of the given value, and a
    // null still has one, as the null String in the last case of the table does.
    if (given.isNull() || (given.type() == V::String && given.asString().isEmpty())) {
        EXPECT_TRUE(got.isNull());
    } else if (given.type() == V::Blob) {
        EXPECT_TRUE(got.asBlob() == given.asBlob());
    } else if (given.type() == V::Date || given.type() == V::DateTime) {
        // Comparing milliseconds lets a plain date and a date with time share one check, since
        // both are turned into a date-time first.
        EXPECT_EQ(got.asDateTime().millis(), given.asDateTime().millis());
    } else if (*text) {
        // The expected text is needed where the column changes the form of the value: -1.25
        // written to the money column comes back as -1.2500.
        EXPECT_STREQ(got.asString().data(), text);
    } else {
        // An empty text means the given value's own string is the expectation, which spares the
        // table a copy of the 5000-character string.
        EXPECT_TRUE(got.asString() == given.asString());
    }
}

TEST_F(SybaseChangersTest, FactoriesMakeTheLibrarysObjects)
{
    // The cast gives null when the object behind the handle is of another class, so a non-null
    // result proves which implementation the factory chose. Nothing is executed in this test.
    EXPECT_NE(dynamic_cast<JXDBSybCtLibInserterImp*>(kinds.inserter().imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibInserterImp*>(kinds.inserter(columns({"id"})).imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibInserterImp*>(kinds.inserter(database.selector()).imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibUpdaterImp*>(kinds.updater().imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibUpdaterImp*>(kinds.updater(kinds["id"] == JXDBExpr(1)).imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibDeleterImp*>(kinds.deleter().imp()), nullptr);
    EXPECT_NE(dynamic_cast<JXDBSybCtLibDeleterImp*>(kinds.deleter(kinds["id"] == JXDBExpr(1)).imp()), nullptr);
}

TEST_F(SybaseChangersTest, EveryKindOfValueInsertedUpdatedAndDeleted)
{
    const JXDBBlob small = bytes(12, 3);
    const JXDBBlob other = bytes(7, 9);
    // Each case gets a row of its own, inserted with first and then updated to second; the texts
    // are the expected readings, and an empty one leaves the comparison to the value itself. Two
    // cases for the same column cover different ways of making the value.
    const struct {
        const char* column;
        JXDBValue first;
        JXDBValue second;
        const char* firstText;
        const char* secondText;
    } cases[] = {
        {"ti", JXDBValue(static_cast<char>(7)), JXDBValue(static_cast<unsigned char>(200)), "7", "200"},
        {"ti", V::makeTiny(5), V::makeUnsignedTiny(250), "5", "250"},
        {"si", JXDBValue(static_cast<short>(-300)), JXDBValue(static_cast<unsigned short>(30000)), "-300", "30000"},
        {"i", JXDBValue(-70000), JXDBValue(4000000000u), "-70000", ""},
        {"i", V::makeLong(-2147483647), V::makeUnsignedLong(2147483647u), "-2147483647", "2147483647"},
        {"r", JXDBValue(1.5f), JXDBValue(-0.25f), "1.5", "-0.25"},
        {"f", JXDBValue(3.141592653589793), JXDBValue(-1e300), "3.141592653589793", "-1e+300"},
        {"d", JXDBValue(JXDecimalPortable("123456789.125")), JXDBValue(JXDecimalPortable("-0.001")), "123456789.125",
         "-0.001"},
        {"m", JXDBValue(JXDecimalPortable("922337203685477.5807")), JXDBValue(JXDecimalPortable("-1.25")),
         "922337203685477.5807", "-1.2500"},
        {"dt", JXDBValue(JXDate(2001, 2, 3)), JXDBValue(JXDBDateTime(1999, 12, 31, 23, 59, 58, 990)), "", ""},
        {"s", JXDBValue("O'Brien said \"hi\""), JXDBValue(""), "O'Brien said \"hi\"", ""},
        {"x", JXDBValue(std::string(5000, 'q').c_str()), JXDBValue("short"), "", "short"},
        {"vb", JXDBValue(small), JXDBValue(other), "", ""},
        {"im", JXDBValue(small), JXDBValue(other), "", ""},
        {"s", JXDBValue(V::String), JXDBValue("back"), "", "back"},
    };
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        SCOPED_TRACE(testing::Message() << c.column << " with " << V::typeName(c.first.type()) << " then "
                                        << V::typeName(c.second.type()));
        JXDBInserter inserter = kinds.inserter(columns({"id", c.column}));
        // Values are matched to columns by position, so the id goes in first, in the order given
        // to columns().
        inserter << V::makeLong(id) << c.first;
        JXDBResult inserted = inserter.execute(connection);
        ASSERT_TRUE(inserted.isValid()) << inserted.status().message().data();
        // Reading back before the update keeps the two steps apart: a wrong value here can only
        // come from the insert.
        expectReadBack(readBack(c.column, id), c.first, c.firstText);

        JXDBUpdater updater = kinds.updater(kinds["id"] == JXDBExpr(id));
        updater.set(kinds[c.column].assign(c.second));
        JXDBResult updated = updater.execute(connection);
        // The type singles out this case: 4000000000u is the one second value held as UnsignedInt,
        // while makeUnsignedLong(2147483647u) fits the column and takes the normal path.
        if (c.second.type() == V::UnsignedInt) {
            // 4000000000 is beyond int: the server refuses it, and the row keeps its value.
            EXPECT_FALSE(updated.isValid());
            continue;
        }
        ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
        expectReadBack(readBack(c.column, id), c.second, c.secondText);
    }
    // The count comes from the server directly. The refused update still left its inserted row, so
    // the 15 cases give 15 rows.
    EXPECT_EQ(server->query("SELECT COUNT(*) FROM kinds")[0][0], std::to_string(id));

    // With ids 1 to 15 the criterion matches 11 to 15, so five rows are reported as deleted and
    // ten are left.
    JXDBDeleter deleter = kinds.deleter(kinds["id"] > JXDBExpr(10));
    JXDBResult deleted = deleter.execute(connection);
    ASSERT_TRUE(deleted.isValid()) << deleted.status().message().data();
    EXPECT_EQ(deleted.rowCount(), id - 10);
    EXPECT_EQ(server->query("SELECT COUNT(*) FROM kinds")[0][0], "10");
    // A deleter made without a criterion removes all the remaining rows.
    ASSERT_TRUE(kinds.deleter().execute(connection).isValid());
    EXPECT_EQ(server->query("SELECT COUNT(*) FROM kinds")[0][0], "0");
}

}  // namespace

namespace {

TEST_F(SybaseChangersTest, LargeBinaryValuesPastTheThresholdAreWrittenAfterTheInsert)
{
    const long threshold = SybaseServer::handle(connection)->textThreshold();
    // The sizes below are taken from the handle's threshold, and this check pins its value: 102400
    // bytes still go inside the INSERT, 102401 do not.
    ASSERT_EQ(threshold, 102400);
    const struct {
        size_t length;
        bool deferred;
    } cases[] = {{static_cast<size_t>(threshold), false}, {static_cast<size_t>(threshold) + 1, true}, {1000000, true}};
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        SCOPED_TRACE(testing::Message() << c.length << " bytes");
        const JXDBBlob value = bytes(c.length, static_cast<unsigned>(id));
        JXDBInserter inserter = kinds.inserter(columns({"id", "s", "im"}));
        inserter << V::makeLong(id) << JXDBValue("large") << JXDBValue(value);
        // The journal is cleared after the inserter is filled and copied straight after execute(),
        // because readBack() further down sends statements of its own.
        server->clearJournal();
        JXDBResult inserted = inserter.execute(connection);
        Texts sent = server->statements();
        ASSERT_TRUE(inserted.isValid()) << inserted.status().message().data();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].find("0x61626364") != std::string::npos, c.deferred) << sent[0].substr(0, 80);
        // A value written out in the statement makes it far longer than 1000 characters, as 102400
        // bytes take two hex digits each; with the placeholder the statement stays short whatever
        // the size.
        EXPECT_EQ(sent[0].size() < 1000, c.deferred);
        if (c.deferred) {
            // The rows written are those holding every inserted value, the placeholder among them.
            ASSERT_GE(sent.size(), 2u);
            // The second statement has to find the new row again by its contents, so each inserted
            // column must appear in its condition. Leaving one out could match other rows that
            // still hold the placeholder.
            EXPECT_NE(sent[1].find("kinds.id = " + std::to_string(id)), std::string::npos) << sent[1].substr(0, 200);
            EXPECT_NE(sent[1].find("kinds.s = 'large'"), std::string::npos) << sent[1].substr(0, 200);
            EXPECT_NE(sent[1].find("kinds.im LIKE 0x61626364"), std::string::npos) << sent[1].substr(0, 200);
        } else {
            // At the threshold itself the value travels whole in the INSERT, and no second step
            // may follow.
            EXPECT_EQ(sent.size(), 1u);
        }
        EXPECT_TRUE(readBack("im", id).asBlob() == value);
        // The inserter keeps the value it was given.
        const JXDBInserterEntry* entry = static_cast<JXDBSybCtLibInserterImp*>(inserter.imp())->entry(2);
        EXPECT_TRUE(entry->value().asBlob() == value);
    }
}

TEST_F(SybaseChangersTest, LargeValuesAreNeverLostSilently)
{
    // 200000 bytes lie above the threshold of 102400, so each insert in this test takes the path
    // with the placeholder and the later write.
    const JXDBBlob value = bytes(200000, 5);
    // A null among the inserted values is matched with IS NULL.
    JXDBInserter withNull = kinds.inserter(columns({"id", "s", "im"}));
    withNull << V::makeLong(1) << JXDBValue(V::String) << JXDBValue(value);
    JXDBResult inserted = withNull.execute(connection);
    ASSERT_TRUE(inserted.isValid()) << inserted.status().message().data();
    EXPECT_TRUE(readBack("im", 1).asBlob() == value);

    // The same inserter twice: both rows get the real value.
    JXDBInserter twice = kinds.inserter(columns({"id", "im"}));
    // The table has no unique key, so both executions add a row with id 2. The first row no longer
    // holds the placeholder when the second insert looks for its own.
    twice << V::makeLong(2) << JXDBValue(value);
    ASSERT_TRUE(twice.execute(connection).isValid());
    ASSERT_TRUE(twice.execute(connection).isValid());
    // Length and leading bytes together show that the placeholder was replaced in both rows: a row
    // left behind would be four bytes long and start with 61626364.
    ServerRows stored = server->query("SELECT length(im), hex(substr(im, 1, 4)) FROM kinds WHERE id = 2");
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& row : stored) {
        EXPECT_EQ(row[0], "200000");
        EXPECT_NE(row[1], "61626364");
    }

    // A float that does not come back as written finds no row: the insert reports the loss.
    JXDBInserter inexact = kinds.inserter(columns({"id", "r", "im"}));
    // 0.1 is a double going into a real column, which keeps fewer digits, so a condition comparing
    // r with 0.1 may not match the stored row.
    inexact << V::makeLong(3) << JXDBValue(0.1) << JXDBValue(value);
    JXDBResult lost = inexact.execute(connection);
    ServerRows row = server->query("SELECT hex(substr(im, 1, 4)), length(im) FROM kinds WHERE id = 3");
    ASSERT_EQ(row.size(), 1u);
    // Either outcome is accepted, as long as they agree: success with all 200000 bytes stored, or
    // an error that names the failed blob write. Success with the placeholder still in the row
    // fails the test.
    if (lost.isValid()) {
        EXPECT_EQ(row[0][1], "200000");
    } else {
        EXPECT_EQ(lost.status().errorCode(), JXDBStatus::VendorLib);
        EXPECT_NE(std::string(lost.status().message().data()).find("JXDBUpdate :: Blob update failed"),
                  std::string::npos)
            << lost.status().message().data();
    }
}

TEST_F(SybaseChangersTest, ALargeValueWhoseColumnIsNotKnownIsRefusedBeforeAnythingIsSent)
{
    // Values given by position, one more than the table has columns: the last has no column name.
    JXDBInserter inserter = kinds.inserter();
    // The table has 13 columns: this value is for id, the 11 nulls cover ti to vb, the null Blob
    // is for im, and the large value comes 14th with no column left.
    inserter << V::makeLong(1);
    for (int i = 0; i < 11; ++i)
        inserter << JXDBValue(V::String);
    inserter << JXDBValue(V::Blob) << JXDBValue(bytes(200000, 1));
    server->clearJournal();
    JXDBResult refused = inserter.execute(connection);
    EXPECT_EQ(refused.status().errorCode(), JXDBStatus::InvalidUsage) << refused.status().message().data();
    // Other statements, such as catalog look-ups, may appear in the journal; what must not appear
    // is an INSERT, since it would leave a row whose large value can't be written.
    for (const std::string& sql : server->statements())
        EXPECT_EQ(sql.find("INSERT"), std::string::npos) << sql;
    EXPECT_EQ(server->query("SELECT COUNT(*) FROM kinds")[0][0], "0");
}

}  // namespace

namespace {

// The journal's requests as "kind name option" (language batches as their text), leaving out the
// catalog look-ups that tell a column's type.
Texts requests()
{
    // The text of a language batch stands for itself, while another request is flattened to its
    // parts: writing 5 bytes to an image column reads as "send data kinds.im 5".
    Texts out;
    for (const ctlibtest::JournalEntry& e : ctlibtest::journal())
        if (e.text.find("dbo.syscolumns") == std::string::npos)
            out.push_back(e.kind == "language" ? e.text : e.kind + " " + e.name + " " + std::to_string(e.option));
    return out;
}

// How many catalog look-ups the journal holds.
size_t lookUps()
{
    // The filter is the opposite of the one in requests(), so an entry of the journal is counted
    // by exactly one of the two.
    size_t count = 0;
    for (const ctlibtest::JournalEntry& e : ctlibtest::journal())
        count += e.text.find("dbo.syscolumns") != std::string::npos ? 1 : 0;
    return count;
}

// Adds four rows to the table: 1 to 3 hold a value in both im and x and so have text pointers to
// write through, while row 4 has nulls there.
class SybaseTextPointerTest : public SybaseChangersTest {
protected:
    void SetUp() override
    {
        SybaseChangersTest::SetUp();
        // i is set to the id so that a test can tell a row the update left alone from one it
        // changed.
        for (int id = 1; id <= 3; ++id)
            run("INSERT INTO kinds (id, i, vb, im, x) VALUES (" + std::to_string(id) + ", " + std::to_string(id) +
                ", 0x00, 0x01, 'x')");
        run("INSERT INTO kinds (id) VALUES (4)");
    }

    JXDBResult update(const JXDBCriterion& where, std::initializer_list<JXDBAssignment> assignments,
                      JXDBUpdater* kept = nullptr)
    {
        JXDBUpdater updater = kinds.updater(where);
        for (const JXDBAssignment& a : assignments)
            updater.set(a);
        // Clearing after the assignments are set and before execute() leaves in the journal only
        // what the execution itself sends.
        server->clearJournal();
        JXDBResult result = updater.execute(connection);
        // The updater is handed out after it has run, so the caller can see what execution did to
        // its list of assignments.
        if (kept)
            *kept = updater;
        return result;
    }
};

TEST_F(SybaseTextPointerTest, ImageAndTextColumnsAreWrittenThroughTheirTextPointers)
{
    const JXDBBlob shortValue = bytes(5, 1);
    JXDBResult result = update(kinds["id"] == JXDBExpr(2), {kinds["im"].assign(JXDBValue(shortValue))});
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(result.rowCount(), 1);
    // Even five bytes take this route: a SELECT fetches the text pointer under the same condition,
    // then the data is sent. The number at the end is the length in bytes.
    EXPECT_EQ(requests(), (Texts{"SELECT kinds.im FROM kinds WHERE kinds.id = 2", "send data kinds.im 5"}));
    EXPECT_GT(lookUps(), 0u) << "the column named before the table's schema was known is looked up";
    EXPECT_TRUE(readBack("im", 2).asBlob() == shortValue);
    // bytes(1, 1) is the single byte 0x01 that the set-up stored, so this shows that row 1 was
    // left untouched.
    EXPECT_TRUE(readBack("im", 1).asBlob() == bytes(1, 0x01 - 0));

    // Bytes for a text column go the same way; a binary column of another type takes a literal
    // unless the value is longer than 256 bytes.
    const JXDBBlob words(reinterpret_cast<const unsigned char*>("some words"), 10);
    result = update(kinds["id"] == JXDBExpr(3),
                    {kinds["x"].assign(JXDBValue(words)), kinds["vb"].assign(JXDBValue(bytes(20, 2)))});
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    Texts sent = requests();
    // Two assignments make three requests: a SELECT and a send for the text column, then one
    // ordinary UPDATE carrying vb as a hex literal.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "SELECT kinds.x FROM kinds WHERE kinds.id = 3");
    EXPECT_EQ(sent[1], "send data kinds.x 10");
    EXPECT_EQ(sent[2].rfind("UPDATE kinds SET vb = 0x", 0), 0u) << sent[2];
    EXPECT_STREQ(readBack("x", 3).asString().data(), "some words");
    EXPECT_TRUE(readBack("vb", 3).asBlob() == bytes(20, 2));
}

TEST_F(SybaseTextPointerTest, TextValuesFirstThenTheOtherColumnsAndNoAssignmentsLeft)
{
    JXDBUpdater updater;
    JXDBResult result =
        update(kinds["id"] <= JXDBExpr(2), {kinds["i"].assign(JXDBValue(50)), kinds["im"].assign(JXDBValue(bytes(300, 4)))},
               &updater);
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    // i was assigned first, yet im is written first. One SELECT returns the pointers of both
    // matching rows, one send follows for each row, and a single UPDATE sets the remaining column.
    EXPECT_EQ(requests(), (Texts{"SELECT kinds.im FROM kinds WHERE kinds.id <= 2", "send data kinds.im 300",
                                 "send data kinds.im 300", "UPDATE kinds SET i = 50 WHERE kinds.id <= 2"}));
    for (int id : {1, 2}) {
        EXPECT_TRUE(readBack("im", id).asBlob() == bytes(300, 4)) << id;
        EXPECT_EQ(readBack("i", id).asLong(), 50) << id;
    }
    // Row 3 lies outside the condition and keeps the i it was given by the set-up.
    EXPECT_EQ(readBack("i", 3).asLong(), 3);
    // Execution takes the assignments out of the updater, so one that has run holds nothing to
    // apply a second time.
    EXPECT_EQ(static_cast<JXDBSybCtLibUpdaterImp*>(updater.imp())->assignments().entries(), 0u);
}

TEST_F(SybaseTextPointerTest, NoRowSelectedIsNoErrorAndANullColumnHasNoPointer)
{
    JXDBResult none = update(kinds["id"] == JXDBExpr(99), {kinds["im"].assign(JXDBValue(bytes(10, 1)))});
    ASSERT_TRUE(none.isValid()) << none.status().message().data();
    // With no row selected the update is valid and reports zero rows, and nothing follows the
    // SELECT.
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(requests(), (Texts{"SELECT kinds.im FROM kinds WHERE kinds.id = 99"}));

    // Row 4's image is NULL: there is nothing to write through, and nothing is written.
    JXDBResult nullImage = update(kinds["id"] == JXDBExpr(4), {kinds["im"].assign(JXDBValue(bytes(10, 1)))});
    // A row was matched here but could not be written, so this must be an error; a valid result
    // would hide that the bytes went nowhere.
    EXPECT_EQ(nullImage.status().errorCode(), JXDBStatus::VendorLib);
    EXPECT_TRUE(nullImage.status().message().contains("JXDBUpdate :: Blob update failed "))
        << nullImage.status().message().data();
    EXPECT_EQ(server->query("SELECT im FROM kinds WHERE id = 4")[0][0], std::nullopt);
}

TEST_F(SybaseTextPointerTest, ADeadConnectionWritesNothing)
{
    // The connection is marked dead before the update, so the call has to notice it up front and
    // not halfway through a write.
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    JXDBResult result = update(kinds["id"] == JXDBExpr(1), {kinds["im"].assign(JXDBValue(bytes(300, 1)))});
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::NotConnected) << result.status().message().data();
    EXPECT_EQ(requests(), Texts{});
    // The check goes through the server's own query, since the library's connection can no longer
    // read.
    EXPECT_EQ(server->query("SELECT hex(im) FROM kinds WHERE id = 1")[0][0], "01") << "unchanged";
}

TEST_F(SybaseTextPointerTest, HundredKilobytesAndAMegabyteWholeInEitherAutocommitMode)
{
    const struct {
        size_t length;
        int autoCommit;
    } cases[] = {{100000, 1}, {100000, 0}, {1000000, 1}, {1000000, 0}};
    for (const auto& c : cases) {
        const size_t length = c.length;
        const int autoCommit = c.autoCommit;
        SCOPED_TRACE(testing::Message() << length << " bytes, autocommit " << autoCommit);
        // The same connection serves all four cases, so the mode is switched between them and row
        // 1 is overwritten each time.
        connection.setAutoCommit(autoCommit);
        // The mode is also the seed, and it alternates from case to case, so a write that did
        // nothing would leave the previous contents and be noticed.
        const JXDBBlob image = bytes(length, static_cast<unsigned>(autoCommit));
        std::string text(length, ' ');
        // The letters step by seven through the alphabet: with autocommit 1 the text starts b, i,
        // p. A lost or repeated chunk would therefore usually break the pattern.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(autoCommit)) % 26);
        const JXDBBlob textBytes(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
        JXDBResult result = update(kinds["id"] == JXDBExpr(1),
                                   {kinds["im"].assign(JXDBValue(image)), kinds["x"].assign(JXDBValue(textBytes))});
        ASSERT_TRUE(result.isValid()) << result.status().message().data();
        // In manual mode the write has to be committed before the server's own query below can see
        // it; in autocommit mode no transaction is open and the commit simply succeeds.
        ASSERT_TRUE(connection.commitTransaction().isValid());
        EXPECT_TRUE(readBack("im", 1).asBlob() == image);
        EXPECT_TRUE(readBack("x", 1).asString() == JXCString(text.data(), text.size()));
        // Asking the server for the lengths shows that the values were stored whole, apart from
        // what the library's reader returns.
        ServerRows stored = server->query("SELECT length(im), length(x) FROM kinds WHERE id = 1");
        EXPECT_EQ(stored[0][0], std::to_string(length));
        EXPECT_EQ(stored[0][1], std::to_string(length));
    }
}

}  // namespace
