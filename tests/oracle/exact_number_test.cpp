// Exact numbers as users of the Oracle library see them: decimals of NUMBER(p,s) read with every
// digit, values written as decimal literals kept whole and rounded to the scale, and values
// beyond the precision refused with the server's error and never stored.
#include "JXDBReader.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "oracle_session.h"

namespace {

class OracleExactNumbers : public OracleTest {
protected:
    void SetUp() override
    {
        OracleTest::SetUp();
        connection = connect();
        run(connection, "CREATE TABLE AMOUNTS (K NUMBER(5), D NUMBER(30,10), E NUMBER(38,2), P NUMBER(10,2))");
    }

    // D, E and P of the rows in the order they were written, as the reader gives them.
    std::vector<std::vector<std::string>> decimals()
    {
        JXDBTable table = database.table("AMOUNTS");
        JXDBSelector selector = database.selector();
        selector << table["D"] << table["E"] << table["P"];
        JXDBReader reader = selector.reader(connection);
        std::vector<std::vector<std::string>> out;
        while (reader()) {
            std::vector<std::string> row;
            for (int i = 0; i < 3; ++i) {
                JXDBValue v;
                reader >> v;
                EXPECT_TRUE(v.isNull() || v.type() == JXDBValue::Decimal);
                row.push_back(v.isNull() ? "null" : v.asDecimal().asString().data());
            }
            out.push_back(row);
        }
        EXPECT_EQ(reader.status().errorCode(), JXDBStatus::EndOfFetch) << reader.status().message().data();
        return out;
    }

    JXDBConnection connection;
};

TEST_F(OracleExactNumbers, DecimalsKeepEveryDigitBothWays)
{
    run(connection, "INSERT INTO AMOUNTS VALUES (1, 12345678901234567890.0123456789, "
                    "-123456789012345678901234567890.25, 12.345)");
    // A decimal value written by the core as its literal.
    const JXDBPhraseBook& book = database.phraseBook();
    std::string literal = JXDBValue(JXDecimalPortable("-98765432109876543210.9876543210")).asString(book).data();
    run(connection, "INSERT INTO AMOUNTS VALUES (2, " + literal + ", NULL, -0.005)");
    EXPECT_EQ(decimals(), (std::vector<std::vector<std::string>>{
                              {"12345678901234567890.0123456789", "-123456789012345678901234567890.25", "12.35"},
                              {"-98765432109876543210.987654321", "null", "-0.01"}}));
    ServerRows held = server->query("SELECT D, E, P FROM AMOUNTS ORDER BY K");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0][0], "12345678901234567890.0123456789");
    EXPECT_EQ(held[0][1], "-123456789012345678901234567890.25");
    EXPECT_EQ(held[1][0], "-98765432109876543210.987654321");
    EXPECT_EQ(held[1][2], "-.01");
}

TEST_F(OracleExactNumbers, ThirtyEightDigitsWithSignAndPointFitTheirBuffer)
{
    // 36 digits before the point and 2 after: with sign, point and terminator 41 bytes of text.
    const std::string digits = "123456789012345678901234567890123456.78";
    run(connection, "INSERT INTO AMOUNTS (K, E) VALUES (1, " + digits + ")");
    run(connection, "INSERT INTO AMOUNTS (K, E) VALUES (2, -" + digits + ")");
    EXPECT_EQ(decimals(), (std::vector<std::vector<std::string>>{{"null", digits, "null"}, {"null", "-" + digits, "null"}}));
}

TEST_F(OracleExactNumbers, ValuesBeyondThePrecisionAreRefusedWithTheServersError)
{
    run(connection, "INSERT INTO AMOUNTS (K, P) VALUES (1, 99999999.99)");
    const char* refused[] = {"INSERT INTO AMOUNTS (K) VALUES (123456)", "INSERT INTO AMOUNTS (K, P) VALUES (2, 99999999.995)",
                             "UPDATE AMOUNTS SET P = P * 10"};
    for (const char* sql : refused) {
        JXDBResult result = database.executeSql(sql, connection);
        EXPECT_FALSE(result.isValid()) << sql;
        EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError) << sql;
        EXPECT_EQ(result.status().vendorError1(), 1438) << sql;
    }
    EXPECT_EQ(server->query("SELECT K, P FROM AMOUNTS"), (ServerRows{{"1", "99999999.99"}}));
}

}  // namespace
