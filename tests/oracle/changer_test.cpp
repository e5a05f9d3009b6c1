// The Oracle inserter, updater and deleter: values too long for a literal become placeholders
// bound as LONG and LONG RAW (one per insert, any number per update), at the positions the core
// writes them; what each run leaves behind.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JXDBAssignment.h"
#include "JXDBDatabaseImp.h"
#include "JXDBDeleter.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "JXDBTracer.h"
#include "JXDBUpdater.h"
#include "oracle_session.h"

namespace {

// The long columns sit in separate tables because Oracle allows one LONG or LONG RAW in each. TWO
// adds a pair of VARCHAR2 columns, so that a statement can hold more than one value too long for a
// literal.
class OracleChangers : public OracleTest {
protected:
    void SetUp() override
    {
        OracleTest::SetUp();
        connection = connect();
        run(connection, "CREATE TABLE TXT (K NUMBER(10), V LONG)");
        run(connection, "CREATE TABLE BIN (K NUMBER(10), V LONG RAW)");
        run(connection, "CREATE TABLE TWO (K NUMBER(10), A VARCHAR2(2000), B VARCHAR2(2000), C LONG)");
    }

    JXDBSchema columns(std::initializer_list<const char*> names)
    {
        JXDBSchema schema;
        // Only names are given, which is enough for the inserter to list its columns.
        for (const char* name : names)
            schema.appendColumn(JXDBColumn(name));
        return schema;
    }

    // Inserts (K, V) = (k, value) into `table`; gives the result and what was sent.
    JXDBResult insert(const char* table, int k, const JXDBValue& value, std::vector<std::string>& sent)
    {
        JXDBInserter inserter = database.table(table).inserter(columns({"K", "V"}));
        // Values go in by position, so their order must be that of the names given to the
        // inserter.
        inserter << JXDBValue::makeLong(k) << value;
        // Cleared just before the run and read just after it, so that `sent` holds nothing but
        // what execute() sent.
        oci7test::clearJournal();
        JXDBResult result = inserter.execute(connection);
        sent = server->statements();
        return result;
    }

    // V of row k of `table`, read through the library.
    JXDBValue valueOf(const char* table, int k)
    {
        JXDBTable t = database.table(table);
        // The comparison builds a search condition for the WHERE clause; it does not compare
        // anything here.
        JXDBSelector selector = database.selector(t["K"] == JXDBExpr(k));
        selector << t["V"];
        JXDBReader reader = selector.reader(connection);
        JXDBValue v;
        // The reader stands before the first row until it is called, so this has to come before
        // the value is taken. If there is no row, the default value is returned and the caller's
        // comparison fails.
        EXPECT_TRUE(reader()) << reader.status().message().data();
        reader >> v;
        return v;
    }

    JXDBConnection connection;
};

// Builds a pattern that wraps at 256, so index 37 holds 259 - 256 = 3. As 7 is odd, 256 bytes
// contain each byte value once, including the zero at index 0, which would cut data treated as a C
// string.
JXDBBlob bytes(size_t length)
{
    std::vector<unsigned char> v(length);
    for (size_t i = 0; i < length; ++i)
        v[i] = static_cast<unsigned char>(i * 7);
    return JXDBBlob(v.data(), static_cast<unsigned>(length));
}

// Cases stand on either side of each limit: 2000 and 2001 characters for text, 255 and 256 bytes
// for binary. One far longer text follows.
TEST_F(OracleChangers, LiteralsUpToTheLimitsAndPlaceholdersBeyond)
{
    const struct {
        const char* table;
        JXDBValue value;
        bool bound;
    } cases[] = {
        {"TXT", JXDBValue(JXCString(std::string(2000, 's'))), false},
        {"TXT", JXDBValue(JXCString(std::string(2001, 's'))), true},
        {"TXT", JXDBValue(JXCString(std::string(1000000, 'm'))), true},
        {"BIN", JXDBValue(bytes(255)), false},
        {"BIN", JXDBValue(bytes(256)), true},
    };
    // Each case gets a key of its own from 1 to 5, so the rows do not mix although the tables are
    // used again.
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " of " << c.value.asString().length() << " bytes");
        std::vector<std::string> sent;
        JXDBResult result = insert(c.table, ++k, c.value, sent);
        ASSERT_TRUE(result.isValid()) << result.status().message().data();
        ASSERT_EQ(sent.size(), 1u);
        std::string start = "INSERT INTO " + std::string(c.table) + " (K, V) VALUES (" + std::to_string(k) + ", ";
        EXPECT_EQ(sent[0].substr(0, start.size()), start);
        // Both sides are truth values: the rest of the statement must be exactly ":1)" when the
        // value is bound and something else when it is a literal. K takes position 0, so V's
        // placeholder is numbered 1.
        EXPECT_EQ(sent[0].substr(start.size()) == ":1)", c.bound) << sent[0].substr(start.size(), 40);
        EXPECT_EQ(valueOf(c.table, k), c.value) << "the value read back differs";

        // The same through the updater: the first assignment's placeholder is :0.
        JXDBTable table = database.table(c.table);
        JXDBUpdater updater = table.updater(table["K"] == JXDBExpr(k));
        // V comes first here and so gets position 0. The second assignment moves the row from k to
        // k + 100, clear of the keys still to be inserted, and the row is read back under its new
        // key.
        updater << table["V"].assign(c.value) << table["K"].assign(JXDBValue(k + 100));
        oci7test::clearJournal();
        JXDBResult updated = updater.execute(connection);
        ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
        sent = server->statements();
        ASSERT_EQ(sent.size(), 1u);
        // A search from the end limited to position 0 can match only at the start, so this tests
        // for a prefix.
        EXPECT_EQ(sent[0].rfind("UPDATE " + std::string(c.table) + " SET V = :0,K = ", 0) == 0, c.bound)
            << sent[0].substr(0, 40);
        EXPECT_EQ(valueOf(c.table, k + 100), c.value) << "the value read back differs";
    }
}

// The second long value is found out before anything is executed. Unlike a run that reaches the
// server, this refusal keeps the inserter's values, so they can still be inspected.
TEST_F(OracleChangers, OneLongValueAnInsertTheSecondIsRefusedAndNothingRuns)
{
    JXDBInserter inserter = database.table("TWO").inserter(columns({"K", "A", "B"}));
    inserter << JXDBValue::makeLong(1) << JXDBValue(JXCString(std::string(2001, 'a')))
             << JXDBValue(JXCString(std::string(2001, 'b')));
    oci7test::clearJournal();
    JXDBResult refused = inserter.execute(connection);
    EXPECT_EQ(refused.status().errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(refused.status().message(), "Not supported: Insert of multiple LONG columns (ORACLE)");
    EXPECT_EQ(calls("oexec"), std::vector<std::string>()) << "nothing executed";
    EXPECT_TRUE(inserter.isValid()) << "the inserter's own status is unchanged";
    EXPECT_EQ(inserter.asString(), "INSERT INTO TWO (K, A, B) VALUES (1, :1, :2)") << "the values stay";
    // Asked of the server directly, as a last check that no partial row was written.
    EXPECT_TRUE(server->query("SELECT K FROM TWO").empty());
}

TEST_F(OracleChangers, AnEntryWithoutValueTakesNoPosition)
{
    JXDBInserter inserter = database.table("TXT").inserter(columns({"K", "V"}));
    // Asking for the position of V also moves the inserter there, so the next value goes to V and
    // K stays without one. K then drops out of the statement, and V's placeholder is :0 although
    // its index in the schema is 1.
    ASSERT_EQ(inserter.position("V"), 1);
    const JXCString text(std::string(5000, 'v'));
    inserter << JXDBValue(text);
    oci7test::clearJournal();
    JXDBResult result = inserter.execute(connection);
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(server->statements(), std::vector<std::string>{"INSERT INTO TXT (V) VALUES (:0)"});
    EXPECT_EQ(server->query("SELECT V FROM TXT"), (ServerRows{{text.str()}}));
}

// Placeholders are numbered by assignment, not by how many values are bound. K is 0, C is :1, A is
// a literal that still uses up 2, and B is :3.
TEST_F(OracleChangers, AnUpdateBindsEveryLongValueAtItsAssignment)
{
    run(connection, "INSERT INTO TWO (K, A, B, C) VALUES (1, 'a', 'b', 'c')");
    JXDBTable two = database.table("TWO");
    // The lengths are chosen by kind: 2000 still fits in a literal, and 70000 must be bound to the
    // LONG column.
    const JXCString a(std::string(2000, 'A')), b(std::string(1999, 'B')), c(std::string(70000, 'C'));
    JXDBUpdater updater = two.updater(two["K"] == JXDBExpr(1));
    // K's new value is computed by the server from its old one, so this assignment has nothing to
    // bind.
    updater << two["K"].assign(two["K"] * JXDBExpr(2)) << two["C"].assign(JXDBValue(c))
            << two["A"].assign(JXDBValue(a)) << two["B"].assign(JXDBValue(JXCString(std::string(2001, 'x'))));
    oci7test::clearJournal();
    JXDBResult updated = updater.execute(connection);
    // B holds 2000 bytes at most: the server refuses the bound value rather than cutting it.
    EXPECT_EQ(updated.status().vendorError1(), 1401) << updated.status().message().data();
    std::vector<std::string> sent = server->statements();
    ASSERT_EQ(sent.size(), 1u);
    // The first 45 characters end just inside A's literal. The 2000 letters that follow are
    // skipped, and the tail is searched for separately.
    EXPECT_EQ(sent[0].substr(0, 45), "UPDATE TWO SET K = (TWO.K * 2),C = :1,A = 'AA");
    EXPECT_NE(sent[0].find("',B = :3 WHERE TWO.K = 1"), std::string::npos) << sent[0].substr(2040);
    // A failed run uses up the assignments too, but the condition stays, so the same updater can
    // be filled again for the same row.
    EXPECT_EQ(updater.asString(), "UPDATE TWO SET  WHERE TWO.K = 1") << "the assignments are gone";

    updater << two["C"].assign(JXDBValue(c)) << two["B"].assign(JXDBValue(b));
    updated = updater.execute(connection);
    ASSERT_TRUE(updated.isValid()) << updated.status().message().data();
    // K is still 1 and A still 'a', so the refused update changed nothing; had it gone through, K
    // would be 2.
    EXPECT_EQ(server->query("SELECT K, A, B, C FROM TWO"), (ServerRows{{"1", "a", b.str(), c.str()}}));
}

TEST_F(OracleChangers, WhatARunLeavesAndWhatItTraces)
{
    std::ostringstream trace;
    database.imp()->setTracer(std::make_shared<JXDBTracer>(&trace, JXDBTracer::SqlTrace));
    JXDBTable txt = database.table("TXT");
    JXDBInserter inserter = txt.inserter(columns({"K", "V"}));
    // At 3000 characters the text is past the literal limit, so the trace below shows the
    // placeholder :1 and not the value.
    inserter << JXDBValue::makeLong(1) << JXDBValue(JXCString(std::string(3000, 't')));
    ASSERT_TRUE(inserter.execute(connection).isValid());
    EXPECT_EQ(inserter.asString(), "INSERT INTO TXT VALUES ()") << "the values are gone";
    EXPECT_NE(trace.str().find(" SQL> INSERT INTO TXT (K, V) VALUES (1, :1)\n\n"), std::string::npos) << trace.str();

    // A failed run leaves nothing either, and the next one stands alone.
    inserter << JXDBValue(JXCString("not a number")) << JXDBValue("v");
    // Text that is no number cannot go into K, so the server refuses the row.
    EXPECT_FALSE(inserter.execute(connection).isValid());
    EXPECT_EQ(inserter.asString(), "INSERT INTO TXT VALUES ()");
    // If values of the failed run were still held, these two would come on top of them and the
    // insert would not succeed.
    inserter << JXDBValue::makeLong(2) << JXDBValue("two");
    JXDBResult next = inserter.execute(connection);
    EXPECT_TRUE(next.isValid()) << next.status().message().data();

    JXDBUpdater empty = txt.updater();
    // With no assignments there is still a statement, and it is sent: the error comes from the
    // server, not from a check in the updater.
    JXDBResult bare = empty.execute(connection);
    EXPECT_EQ(bare.status().errorCode(), JXDBStatus::ServerError) << "UPDATE TXT SET alone is no statement";

    JXDBUpdater everyRow = txt.updater();
    everyRow << txt["K"].assign(JXDBValue(9));
    oci7test::clearJournal();
    JXDBResult all = everyRow.execute(connection);
    // Two rows, with keys 1 and 2: the failed insert left none behind. No condition was given, so
    // the statement has no WHERE and reaches both.
    EXPECT_EQ(all.rowCount(), 2);
    EXPECT_EQ(server->statements(), std::vector<std::string>{"UPDATE TXT SET K = 9"});

    oci7test::clearJournal();
    // The update gave both rows the key 9, so one condition deletes the pair.
    JXDBResult deleted = txt.deleter(txt["K"] == JXDBExpr(9)).execute(connection);
    EXPECT_EQ(deleted.rowCount(), 2);
    EXPECT_EQ(server->statements(), std::vector<std::string>{"DELETE FROM TXT WHERE TXT.K = 9"});
}

}  // namespace
