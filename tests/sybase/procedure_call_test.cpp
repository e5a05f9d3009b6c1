// Calling stored procedures: arguments of every mapped type in and out, result sets, the return
// status in either order of the server's returns, messages of the body, repeated calls, and the
// failures of a call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "JXDBBlob.h"
#include "JXDBDateTime.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDecimalPortable.h"
#include "JXMessage.h"
#include "procedure_session.h"
#include "procedure_values.h"

namespace {

using V = JXDBValue;

// The rows of the result's next table ("id|name"), or none when there is no next table; the
// table's status in *end.
std::vector<std::string> nextTable(JXDBResult& result, JXDBStatus* end = nullptr)
{
    // Moves the result on by one table, so successive calls give successive row sets.
    JXDBTable table = result.table();
    // Taken before the rows are read: it tells whether there was a table, not how reading it
    // ended.
    if (end)
        *end = table.status();
    return table.isValid() ? rowsOf(table) : std::vector<std::string>();
}

// Runs its tests twice, with the return status sent before the output parameters and after them.
// The outcome seen by the caller must be the same in both orders.
class SybaseProcedureCallTest : public SybaseProcedureTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SybaseProcedureTest::SetUp();
        run("create table t (k int not null, v varchar(20) null)");
        run("insert into t values (5, 'five'); insert into t values (6, 'six'); insert into t values (7, 'seven')");
        // Produces the three kinds of answer in one call: a row set, an output parameter and a
        // return status. With @a = 5 that is the row 5|five, @b = 10 and status 7.
        run("create procedure in_out @a int, @b int output as\n"
            "select k, v from t where k = @a\n"
            "select @b = @a * 2\n"
            "return 7");
    }
};

using Rows = std::vector<std::string>;

TEST_P(SybaseProcedureCallTest, InAndOutArgumentsRowsAndTheReturnStatus)
{
    // The order has to be chosen before the call is executed, as it governs how the server sends
    // that call's returns.
    sendStatusBeforeParameters(GetParam());
    JXDBStoredProc p = procedure("in_out");
    // -1 is not a value the procedure can give back for 5, so the 10 below proves that the
    // variable was written.
    int32_t doubled = -1;
    ASSERT_TRUE(p.addParamValue(V::makeLong(5)).isValid());
    // The address makes this an argument that comes back: 0 goes in, and the variable receives the
    // output.
    ASSERT_TRUE(p.addParamValue(V::makeLong(0), &doubled).isValid());
    JXDBResult result = p.execute(connection);
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(nextTable(result), (Rows{"5|five"}));
    JXDBStatus end;
    // After the only row set the walk ends with EndOfFetch. The output parameters and the status
    // are not offered as tables.
    EXPECT_TRUE(nextTable(result, &end).empty());
    EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch);
    // The variable is bound to be filled at this point, once the rows are read; the tests look at
    // it only after fetching.
    JXDBStatus fetched = p.fetchReturnParams();
    EXPECT_TRUE(fetched.isValid()) << fetched.message().data();
    EXPECT_EQ(doubled, 10);
    EXPECT_EQ(p.isNull(0), 0);
    EXPECT_EQ(p.isNull(1), 0);
    V status = p.returnValue();
    EXPECT_EQ(status.type(), V::Long);
    EXPECT_EQ(status.asLong(), 7);
}

TEST_P(SybaseProcedureCallTest, ReturnValueReadsTheRestOnceAndDiscardsRowsNotRead)
{
    sendStatusBeforeParameters(GetParam());
    JXDBStoredProc p = procedure("in_out");
    int32_t doubled = -1;
    p.addParamValue(V::makeLong(6));
    p.addParamValue(V::makeLong(0), &doubled);
    JXDBResult result = p.execute(connection);
    // Reset after execute, so the counts below belong to collecting the returns alone.
    ctlibtest::resetCounters();
    // Asks for the status with the row set still unread. The status comes after the rows, so the
    // rows have to be discarded first, and the output parameter is filled on the way: 6 * 2 = 12.
    EXPECT_EQ(p.returnValue().asLong(), 7);
    EXPECT_EQ(doubled, 12);
    // One cancel for the one row set left unread.
    EXPECT_EQ(ctlibtest::callCount("ct_cancel(6000)"), 1);
    long resultsAsked = ctlibtest::callCount("ct_results");
    // The second question is answered from what is already held. The connection is not asked for
    // more results, which by then could belong to another statement.
    EXPECT_EQ(p.returnValue().asLong(), 7);
    EXPECT_TRUE(p.fetchReturnParams().isValid());
    EXPECT_EQ(ctlibtest::callCount("ct_results"), resultsAsked);
    // The rows not read are gone; the result says so.
    JXDBStatus end;
    EXPECT_TRUE(nextTable(result, &end).empty());
    // The result must not pretend it had no rows: it reports an error status instead of a valid
    // empty table.
    EXPECT_FALSE(end.isValid());
}

TEST_P(SybaseProcedureCallTest, ASecondExecutionHasItsOwnRowsValuesAndStatus)
{
    sendStatusBeforeParameters(GetParam());
    run("create procedure count_up @from int, @next int output as\n"
        "select k from t where k >= @from order by k\n"
        "select @next = @from + 1\n"
        "return @from");
    JXDBStoredProc p = procedure("count_up");
    // The order 6, 5, 7 gives two rows, then three, then one, so rows or values left over from an
    // earlier call would show up in the next.
    for (int from : {6, 5, 7}) {
        SCOPED_TRACE(from);
        int32_t next = 0;
        // After an execution the arguments are added again from the first parameter on; the same
        // object is used for the three calls.
        p.addParamValue(V::makeLong(from));
        p.addParamValue(V::makeLong(0), &next);
        JXDBResult result = p.execute(connection);
        Rows expected;
        // Rows run from the argument up to 7, the highest key in the table: 6 gives 6 and 7.
        for (int k = from; k <= 7; ++k)
            expected.push_back(std::to_string(k));
        EXPECT_EQ(nextTable(result), expected);
        EXPECT_TRUE(p.fetchReturnParams().isValid());
        EXPECT_EQ(next, from + 1);
        EXPECT_EQ(p.returnValue().asLong(), from);
    }
}

TEST_P(SybaseProcedureCallTest, TwoResultSets)
{
    sendStatusBeforeParameters(GetParam());
    // The sets differ in their number of columns and in column order, so the second can't be read
    // correctly with the first one's description.
    run("create procedure two_sets as\n"
        "select k from t where k < 6\n"
        "select v, k from t where k > 6\n"
        "return 2");
    JXDBStoredProc p = procedure("two_sets");
    JXDBResult result = p.execute(connection);
    EXPECT_EQ(nextTable(result), (Rows{"5"}));
    EXPECT_EQ(nextTable(result), (Rows{"seven|7"}));
    JXDBStatus end;
    EXPECT_TRUE(nextTable(result, &end).empty());
    EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch);
    // The walk above has already gone past the rows, and the status is still available afterwards.
    EXPECT_EQ(p.returnValue().asLong(), 2);
}

INSTANTIATE_TEST_SUITE_P(ReturnsInEitherOrder, SybaseProcedureCallTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Puts the order into the test's name, so a failure tells which of
                             // the two orders it happened in.
                             return info.param ? "StatusFirst" : "ParametersFirst";
                         });

// Sends one value of each kind through a procedure that echoes it, and compares it on both ways
// back: as a row and as an output parameter.
TEST_F(SybaseProcedureTest, ArgumentsOfEveryMappedTypeGoAndComeBack)
{
    // Starts with a zero byte and has bytes above 0x7f, so handling the value as text would cut or
    // change it.
    const unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff};
    const JXDBValue binary(JXDBBlob(bytes, 4));
    // The expected text comes from the library's own conversion, so the case doesn't depend on how
    // binary values are printed.
    const std::string binaryText = asStdString(binary.asString());
    // The type of the variable may differ from the type sent: a short goes out and an Int comes
    // back. Where the declared scale is larger than the value's, the text is filled with zeros, so
    // 0.5 returns as 0.50 for decimal(10,2).
    const struct {
        const char* declared;
        V sent;
        // The kind of the variable the value comes back into, and the text the server gives back.
        V::ValueType variable;
        std::string back;
    } cases[] = {
        {"int", V::makeLong(-2147483647), V::Long, "-2147483647"},
        {"int", V(44), V::Int, "44"},
        {"smallint", V(static_cast<short>(-32768)), V::Int, "-32768"},
        {"tinyint", V(static_cast<short>(255)), V::Int, "255"},
        {"tinyint", V(static_cast<char>(12)), V::Int, "12"},
        {"bit", V(static_cast<short>(1)), V::Int, "1"},
        {"real", V(1.5f), V::Double, "1.5"},
        {"float", V(-2.25e100), V::Double, V(-2.25e100).asString().data()},
        {"varchar(20)", V("O'Brien"), V::String, "O'Brien"},
        {"varbinary(8)", binary, V::Blob, binaryText},
        {"binary(4)", binary, V::Blob, binaryText},
        {"datetime", V(JXDBDateTime(1999, 12, 31, 23, 59, 58, 500)), V::DateTime,
         V(JXDBDateTime(1999, 12, 31, 23, 59, 58, 500)).asString().data()},
        {"smalldatetime", V(JXDBDateTime(2024, 2, 29, 13, 45)), V::DateTime,
         V(JXDBDateTime(2024, 2, 29, 13, 45)).asString().data()},
        // Decimals go whole, with the parameter's precision and scale.
        {"decimal(10,2)", V(JXDecimalPortable("12.34")), V::Decimal, "12.34"},
        {"decimal(10,2)", V(JXDecimalPortable("0.5")), V::Decimal, "0.50"},
        {"decimal(10,2)", V(JXDecimalPortable("3")), V::Decimal, "3.00"},
        {"decimal(10,2)", V(JXDecimalPortable("-0.07")), V::Decimal, "-0.07"},
        {"numeric(30,10)", V(JXDecimalPortable("12345678901234.5")), V::Decimal, "12345678901234.5000000000"},
        {"money", V(JXDecimalPortable("1.2345")), V::Decimal, "1.2345"},
        {"smallmoney", V(JXDecimalPortable("-214748.3648")), V::Decimal, "-214748.3648"},
        // A text for a parameter of another type goes whole; the server converts it.
        {"datetime", V("1999-12-31 23:59:58"), V::DateTime, V(JXDBDateTime(1999, 12, 31, 23, 59, 58)).asString().data()},
        {"int", V("123"), V::Int, "123"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " " + c.back);
        // A fresh name for each case, because a procedure of the same name would already exist on
        // the server.
        const std::string name = "echo" + std::to_string(++n);
        // The same value is given as output and selected as a row, with the declared type used for
        // both parameters.
        run("create procedure " + name + " @in " + c.declared + ", @out " + c.declared + " output as\n" +
            "select @out = @in\nselect @in");
        JXDBStoredProc p = procedure(name.c_str());
        Variable back(c.variable);
        p.addParamValue(c.sent);
        // A null of the variable's type is passed for the Out argument, so a value found there
        // afterwards came from the procedure.
        p.addParamValue(V(c.variable), back.address(), JXDBColumn::Out);
        JXDBResult result = p.execute(connection);
        ASSERT_TRUE(result.isValid()) << result.status().message().data();
        // The rows are read before the returns are fetched; the other way round they would be
        // discarded.
        EXPECT_EQ(nextTable(result), (Rows{c.back}));
        JXDBStatus fetched = p.fetchReturnParams();
        ASSERT_TRUE(fetched.isValid()) << fetched.message().data();
        EXPECT_EQ(back.text(), c.back);
        EXPECT_EQ(p.isNull(1), 0);
    }
}

// Compares the call as the server's side received it, parameter by parameter, and not just its
// effect.
TEST_F(SybaseProcedureTest, TheCallAsSent)
{
    // Seven parameters are declared but only six get an argument below; @u has to be sent as NULL
    // all the same.
    run("create procedure sent_as @n int, @b varbinary(8), @d datetime, @m decimal(10,2), @s varchar(10),\n"
        "@o int output, @u int as\nreturn 0");
    JXDBStoredProc p = procedure("sent_as");
    const unsigned char bytes[] = {0xab, 0xcd};
    int32_t o = 0;
    p.addParamValue(V::makeLong(5));
    p.addParamValue(V(JXDBBlob(bytes, 2)));
    p.addParamValue(V(JXDBDateTime(2001, 2, 3, 4, 5, 6, 500)));
    p.addParamValue(V(JXDecimalPortable("0.5")));
    p.addParamValue(V(V::String));
    p.addParamValue(V::makeLong(3), &o);
    // Cleared after the procedure was looked up, so that earlier traffic is not in the journal.
    ctlibtest::clearJournal();
    JXDBResult result = p.execute(connection);
    ASSERT_TRUE(p.fetchReturnParams().isValid());
    std::vector<ctlibtest::JournalEntry> calls;
    for (const ctlibtest::JournalEntry& entry : ctlibtest::journal())
        if (entry.kind == "rpc")
            calls.push_back(entry);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "sent_as");
    using P = ctlibtest::JournalEntry::Parameter;
    const std::optional<std::string> null;
    // A binary value goes as CS_BINARY, a date-time as the instant it is, a decimal whole with the
    // parameter's scale; a null of a type and an argument left out as NULL; Out and InOut ask back.
    const std::vector<P> expected = {
        {"@n", CS_INT_TYPE, CS_INPUTVALUE, std::string("5")},
        {"@b", CS_BINARY_TYPE, CS_INPUTVALUE, std::string("abcd")},
        {"@d", CS_DATETIME_TYPE, CS_INPUTVALUE, std::string("2001/02/03 04:05:06:500")},
        {"@m", CS_DECIMAL_TYPE, CS_INPUTVALUE, std::string("0.50")},
        {"@s", CS_CHAR_TYPE, CS_INPUTVALUE, null},
        {"@o", CS_INT_TYPE, CS_RETURN, std::string("3")},
        {"@u", CS_INT_TYPE, CS_INPUTVALUE, null},
    };
    // An assertion, because the loop below indexes the received list by the expected size.
    ASSERT_EQ(calls[0].parameters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(calls[0].parameters[i].name, expected[i].name);
        EXPECT_EQ(calls[0].parameters[i].datatype, expected[i].datatype);
        EXPECT_EQ(calls[0].parameters[i].status, expected[i].status);
        EXPECT_EQ(calls[0].parameters[i].value, expected[i].value);
    }
    // The body never assigns @o, so the 3 that went in comes back and replaces the 0.
    EXPECT_EQ(o, 3);
    // Position 4 is @s, sent as a null of type String; positions count from 0 in the order of
    // declaration.
    EXPECT_EQ(p.isNull(4), 1);
    EXPECT_EQ(p.isNull(0), 0);
}

TEST_F(SybaseProcedureTest, NullArgumentsAreSentAsNull)
{
    run("create table seen (i int null, s varchar(10) null, d datetime null, m decimal(8,2) null)");
    run("create procedure keep @i int, @s varchar(10), @d datetime, @m decimal(8,2) as\n"
        "insert into seen values (@i, @s, @d, @m)");
    JXDBStoredProc p = procedure("keep");
    // A null of a type, and a value of no type, are both NULL; unset arguments too.
    p.addParamValue(V(V::Int));
    // A value without a type takes the type of the parameter it stands for.
    p.addParamValue(V());
    p.addParamValue(V(V::DateTime));
    JXDBResult result = p.execute(connection);
    ASSERT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_TRUE(p.fetchReturnParams().isValid());
    // Reads the table past the library, so the check covers what the server stored.
    ServerRows rows = server->query("SELECT i, s, d, m FROM seen");
    ASSERT_EQ(rows.size(), 1u);
    for (const auto& value : rows[0])
        EXPECT_FALSE(value.has_value());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.isNull(i), 1) << i;
}

TEST_F(SybaseProcedureTest, AnOutputThatComesBackNull)
{
    run("create procedure maybe @b int output as\nselect @b = null");
    JXDBStoredProc p = procedure("maybe");
    int32_t b = 99;
    // Sends 3 and lets the body set the output to null, so a null afterwards can't be the argument
    // that went in.
    p.addParamValue(V::makeLong(3), &b);
    JXDBResult result = p.execute(connection);
    EXPECT_TRUE(p.fetchReturnParams().isValid());
    EXPECT_EQ(p.isNull(0), 1);
    // A null output sets the variable to 0, which looks like a real 0; only isNull tells them
    // apart.
    EXPECT_EQ(b, 0);
    // A body without a return statement still ends with status 0.
    EXPECT_EQ(p.returnValue().asLong(), 0);
}

TEST_F(SybaseProcedureTest, AnErrorRaisedByTheBodyIsTheCallsOutcome)
{
    // raiserror does not end the body, so the assignment, the print and the return still run after
    // it. The error has to stay the outcome even though a later message and a normal status
    // follow.
    run("create procedure refuse @n int output as\n"
        "raiserror 50001 'order too large'\n"
        "select @n = 1\n"
        "print 'after the error'\n"
        "return 3");
    JXDBStoredProc p = procedure("refuse");
    int32_t n = 0;
    p.addParamValue(V::makeLong(0), &n);
    JXDBResult result = p.execute(connection);
    // The error is reported on the result and again by fetchReturnParams, so a caller who looks at
    // only one of them still sees it.
    for (const JXDBStatus& status : {result.status(), p.fetchReturnParams()}) {
        EXPECT_EQ(status.errorCode(), JXDBStatus::ServerError);
        EXPECT_EQ(status.vendorError1(), 50001);
        EXPECT_EQ(status.vendorError2(), 16);
        EXPECT_EQ(status.message(), JXMessage(JXDB_SERVERERROR, "order too large", "refuse"));
    }
    // The body went on: its returns are still delivered.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p.returnValue().asLong(), 3);
}

// The row set sent before the error can be read normally; the error appears when the next table is
// asked for.
TEST_F(SybaseProcedureTest, AnErrorRaisedAfterARowSetEndsTheWalkOfTheResult)
{
    run("create procedure late_refusal as\n"
        "select k = 1\n"
        "raiserror 50002 'too late'\n"
        "print 'still here'");
    JXDBStoredProc p = procedure("late_refusal");
    // The result isn't checked here, since the error lies behind a row set that has yet to be
    // read.
    JXDBResult result = p.execute(connection);
    JXDBReader reader = result.table().reader(connection);
    EXPECT_TRUE(reader());
    // Moves past the first set and meets the error, not EndOfFetch. The result takes over the same
    // status, so later questions to it don't look like a normal end.
    JXDBTable after = result.table();
    EXPECT_EQ(after.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(after.status().vendorError1(), 50002);
    EXPECT_EQ(result.status().vendorError1(), 50002);
}

TEST_F(SybaseProcedureTest, APrintIsAMessageNotAnError)
{
    run("create procedure chatty as\nprint 'hello there'\nreturn 1");
    JXDBStoredProc p = procedure("chatty");
    JXDBResult result = p.execute(connection);
    EXPECT_TRUE(result.isValid());
    // The message of a valid result may hold text from print. Success is told by isValid and not
    // by an empty message.
    EXPECT_EQ(result.status().message(), JXMessage(JXDB_SERVERERROR, "hello there", "chatty"));
    EXPECT_EQ(p.returnValue().asLong(), 1);
    EXPECT_TRUE(p.fetchReturnParams().isValid());
}

TEST_F(SybaseProcedureTest, AProcedureGoneBeforeTheCall)
{
    run("create procedure fleeting as\nreturn 1");
    // Looked up while it still exists, so the failure must come from the call itself.
    JXDBStoredProc p = procedure("fleeting");
    run("drop procedure fleeting");
    JXDBResult result = p.execute(connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(result.status().vendorError1(), 2812);
    JXDBStatus fetched = p.fetchReturnParams();
    EXPECT_EQ(fetched.vendorError1(), 2812);
    // No status ever arrived, and the value is null instead of a 0 that would read as success.
    EXPECT_TRUE(p.returnValue().isNull());
}

TEST_F(SybaseProcedureTest, ADeadConnectionSendsNothing)
{
    run("create procedure quiet as\nreturn 5");
    JXDBStoredProc p = procedure("quiet");
    // Before the first execution there are no returns to fetch, and the answer has the same code
    // as the status of an empty connection.
    EXPECT_EQ(p.fetchReturnParams().errorCode(), JXDBConnection().status().errorCode());
    JXDBResult first = p.execute(connection);
    ctlibtest::markDead(SybaseServer::handle(connection)->csconn());
    // The first call's returns were still waiting when the connection died, so they are lost and
    // this is reported.
    EXPECT_EQ(p.fetchReturnParams().errorCode(), JXDBStatus::NotConnected);
    ctlibtest::resetCounters();
    JXDBResult second = p.execute(connection);
    EXPECT_EQ(second.status().errorCode(), JXDBStatus::NotConnected);
    // The count was reset after the first call, so 0 means the second never reached the
    // connection.
    EXPECT_EQ(ctlibtest::callCount("ct_send"), 0);
}

TEST_F(SybaseProcedureTest, IsNullOutsideTheParameters)
{
    run("create procedure two_args @a int, @b int as\nreturn 0");
    JXDBStoredProc two = procedure("two_args");
    EXPECT_EQ(two.isNull(0), 0);
    EXPECT_TRUE(two.isValid());
    // With two parameters the positions are 0 and 1; these are the nearest ones on either side.
    for (int position : {-1, 2}) {
        // The answer 0 is the same as for a value that is not null, so only the status shows that
        // the position was wrong.
        EXPECT_EQ(two.isNull(position), 0);
        EXPECT_EQ(two.status().errorCode(), JXDBStatus::InvalidPosition);
        EXPECT_EQ(two.status().message(), JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", "two_args"));
    }
}

TEST_F(SybaseProcedureTest, AReturnedValueLongerThanItsBufferIsReportedNotCut)
{
    run("create procedure wordy @w varchar(200) output as\nselect @w = '" + std::string(150, 'w') + "'");
    // The limit of 100 is below the 150 characters the procedure gives back.
    SybaseServer::handle(connection)->textLimit(100);
    JXDBStoredProc p = procedure("wordy");
    JXCString words("untouched");
    p.addParamValue(V(""), &words);
    JXDBResult result = p.execute(connection);
    JXDBStatus fetched = p.fetchReturnParams();
    EXPECT_EQ(fetched.errorCode(), JXDBStatus::VendorLib) << fetched.message().data();
    EXPECT_NE(std::string(fetched.message().data()).find("@w"), std::string::npos) << fetched.message().data();
    // The variable keeps its old text: a cut value is never handed over as if it were whole.
    EXPECT_STREQ(words.data(), "untouched");
}

TEST_F(SybaseProcedureTest, AReturnedValueTheVariableCannotTakeIsReported)
{
    // The output is declared as text while the variable is an int, and 'eleven' can't be read as a
    // number.
    run("create procedure wordy_count @n varchar(10) output as\nselect @n = 'eleven'");
    JXDBStoredProc p = procedure("wordy_count");
    int n = 7;
    p.addParamValue(V(0), &n);
    JXDBResult result = p.execute(connection);
    JXDBStatus fetched = p.fetchReturnParams();
    EXPECT_EQ(fetched.errorCode(), JXDBStatus::TypeConversion);
    EXPECT_NE(std::string(fetched.message().data()).find("@n"), std::string::npos) << fetched.message().data();
    EXPECT_EQ(p.status().errorCode(), JXDBStatus::TypeConversion);
    // A failed conversion leaves the variable alone, unlike a null output, which sets it to 0.
    EXPECT_EQ(n, 7);
}

TEST_F(SybaseProcedureTest, AnArgumentThatCannotBeConvertedIsNotSent)
{
    run("create procedure narrow @d decimal(5,2) as\nreturn 1");
    JXDBStoredProc p = procedure("narrow");
    // decimal(5,2) has room for three digits before the point, and this value has six.
    p.addParamValue(V(JXDecimalPortable("123456.78")));
    ctlibtest::resetCounters();
    JXDBResult result = p.execute(connection);
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::TypeConversion);
    EXPECT_NE(std::string(result.status().message().data()).find("@d"), std::string::npos);
    // The conversion is done before anything is sent, so the procedure has not run when the error
    // is reported.
    EXPECT_EQ(ctlibtest::callCount("ct_send"), 0);
    EXPECT_EQ(p.fetchReturnParams().errorCode(), JXDBStatus::TypeConversion);
    // The next call with a value that fits goes out.
    p.addParamValue(V(JXDecimalPortable("123.45")));
    JXDBResult next = p.execute(connection);
    EXPECT_TRUE(next.isValid()) << next.status().message().data();
    EXPECT_EQ(p.returnValue().asLong(), 1);
}

TEST_F(SybaseProcedureTest, AStatementBetweenTheCallAndItsReturnsDiscardsThem)
{
    run("create procedure quiet as\nreturn 5");
    JXDBStoredProc p = procedure("quiet");
    JXDBResult result = p.execute(connection);
    // The connection can't keep the call's returns waiting while it runs another statement, so
    // they are dropped.
    run("select 1");
    // Fetching them now is a mistake in the order of calls and is reported as such; the status
    // reads as null, not as the 5 that was sent.
    EXPECT_EQ(p.fetchReturnParams().errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_TRUE(p.returnValue().isNull());
}

TEST_F(SybaseProcedureTest, ALookUpThatFoundNoTextDoesNotSpoilTheCall)
{
    // Sybase finds procedures whose names begin with sp_ in sybsystemprocs from any database, so
    // the call works although the current database has no such procedure.
    runAsSa("sybsystemprocs", "create procedure sp_five as\nselect 5\nreturn 5");
    JXDBStoredProc p = procedure("sp_five");
    // The text is looked for in the current database only.
    EXPECT_TRUE(p.text(connection).isEmpty());
    // The failed text look-up leaves its status on the object; this assertion makes sure it is
    // there before the call.
    ASSERT_EQ(p.status().errorCode(), JXDBStatus::NotFound);
    // Executing has to start from a fresh status, or the old NotFound would be taken for the
    // outcome of the call.
    JXDBResult result = p.execute(connection);
    EXPECT_TRUE(result.isValid()) << result.status().message().data();
    EXPECT_EQ(result.table().reader(connection)(), true);
    EXPECT_TRUE(p.fetchReturnParams().isValid());
    EXPECT_EQ(p.returnValue().asLong(), 5);
}

}  // namespace
