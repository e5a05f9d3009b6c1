// Reading rows: array fetches across batch borders, nulls, and every mapped datatype.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBReaderImp.h"
#include "JXDBResult.h"
#include "JXDBShiftableRow.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBTable.h"
#include "sybase_session.h"

namespace {

using SybaseReadTest = SybaseSessionTest;

TEST_F(SybaseReadTest, ArrayFetchesAcrossBatchBorders)
{
    run("create table n (i int not null, s varchar(5) null)");
    for (int i = 1; i <= 25; ++i) {
        std::string text = i % 4 == 0 ? "null" : "'v" + std::to_string(i) + "'";
        run("insert into n values (" + std::to_string(i) + ", " + text + ")");
    }
    const struct { long perFetch; long fetches; } cases[] = {{10, 4}, {25, 2}, {1, 26}, {0, 26}, {7, 5}, {100000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perFetch << " rows per fetch");
        SybaseServer::handle(connection)->rowsPerFetch(c.perFetch);
        ctlibtest::resetCounters();
        JXDBStatus end;
        auto got = rows("select i, s from n order by i", &end);
        EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch);
        ASSERT_EQ(got.size(), 25u);
        for (int i = 1; i <= 25; ++i) {
            EXPECT_EQ(got[i - 1][0].asLong(), i);
            EXPECT_EQ(got[i - 1][1].isNull(), i % 4 == 0);
            if (i % 4 != 0) {
                EXPECT_EQ(got[i - 1][1].asString(), "v" + std::to_string(i));
            }
        }
        EXPECT_EQ(ctlibtest::callCount("ct_fetch"), c.fetches);
    }
}

TEST_F(SybaseReadTest, EveryMappedDatatype)
{
    run("create table every (c char(5) null, v varchar(10) null, x text null, b binary(4) null, "
        "vb varbinary(10) null, im image null, ti tinyint null, si smallint null, bt bit null, i int null, "
        "r real null, f float null, dt datetime null, sd smalldatetime null, m money null, sm smallmoney null, "
        "nu numeric(12,3) null, de decimal(10,2) null)");
    run("insert into every values ('ab', 'hello', 'long text', 0x01020304, 0xdead, 0xbeef00, 200, -300, 1, "
        "-2000000000, 1.5, 2.25, '2001/01/15 10:20:30:500', '1999/12/31 23:59:00', 12.3456, -7.5, "
        "-123456789.123, 99999999.99)");
    run("insert into every values (null, '', null, null, null, null, null, null, null, null, null, null, null, "
        "null, null, null, null, null)");
    JXDBStatus end;
    auto got = rows("select * from every", &end);
    ASSERT_EQ(got.size(), 2u) << end.message().data();
    const std::vector<JXDBValue>& r = got[0];
    ASSERT_EQ(r.size(), 18u);
    const JXDBValue::ValueType types[] = {
        JXDBValue::String, JXDBValue::String, JXDBValue::String, JXDBValue::Blob, JXDBValue::Blob, JXDBValue::Blob,
        JXDBValue::Short, JXDBValue::Short, JXDBValue::Short, JXDBValue::Long, JXDBValue::Float, JXDBValue::Double,
        JXDBValue::DateTime, JXDBValue::DateTime, JXDBValue::Decimal, JXDBValue::Decimal, JXDBValue::Decimal,
        JXDBValue::Decimal};
    for (unsigned i = 0; i < 18; ++i) {
        EXPECT_EQ(r[i].type(), types[i]) << "column " << i;
        EXPECT_EQ(got[1][i].type(), types[i]) << "column " << i;
        EXPECT_TRUE(got[1][i].isNull()) << "column " << i;  // an empty text reads as null too
    }
    EXPECT_EQ(r[0].asString().subString(0, 2), "ab");
    EXPECT_EQ(r[1].asString(), "hello");
    EXPECT_EQ(r[2].asString(), "long text");
    EXPECT_EQ(r[3].asBlob(), JXDBBlob("\x01\x02\x03\x04", 4));
    EXPECT_EQ(r[4].asBlob(), JXDBBlob("\xde\xad", 2));
    EXPECT_EQ(r[5].asBlob(), JXDBBlob("\xbe\xef\x00", 3));
    EXPECT_EQ(r[6].asShort(), 200);
    EXPECT_EQ(r[7].asShort(), -300);
    EXPECT_EQ(r[8].asShort(), 1);
    EXPECT_EQ(r[9].asLong(), -2000000000);
    EXPECT_EQ(r[10].asFloat(), 1.5f);
    EXPECT_EQ(r[11].asDouble(), 2.25);
    EXPECT_EQ(r[12].asDateTime(), JXDBDateTime(2001, 1, 15, 10, 20, 30, 500));
    EXPECT_EQ(r[13].asDateTime(), JXDBDateTime(1999, 12, 31, 23, 59, 0));
    // Money comes with four places; numeric and decimal with their own scale.
    EXPECT_EQ(r[14].asDecimal().asString(), "12.3456");
    EXPECT_EQ(r[15].asDecimal().asString(), "-7.5000");
    EXPECT_EQ(r[16].asDecimal().asString(), "-123456789.123");
    EXPECT_EQ(r[17].asDecimal().asString(), "99999999.99");
}

TEST_F(SybaseReadTest, ValuesWrittenAsLiteralsComeBackTheSame)
{
    run("create table back (d datetime null, m money null, n numeric(20,6) null, s varchar(30) null, "
        "b varbinary(8) null)");
    const JXDBPhraseBook& book = database.phraseBook();
    JXDBDateTime when(2024, 2, 29, 23, 59, 58, 123);
    JXDBValue values[] = {JXDBValue(when), JXDBValue(JXDecimalPortable("-92233720368.5477")),
                          JXDBValue(JXDecimalPortable("12345678.123456")), JXDBValue("it's"),
                          JXDBValue(JXDBBlob("\x00\xff\x10", 3))};
    std::string sql = "insert into back values (";
    for (unsigned i = 0; i < 5; ++i)
        sql += std::string(i ? ", " : "") + values[i].asString(book).data();
    run(sql + ")");
    auto got = rows("select d, m, n, s, b from back");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0].asDateTime(), when);
    EXPECT_EQ(got[0][1].asDecimal().asString(), "-92233720368.5477");
    EXPECT_EQ(got[0][2].asDecimal().asString(), "12345678.123456");
    EXPECT_EQ(got[0][3].asString(), "it's");
    EXPECT_EQ(got[0][4].asBlob(), JXDBBlob("\x00\xff\x10", 3));
    ServerRows held = server->query("select s from back");
    EXPECT_EQ(held[0][0].value_or(""), "it's");
}

TEST_F(SybaseReadTest, ReaderOnADeadConnectionStopsWithNotConnected)
{
    run("create table d (i int)");
    run("insert into d values (1)");
    JXDBResult result = database.executeSql("select i from d", connection);
    JXDBReader reader = result.table().reader(connection);
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::NotConnected);
}

TEST_F(SybaseReadTest, AFetchFailureWithoutMessageIsNotAnEnd)
{
    run("create table f (i int)");
    run("insert into f values (1)");
    JXDBResult result = database.executeSql("select i from f", connection);
    JXDBReader reader = result.table().reader(connection);
    ctlibtest::injectFailure("ct_fetch");
    EXPECT_FALSE(reader());
    EXPECT_EQ(reader.status().errorCode(), JXDBStatus::VendorLib);
}

}  // namespace
