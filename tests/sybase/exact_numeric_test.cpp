// Exact numerics as users of the Sybase library see them: numeric, decimal and money read as
// decimals with every digit at the column's scale, values written as decimal literals kept whole
// and rounded, and values beyond the precision refused with the server's message and never stored.
#include <gtest/gtest.h>

#include "JXDBReader.h"
#include "JXDBShiftableRow.h"
#include "sybase_session.h"

namespace {

// Adds a table with one column for each exact type under test, and a reader that turns rows into
// text, so digits are compared as written and never pass through a floating-point value.
class SybaseExactNumerics : public SybaseSessionTest {
protected:
    void SetUp() override
    {
        // The base comes first: run needs the connection it opens.
        SybaseSessionTest::SetUp();
        // numeric(30,10) leaves 20 digits before the point and numeric(38,2) leaves 36, more than
        // a double can hold exactly. A detour through double would therefore change the texts
        // compared below.
        run("create table amounts (k int not null, d numeric(30,10) null, e numeric(38,2) null, m money null, "
            "p decimal(10,2) null)");
    }

    // Every value of the query's rows as decimal text ("null" for NULL).
    std::vector<std::vector<std::string>> decimals(const std::string& sql)
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        JXDBReader reader = result.table().reader(connection);
        std::vector<std::vector<std::string>> out;
        while (reader()) {
            std::vector<std::string> row;
            JXDBShiftableRow* current = reader.currentRow();
            for (unsigned i = 0; i < current->entries(); ++i) {
                JXDBValue v = current->value(i);
                EXPECT_TRUE(v.isNull() || v.type() == JXDBValue::Decimal);
                row.push_back(v.isNull() ? "null" : v.asDecimal().asString().data());
            }
            out.push_back(row);
        }
        // The loop ends on an error as well as on the last row. Only EndOfFetch proves that the
        // rows returned are complete.
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
        return out;
    }
};

TEST_F(SybaseExactNumerics, DecimalsKeepEveryDigitBothWays)
{
    // Three values fit their columns exactly; 12.345 has one digit too many for a scale of 2 and
    // is stored as 12.35.
    run("insert into amounts values (1, 12345678901234567890.0123456789, -123456789012345678901234567890.25, "
        "922337203685477.5807, 12.345)");
    const JXDBPhraseBook& book = database.phraseBook();
    // Takes the way a program would: the decimal is turned into a literal by the phrase book and
    // put into the statement. Any rounding or exponent form on that way would show in the value
    // read back.
    std::string literal = JXDBValue(JXDecimalPortable("-98765432109876543210.9876543210")).asString(book).data();
    // Halves round away from zero for negative values as well: -1.23455 becomes -1.2346 at money's
    // four places, and -0.005 becomes -0.01.
    run("insert into amounts values (2, " + literal + ", null, -1.23455, -0.005)");
    EXPECT_EQ(decimals("select d, e, m, p from amounts order by k"),
              (std::vector<std::vector<std::string>>{
                  {"12345678901234567890.0123456789", "-123456789012345678901234567890.25", "922337203685477.5807",
                   "12.35"},
                  {"-98765432109876543210.9876543210", "null", "-1.2346", "-0.01"}}));
    // Asks the server directly, without the library's reader, so a mistake in writing can't be
    // hidden by an equal mistake in reading.
    ServerRows held = server->query("select d, m, p from amounts order by k");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0][0], "12345678901234567890.0123456789");
    EXPECT_EQ(held[1][1], "-1.2346");
    EXPECT_EQ(held[1][2], "-0.01");
}

TEST_F(SybaseExactNumerics, ValuesBeyondThePrecisionAreRefusedAndNeverStored)
{
    // 99999999.99 is the largest value of decimal(10,2): eight digits before the point and two
    // after.
    run("insert into amounts (k, p) values (1, 99999999.99)");
    // 99999999.995 would round to 100000000.00, which needs eleven digits. 922337203685477.5808 is
    // 0.0001 above the largest money value. The update would multiply the stored 99999999.99 by
    // ten.
    const char* refused[] = {"insert into amounts (k, p) values (2, 99999999.995)",
                             "insert into amounts (k, m) values (3, 922337203685477.5808)",
                             "update amounts set p = p * 10"};
    for (const char* sql : refused) {
        JXDBResult result = database.executeSql(sql, connection);
        // Walks through whatever tables the result offers until it or a table turns invalid, so
        // the error is seen even if it arrives after the first answer.
        while (result.isValid() && result.table().isValid()) {
        }
        EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError) << sql;
        EXPECT_EQ(result.status().vendorError1(), 3606) << sql << ": " << result.status().message().data();
    }
    // The old value is still there after the refused update, and the count of 1 shows that neither
    // insert left a row.
    EXPECT_EQ(decimals("select p from amounts"), (std::vector<std::vector<std::string>>{{"99999999.99"}}));
    EXPECT_EQ(server->query("select count(*) from amounts"), (ServerRows{{"1"}}));
}

}  // namespace
