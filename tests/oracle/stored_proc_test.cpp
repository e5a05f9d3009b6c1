// The Oracle stored procedure as the server sees it: the call block and its binds as sent, the
// types of every parameter kind, buffers that grow for long IN values and calls that fail for
// long OUT values, invalid procedures, the block run again and parsed again, cursor variables that
// stay with their result, the source text by owner and line, the refusals that send nothing, and
// the describe diagnostic.
#include <cstdint>
#include <string>
#include <vector>

#include "JXDBOracleStoredProcImp.h"
#include "JXDBReader.h"
#include "JXDBSchema.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "JXMessage.h"
#include "oracle_session.h"
#include "procedure_values.h"

namespace {

// Copies by length, so a zero byte inside the text does not end it.
std::string text(const JXCString& s)
{
    return std::string(s.data(), s.length());
}

// A long text as a failure shows it: its length and its first bytes.
std::string brief(const std::string& s)
{
    // Cuts to 24 bytes but counts the whole: 5000 letters show as "5000 bytes [" followed by 24 of
    // them and the dots.
    std::string shown = s.size() > 24 ? s.substr(0, 24) + "..." : s;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return std::to_string(s.size()) + " bytes [" + shown + "]";
}

// Gives each test a connection, a table T to read from and an empty table CALLS in which
// procedures leave proof that they ran. The members are public because swapsEveryCase, a free
// function, uses the fixture's connection and made().
class OracleProcedure : public OracleTest {
public:
    void SetUp() override
    {
        OracleTest::SetUp();
        connection = connect();
        run(connection, "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR2(40), AMOUNT NUMBER(12,3))");
        // Row 2, for example, is 2, 'row 2', 2.125. The three decimals fit NUMBER(12,3) exactly,
        // so the tests can compare amounts as text.
        for (int id = 1; id <= 4; ++id)
            run(connection, "INSERT INTO T VALUES (" + std::to_string(id) + ", 'row " + std::to_string(id) + "', " +
                                std::to_string(id) + ".125)");
        run(connection, "CREATE TABLE CALLS (ID INTEGER)");
    }

    // Creates the procedure on the server, then makes the object for it, which has the server
    // describe it. The journal is cleared last, so what a test finds in it afterwards comes from
    // its own calls.
    JXDBStoredProc made(const std::string& create, const char* name)
    {
        run(connection, create);
        JXDBStoredProc procedure = database.storedProc(name, connection);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(procedure.isValid()) << text(procedure.status().message());
        oci7test::clearJournal();
        return procedure;
    }

    // The calls named `call` since the journal was cleared, with their key arguments.
    static std::vector<std::string> sent(const std::string& call) { return calls(call); }

    // Returns the first column of each row, asked of the server directly, with NULL as the word
    // "NULL".
    std::vector<std::string> held(const std::string& sql)
    {
        std::vector<std::string> values;
        for (const auto& row : server->query(sql))
            values.push_back(row[0].value_or("NULL"));
        return values;
    }

    JXDBConnection connection;
};

// Used by the tests on results and cursors: N limits the rows, C hands them back.
const char* const Rows = "CREATE PROCEDURE UPTO (N IN INTEGER, C OUT SYS_REFCURSOR) AS\nBEGIN\n"
                         "  OPEN C FOR SELECT ID, AMOUNT FROM T WHERE ID <= N ORDER BY ID;\nEND;";

TEST_F(OracleProcedure, TheBlockPassesTheArgumentsGivenByNameWithThePlaceholdersOfTheirPositions)
{
    JXDBStoredProc p3 = made("CREATE PROCEDURE P3 (A IN INTEGER, B IN INTEGER DEFAULT 5, C IN INTEGER) AS\n"
                             "BEGIN\n  INSERT INTO CALLS (ID) VALUES (A * 100 + B * 10 + C);\nEND;",
                             "P3");
    ASSERT_TRUE(p3.addParamValue(JXDBValue(1)).isValid());
    // Positions count from 0, so this passes over B and goes to C.
    p3.setPosition(2);
    ASSERT_TRUE(p3.addParamValue(JXDBValue(3)).isValid());
    JXDBResult called = p3.execute(connection);
    ASSERT_TRUE(called.isValid()) << text(called.status().message());
    // Placeholders are numbered by parameter position plus one, so C keeps :003 although :002 does
    // not occur. B is left out of the block altogether, which lets its default apply.
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse BEGIN\nP3(A => :001,C => :003);\nEND;"}));
    EXPECT_EQ(sent("obndra"), (std::vector<std::string>{"obndra :001 type 3", "obndra :003 type 3"}));
    // 1 * 100 + 5 * 10 + 3, with the 5 from B's default.
    EXPECT_EQ(held("SELECT ID FROM CALLS"), (std::vector<std::string>{"153"}));
}

TEST_F(OracleProcedure, AFunctionAssignsItsValueInTheBlockAndIsDroppedAsAFunction)
{
    JXDBStoredProc twice =
        made("CREATE FUNCTION TWICE (X IN INTEGER) RETURN INTEGER AS\nBEGIN\n  RETURN X * 2;\nEND;", "TWICE");
    EXPECT_TRUE(twice.returnValue().isNull()) << "no value before a call";
    ASSERT_TRUE(twice.addParamValue(JXDBValue(21)).isValid());
    JXDBResult called = twice.execute(connection);
    ASSERT_TRUE(called.isValid()) << text(called.status().message());
    // The return value takes :0, so parameter numbers start at :001 as they do for a procedure.
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse BEGIN\n:0 := TWICE(X => :001);\nEND;"}));
    EXPECT_EQ(sent("obndra"), (std::vector<std::string>{"obndra :0 type 3", "obndra :001 type 3"}));
    JXDBValue value = twice.returnValue();
    EXPECT_EQ(value.type(), JXDBValue::Long);
    EXPECT_EQ(value.asLong(), 42);

    oci7test::clearJournal();
    ASSERT_TRUE(twice.drop(connection).isValid());
    // The object remembers which kind it is; Oracle does not drop a function with DROP PROCEDURE.
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse DROP FUNCTION TWICE"}));
    EXPECT_EQ(twice.exists(connection, 0), 0) << "known to be gone without asking";

    JXDBStoredProc logged = made("CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  NULL;\nEND;", "LOGGED");
    ASSERT_TRUE(logged.drop(connection).isValid());
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse DROP PROCEDURE LOGGED"}));
}

TEST_F(OracleProcedure, ACursorVariableBetweenTwoValuesIsPassedOverAndItsRowsComeFirst)
{
    JXDBStoredProc between = made("CREATE PROCEDURE BETWEEN_IDS (A IN INTEGER, C OUT SYS_REFCURSOR, D IN INTEGER) "
                                  "AS\nBEGIN\n  OPEN C FOR SELECT ID, NAME FROM T WHERE ID >= A AND ID <= D ORDER BY ID;"
                                  "\nEND;",
                                  "BETWEEN_IDS");
    JXDBSchema params = between.params(connection);
    ASSERT_EQ(params.entries(), 3u);
    // Type 102 marks a cursor variable. It is listed among the parameters but has no value type,
    // since no value can be given for it.
    EXPECT_EQ(params[1].nativeType(), 102);
    EXPECT_EQ(params[1].type(), JXDBValue::NoType);
    ASSERT_TRUE(between.addParamValue(JXDBValue(2)).isValid());
    ASSERT_TRUE(between.addParamValue(JXDBValue(3)).isValid());
    // 2 went to A and 3 to D, passing over C, so a third value has no place left.
    EXPECT_EQ(between.addParamValue(JXDBValue(4)).errorCode(), JXDBStatus::InvalidPosition);

    // A new object, because the refused value above has left its error on the first one.
    JXDBStoredProc fresh = database.storedProc("BETWEEN_IDS", connection);
    ASSERT_TRUE(fresh.addParamValue(JXDBValue(2)).isValid());
    ASSERT_TRUE(fresh.addParamValue(JXDBValue(3)).isValid());
    oci7test::clearJournal();
    JXDBResult result = fresh.execute(connection);
    ASSERT_TRUE(result.isValid()) << text(result.status().message());
    // The cursor variable is passed over for values but still named and bound in the block.
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse BEGIN\nBETWEEN_IDS(A => :001,C => :002,D => :003);\nEND;"}));
    EXPECT_EQ(sent("obndra"),
              (std::vector<std::string>{"obndra :001 type 3", "obndra :002 type 102", "obndra :003 type 3"}));

    JXDBTable rows = result.table();
    EXPECT_EQ(rowsOf(rows), (std::vector<std::string>{"2|row 2", "3|row 3"}));
    // The tables come in order: first the cursor variable's rows, then the block's own, which has
    // no columns. The third request is the end.
    JXDBTable ordinary = result.table();
    EXPECT_EQ(ordinary.schema().entries(), 0u) << "the block has no select list";
    EXPECT_TRUE(result.isValid());
    result.table();
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::EndOfFetch);
}

// One parameter type of the server, with two values of its kind.
struct TypeCase {
    // Put into the CREATE text as it stands, once for each of the three parameters.
    const char* type;
    // The kind the description must report, and the kind of the variables that receive the values.
    JXDBValue::ValueType kind;
    // Goes in through A and comes back through C.
    JXDBValue first;
    // Goes in through C and comes back through B. An empty text comes back as null.
    JXDBValue second;
};

// SWAP<n>(A IN t, B OUT t, C IN OUT t) of each case: B takes C's value and C takes A's, each in a
// variable of the case's kind.
void swapsEveryCase(OracleProcedure& test, const std::vector<TypeCase>& cases)
{
    int n = 0;
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        // A number for each case, as the procedures of earlier cases are still on the server.
        const std::string name = std::string("SWAP_") + std::to_string(n++);
        // B takes C's old value before C is overwritten. In the other order both would return A's
        // value, and a mix-up of B and C would go unnoticed.
        JXDBStoredProc swap = test.made("CREATE PROCEDURE " + name + " (A IN " + c.type + ", B OUT " + c.type +
                                            ", C IN OUT " + c.type + ") AS\nBEGIN\n  B := C;\n  C := A;\nEND;",
                                        name.c_str());
        JXDBSchema params = swap.params(test.connection);
        // ASSERT leaves this helper, so the remaining cases are not run, but the calling test goes
        // on.
        ASSERT_EQ(params.entries(), 3u);
        EXPECT_EQ(params[0].type(), c.kind);
        EXPECT_EQ(params[0].paramType(), JXDBColumn::In);
        EXPECT_EQ(params[1].paramType(), JXDBColumn::Out);
        EXPECT_EQ(params[2].paramType(), JXDBColumn::InOut);

        Variable b(c.kind), cv(c.kind);
        ASSERT_TRUE(swap.addParamValue(c.first).isValid()) << text(swap.status().message());
        // An OUT parameter has no value to send; a value that has a kind but no content tells the
        // type to return.
        ASSERT_TRUE(swap.addParamValue(JXDBValue(c.kind), b.address()).isValid());
        ASSERT_TRUE(swap.addParamValue(c.second, cv.address()).isValid());
        JXDBResult called = swap.execute(test.connection);
        ASSERT_TRUE(called.isValid()) << text(called.status().message());
        // The call alone does not fill the variables. They are written here.
        ASSERT_TRUE(swap.fetchReturnParams().isValid()) << text(swap.status().message());
        // The server keeps "" as NULL.
        const std::string out = b.text(), inOut = cv.text();
        if (c.second.asString().isEmpty())
            EXPECT_EQ(swap.isNull(1), 1);
        else
            EXPECT_TRUE(out == text(c.second.asString())) << brief(out);
        EXPECT_TRUE(inOut == text(c.first.asString())) << brief(inOut);
    }
}

TEST_F(OracleProcedure, EveryParameterTypeGoesInAndComesBackAsItsKind)
{
    // 400 bytes run through the values 0 to 255 once and on to 143, so zero bytes and high bytes
    // are both in the LONG RAW.
    std::vector<unsigned char> longBytes(400);
    for (size_t i = 0; i < longBytes.size(); ++i)
        longBytes[i] = static_cast<unsigned char>(i);
    // The values sit near limits: the largest 32-bit integer, very small and very large doubles, a
    // negative decimal below one, text with both kinds of quotes, an empty text, and a date one
    // second past the end of a signed 32-bit time count.
    swapsEveryCase(*this, {
        {"INTEGER", JXDBValue::Long, JXDBValue::makeLong(2147483647), JXDBValue::makeLong(-5)},
        {"NUMBER", JXDBValue::Double, JXDBValue(1.0e-30), JXDBValue(-12345.5)},
        {"FLOAT", JXDBValue::Double, JXDBValue(0.1), JXDBValue(3.0e100)},
        {"NUMBER(10,2)", JXDBValue::Decimal, JXDBValue(JXDecimalPortable("12345678.91")),
         JXDBValue(JXDecimalPortable("-0.05"))},
        {"VARCHAR2", JXDBValue::String, JXDBValue("a\"b'c"), JXDBValue("")},
        {"DATE", JXDBValue::DateTime, JXDBValue(JXDBDateTime(1815, 12, 10, 23, 59, 59)),
         JXDBValue(JXDBDateTime(2038, 1, 19, 3, 14, 8))},
        {"RAW", JXDBValue::Blob, JXDBValue(JXDBBlob("\x01\x02", 2)), JXDBValue(JXDBBlob("\xff", 1))},
        {"LONG RAW", JXDBValue::Blob, JXDBValue(JXDBBlob(longBytes.data(), 400)), JXDBValue(JXDBBlob("z", 1))},
    });
}

// CHAR and LONG parameters are bound as LONG text (external type 8), whose IN value is as long as
// its returned-length word says.
TEST_F(OracleProcedure, CharAndLongValuesGoInWithTheirOwnLength)
{
    // Returns at once; what follows is compiled but not run.
    GTEST_SKIP() << "the embedded server takes the IN length of an obndra bind of external type 8 from the "
                    "buffer's size, not from its returned-length word";
    // More than the 2000 bytes of an ordinary text buffer, so the length has to be carried
    // separately.
    const std::string longText(5000, 'L');
    swapsEveryCase(*this, {
        {"CHAR", JXDBValue::String, JXDBValue("abc"), JXDBValue("x")},
        {"LONG", JXDBValue::String, JXDBValue(longText.c_str()), JXDBValue("short")},
    });
}

TEST_F(OracleProcedure, AnInValueLongerThanItsBufferArrivesWholeUpToTheServersLimit)
{
    JXDBStoredProc length = made("CREATE PROCEDURE LENGTH_OF (A IN VARCHAR2, N OUT INTEGER) AS\nBEGIN\n"
                                 "  N := LENGTH(A);\nEND;",
                                 "LENGTH_OF");
    const std::string long3000(3000, 'x');
    // Receives the length as a 32-bit integer, matching the Long value given with its address
    // below.
    int32_t n = 0;
    ASSERT_TRUE(length.addParamValue(JXDBValue(long3000.c_str())).isValid());
    ASSERT_TRUE(length.addParamValue(JXDBValue::makeLong(0), &n).isValid());
    JXDBResult called = length.execute(connection);
    ASSERT_TRUE(called.isValid()) << text(called.status().message());
    ASSERT_TRUE(length.fetchReturnParams().isValid());
    EXPECT_EQ(n, 3000) << "not cut to the 2000 bytes of the buffer";

    // Beyond the 32767 bytes that PL/SQL allows a VARCHAR2.
    const std::string tooLong(40000, 'x');
    JXDBStatus refused = length.addParamValue(JXDBValue(tooLong.c_str()));
    EXPECT_EQ(refused.errorCode(), JXDBStatus::NotSupported) << text(refused.message());
    oci7test::clearJournal();
    // The refusal stays with the object, so execute() fails without sending a block that would
    // lack the value.
    EXPECT_FALSE(length.execute(connection).isValid());
    EXPECT_EQ(sent("oparse"), std::vector<std::string>()) << "nothing of a refused call is sent";
}

TEST_F(OracleProcedure, AnOutValueLongerThanItsBufferFailsTheCallAndIsNeverCut)
{
    JXDBStoredProc doubled = made("CREATE PROCEDURE DOUBLED (A IN VARCHAR2, B OUT VARCHAR2) AS\nBEGIN\n"
                                  "  B := A || A;\nEND;",
                                  "DOUBLED");
    // Doubled, it makes 3000 bytes, more than the 2000 of the OUT buffer, while the IN value
    // itself fits.
    const std::string half(1500, 'y');
    // A recognisable content, to show whether anything was written.
    JXCString b("untouched");
    ASSERT_TRUE(doubled.addParamValue(JXDBValue(half.c_str())).isValid());
    ASSERT_TRUE(doubled.addParamValue(JXDBValue(JXDBValue::String), &b).isValid());
    JXDBResult called = doubled.execute(connection);
    EXPECT_FALSE(called.isValid());
    // Oracle's "numeric or value error", raised inside the block when the value does not fit. The
    // test wants this failure and not the first 2000 bytes.
    EXPECT_EQ(called.status().vendorError1(), 6502) << text(called.status().message());
    // Asking for the values after a failed call is itself a failure and leaves the variable alone.
    EXPECT_FALSE(doubled.fetchReturnParams().isValid());
    EXPECT_EQ(text(b), "untouched") << "a failed call delivers nothing";
}

TEST_F(OracleProcedure, ASelectIntoThatFindsNoRowEndsTheCallAsTheEndOfFetch)
{
    JXDBStoredProc find = made("CREATE PROCEDURE FIND_NAME (N IN INTEGER, FOUND OUT VARCHAR2) AS\nBEGIN\n"
                               "  SELECT NAME INTO FOUND FROM T WHERE ID = N;\nEND;",
                               "FIND_NAME");
    JXCString found("untouched");
    // T holds the ids 1 to 4, so the SELECT INTO finds nothing.
    ASSERT_TRUE(find.addParamValue(JXDBValue(99)).isValid());
    ASSERT_TRUE(find.addParamValue(JXDBValue(JXDBValue::String), &found).isValid());
    JXDBResult called = find.execute(connection);
    // The server's "no data found", which the call layer reports as the end of a fetch.
    EXPECT_FALSE(called.isValid());
    EXPECT_EQ(called.status().errorCode(), JXDBStatus::EndOfFetch);
    EXPECT_EQ(called.status().vendorError1(), 1403);
    // The returned status is not looked at; what counts is that the variable keeps its content.
    find.fetchReturnParams();
    EXPECT_EQ(text(found), "untouched");
}

TEST_F(OracleProcedure, AnInvalidProcedureExistsTakesNoValuesAndFailsWhenCalled)
{
    run(connection, "CREATE PROCEDURE BROKEN (A IN INTEGER) AS\nBEGIN\n  LOOP\n    NULL;\n  END LOOP;\nEND;");
    JXDBStoredProc broken = database.storedProc("BROKEN", connection);
    ASSERT_TRUE(broken.isValid()) << text(broken.status().message());
    // The procedure is on the server although it is invalid, so it exists but has no parameters to
    // describe.
    EXPECT_EQ(broken.exists(connection), 1);
    EXPECT_EQ(broken.params(connection).entries(), 0u);
    // With no description there is no last position to go past. The values are dropped, and the
    // block below has no argument list.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(broken.addParamValue(JXDBValue(i)).isValid()) << "ignored, not past the end";
    oci7test::clearJournal();
    JXDBResult called = broken.execute(connection);
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse BEGIN\nBROKEN;\nEND;"}));
    EXPECT_FALSE(called.isValid());
    // Oracle's error for a PL/SQL block that does not compile; the PLS-00905 in its message names
    // the invalid object as the cause.
    EXPECT_EQ(called.status().vendorError1(), 6550);
    EXPECT_NE(text(called.status().message()).find("PLS-00905"), std::string::npos) << text(called.status().message());
}

TEST_F(OracleProcedure, TheBlockIsParsedOnceAndRunAgainUntilAnotherStatementReplacesIt)
{
    JXDBStoredProc logged =
        made("CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  INSERT INTO CALLS (ID) VALUES (A);\nEND;", "LOGGED");
    ASSERT_TRUE(logged.addParamValue(JXDBValue(7)).isValid());
    // The value stays in place between calls: one parse, three executions, three rows of 7.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(logged.execute(connection).isValid());
    EXPECT_EQ(sent("oparse").size(), 1u);
    EXPECT_EQ(sent("oexec").size(), 3u);

    // Takes over the connection's cursor, so the parsed block is no longer there.
    run(connection, "UPDATE T SET NAME = NAME WHERE ID = 1");
    oci7test::clearJournal();
    ASSERT_TRUE(logged.execute(connection).isValid());
    EXPECT_EQ(sent("oparse"), (std::vector<std::string>{"oparse BEGIN\nLOGGED(A => :001);\nEND;"}))
        << "parsed again with the same argument";
    // Three rows from the loop and one from the call after the new parse, which had to bind the 7
    // again.
    EXPECT_EQ(held("SELECT ID FROM CALLS"), (std::vector<std::string>{"7", "7", "7", "7"}));

    // On another connection the block is parsed there.
    JXDBConnection other = connect();
    oci7test::clearJournal();
    ASSERT_TRUE(logged.execute(other).isValid());
    EXPECT_EQ(sent("oparse").size(), 1u);
    // Four rows through the first connection and one through the other.
    EXPECT_EQ(held("SELECT COUNT(*) FROM CALLS"), (std::vector<std::string>{"5"}));
}

TEST_F(OracleProcedure, AResultKeepsItsOwnCursorRowsAfterTheNextCallAndTheProcedureItself)
{
    // Declared outside the block below, so that they outlive the procedure that made them.
    JXDBResult first, second;
    {
        JXDBStoredProc upto = made(Rows, "UPTO");
        ASSERT_TRUE(upto.addParamValue(JXDBValue(1)).isValid());
        first = upto.execute(connection);
        // After a call the next value starts at the first parameter again, so 3 replaces 1 instead
        // of being one too many.
        ASSERT_TRUE(upto.addParamValue(JXDBValue(3)).isValid());
        second = upto.execute(connection);
    }
    ASSERT_TRUE(first.isValid()) << text(first.status().message());
    ASSERT_TRUE(second.isValid()) << text(second.status().message());
    // The later result is read first. If both calls shared one cursor area, the earlier result
    // would have lost its row.
    JXDBTable later = second.table();
    EXPECT_EQ(rowsOf(later), (std::vector<std::string>{"1|1.125", "2|2.125", "3|3.125"}));
    JXDBTable earlier = first.table();
    EXPECT_EQ(earlier.schema()[1].type(), JXDBValue::Decimal);
    EXPECT_EQ(rowsOf(earlier), (std::vector<std::string>{"1|1.125"}));

    // The cursor variables are closed once nothing holds them any more.
    const unsigned long closedBefore = oci7test::callCount("oclose");
    // The result and the table taken from it both hold the cursor area. Giving up the result is
    // not enough; the area closes when its table goes as well.
    first = JXDBResult();
    earlier = JXDBTable();
    EXPECT_EQ(oci7test::callCount("oclose"), closedBefore + 1);
    second = JXDBResult();
    EXPECT_EQ(oci7test::callCount("oclose"), closedBefore + 1) << "its table still reads the area";
    later = JXDBTable();
    EXPECT_EQ(oci7test::callCount("oclose"), closedBefore + 2);
}

TEST_F(OracleProcedure, ExecutingAgainWithoutNewValuesReadsTheCursorAgainFromTheStart)
{
    JXDBStoredProc upto = made(Rows, "UPTO");
    ASSERT_TRUE(upto.addParamValue(JXDBValue(2)).isValid());
    for (int call = 0; call < 2; ++call) {
        // Gone at the end of each pass, so the second call finds the cursor areas free and needs
        // no new parse.
        JXDBResult result = upto.execute(connection);
        ASSERT_TRUE(result.isValid()) << text(result.status().message());
        EXPECT_EQ(rowsOf(result.table()), (std::vector<std::string>{"1|1.125", "2|2.125"})) << "call " << call;
    }
    EXPECT_EQ(sent("oparse").size(), 1u) << "the areas of a result that is gone serve again";
}

TEST_F(OracleProcedure, WhatIsRefusedBeforeTheServer)
{
    // Without a name the object is made all the same and carries the error; a later drop() reports
    // the missing name under its own operation.
    JXDBStoredProc unnamed = database.storedProc("", connection);
    EXPECT_EQ(unnamed.status().errorCode(), JXDBStatus::Missing);
    EXPECT_EQ(unnamed.status().message(), JXMessage(JXDB_MISSING, "Procedure Instantiation", "procedure name"));
    JXDBStatus drop = unnamed.drop(connection);
    EXPECT_EQ(drop.errorCode(), JXDBStatus::Missing);
    EXPECT_EQ(drop.message(), JXMessage(JXDB_MISSING, "Drop Procedure", "procedure name"));

    oci7test::clearJournal();
    // The name becomes part of the block's text and cannot be bound, so one with a semicolon is
    // refused before any call is made.
    JXDBStoredProc hostile = database.storedProc("P;DROP TABLE T", connection);
    EXPECT_EQ(hostile.status().errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_EQ(calls(), std::vector<std::string>()) << "not even described";

    JXDBStoredProc logged = made("CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  NULL;\nEND;", "LOGGED");
    const unsigned char bytes[] = {1, 2};
    // The parameter is an INTEGER, for which there is no conversion from bytes.
    JXDBStatus blob = logged.addParamValue(JXDBValue(JXDBBlob(bytes, 2)));
    EXPECT_EQ(blob.errorCode(), JXDBStatus::NotSupported);
    EXPECT_EQ(blob.message(), JXMessage(JXDB_NOTSUPPORTED, "Type conversion", "Oracle"));

    // A fresh object again, since the refused blob has left the first one in error.
    JXDBStoredProc again = database.storedProc("LOGGED", connection);
    ASSERT_TRUE(again.addParamValue(JXDBValue(1)).isValid());
    JXDBStatus past = again.addParamValue(JXDBValue(2));
    EXPECT_EQ(past.errorCode(), JXDBStatus::InvalidPosition);
    EXPECT_EQ(past.message(), JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", "LOGGED"));
    // Nothing was parsed since made() cleared the journal. Describing LOGGED again does not count,
    // as it is not a parse.
    EXPECT_EQ(sent("oparse"), std::vector<std::string>());
}

TEST_F(OracleProcedure, ADescribeThatFailsIsTheServersError)
{
    run(connection, "CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  NULL;\nEND;");
    // The procedure has to exist by now, and the object must not yet be made: making it is what
    // calls the describe.
    oci7test::injectError("odessp", 600);
    JXDBStoredProc logged = database.storedProc("LOGGED", connection);
    EXPECT_EQ(logged.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(logged.status().vendorError1(), 600);
    EXPECT_FALSE(logged.execute(connection).isValid()) << "a procedure that could not be described is not called";
}

TEST_F(OracleProcedure, ABindThatFailsEndsTheCallBeforeItRuns)
{
    JXDBStoredProc logged =
        made("CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  INSERT INTO CALLS (ID) VALUES (A);\nEND;", "LOGGED");
    ASSERT_TRUE(logged.addParamValue(JXDBValue(7)).isValid());
    // Set after made(), so it meets the first bind of the call below.
    oci7test::injectError("obndra", 1036);
    JXDBResult called = logged.execute(connection);
    EXPECT_FALSE(called.isValid());
    EXPECT_EQ(called.status().vendorError1(), 1036);
    EXPECT_EQ(sent("oexec"), std::vector<std::string>());
    // The procedure would have left a row, so an empty table shows that it did not run.
    EXPECT_EQ(held("SELECT COUNT(*) FROM CALLS"), (std::vector<std::string>{"0"}));
}

TEST_F(OracleProcedure, ParametersDeliverOnlyWhereTheyReturnAValue)
{
    JXDBStoredProc swap = made("CREATE PROCEDURE SWAP (A IN INTEGER, B OUT INTEGER, C IN OUT INTEGER) AS\nBEGIN\n"
                               "  B := C;\n  C := A;\nEND;",
                               "SWAP");
    int a = 1, b = -1, c = 3;
    // An IN parameter's variable is not written; a direction given over the parameter's own is.
    ASSERT_TRUE(swap.addParamValue(JXDBValue(a), &a).isValid());
    ASSERT_TRUE(swap.addParamValue(JXDBValue(JXDBValue::Int), &b).isValid());
    // The procedure sets C to 1, but the direction In given here takes precedence over IN OUT, so
    // c must keep its 3.
    ASSERT_TRUE(swap.addParamValue(JXDBValue(c), &c, JXDBColumn::In).isValid());
    // Changed after the value was handed over. If A were delivered back, the 1 would replace this
    // 100.
    a = 100;
    ASSERT_TRUE(swap.execute(connection).isValid());
    ASSERT_TRUE(swap.fetchReturnParams().isValid());
    EXPECT_EQ(a, 100);
    // B received the value C had when the call began.
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(swap.isNull(2), 0);
}

TEST_F(OracleProcedure, TheTextIsTheOwnersInLineOrder)
{
    // Without the word CREATE, which is how the server keeps the source.
    const std::string source = "PROCEDURE P (A IN INTEGER) AS\nBEGIN\n  NULL;\nEND;";
    run(connection, "CREATE " + source);
    JXDBConnection adams = server->otherDatabase().connection();
    ASSERT_TRUE(adams.isValid()) << text(adams.status().message());
    // A procedure with the same name and another text, under another owner. Without the owner in
    // the query its lines would mix with those expected here.
    JXDBResult other = adams.database().executeSql("CREATE PROCEDURE P AS\nBEGIN\n  NULL;\nEND;", adams);
    ASSERT_TRUE(other.isValid()) << text(other.status().message());

    // Given in lower case; the query below must ask for 'P', the form in which Oracle stores
    // unquoted names.
    JXDBStoredProc p = database.storedProc("p", connection);
    oci7test::clearJournal();
    EXPECT_EQ(text(p.text(connection)), source);
    // Both types are asked for, so one query serves procedures and functions. The order by line
    // matters because the source is stored one line to a row.
    EXPECT_EQ(sent("oparse"),
              (std::vector<std::string>{
                  "oparse SELECT ALL_SOURCE.TEXT FROM ALL_SOURCE WHERE ((ALL_SOURCE.NAME = 'P') AND "
                  "(ALL_SOURCE.OWNER = 'SCOTT')) AND ((ALL_SOURCE.TYPE = 'PROCEDURE') OR (ALL_SOURCE.TYPE = "
                  "'FUNCTION')) ORDER BY ALL_SOURCE.LINE"}));
    oci7test::clearJournal();
    EXPECT_EQ(text(p.text(connection)), source);
    EXPECT_EQ(sent("oparse"), std::vector<std::string>()) << "kept";

    EXPECT_EQ(text(database.storedProc("SCOTT.P", connection).text(connection)), source);
    // No such procedure gives an empty text.
    EXPECT_EQ(text(database.storedProc("NOT_THERE", connection).text(connection)), "");

    // Dropped and made again from the text it had.
    ASSERT_TRUE(p.drop(connection).isValid());
    EXPECT_EQ(p.exists(connection, 1), 0);
    // The server no longer has the source at this point; it comes from the text the object kept
    // when it was read above.
    JXDBStatus remade = database.createProcedure(p, connection);
    ASSERT_TRUE(remade.isValid()) << text(remade.message());
    EXPECT_EQ(p.exists(connection, 1), 1);
}

TEST_F(OracleProcedure, AFailedTextQueryIsTheProceduresErrorAndNoText)
{
    JXDBStoredProc p = made("CREATE PROCEDURE P AS\nBEGIN\n  NULL;\nEND;", "P");
    // Strikes the first fetch of the query for the source, since made() has already finished its
    // own calls.
    oci7test::injectError("oexfet", 600);
    EXPECT_EQ(text(p.text(connection)), "");
    // The text comes back empty, as it does for a procedure that is not there; the status tells
    // the two apart.
    EXPECT_EQ(p.status().errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(p.status().vendorError1(), 600);
}

TEST_F(OracleProcedure, OnlyCursorVariableParametersAreResultSets)
{
    // A cursor variable whose rows hold a cursor themselves: the inner one is a column, not a
    // result set of the call.
    oci7test::NativeParameter outer;
    outer.name = "C";
    outer.mode = 1;
    // The same type code as the inner column below. The parameter's code makes a result set, while
    // the column's must not.
    outer.type = 102;
    outer.cursorColumns = {{"ID", 2, 22, 38, 0}, {"INNER_ROWS", 102, 0, 0, 0}};
    oci7test::NativeProcedure nested;
    nested.owner = "SCOTT";
    nested.name = "NESTED";
    nested.parameters = {outer};
    // Stands in for the PL/SQL body: it supplies the query that opens the call's first cursor
    // variable.
    nested.body = [](oci7test::NativeCall& call) { call.cursorQueries[0] = "SELECT ID, NULL FROM T"; };
    oci7test::registerNativeProcedure(server->directory(), nested);

    JXDBStoredProc procedure = database.storedProc("NESTED", connection);
    ASSERT_EQ(procedure.params(connection).entries(), 1u);
    JXDBResult result = procedure.execute(connection);
    // Cleared before the checks, because a failing ASSERT leaves the test and would keep the
    // procedure registered for later ones.
    oci7test::clearNativeProcedures();
    ASSERT_TRUE(result.isValid()) << text(result.status().message());
    JXDBTable rows = result.table();
    // The inner cursor counts as a column of these rows.
    EXPECT_EQ(rows.schema().entries(), 2u);
    JXDBTable ordinary = result.table();
    EXPECT_EQ(ordinary.schema().entries(), 0u);
    EXPECT_TRUE(result.isValid()) << text(result.status().message());
    result.table();
    EXPECT_EQ(result.status().errorCode(), JXDBStatus::EndOfFetch) << "one result set, then the block's table";
}

TEST_F(OracleProcedure, PrintDescribesEachCursorVariable)
{
    JXDBStoredProc upto = made(Rows, "UPTO");
    // print() is reached through the Oracle implementation. The cast is unchecked and holds
    // because the procedure came from an Oracle database.
    auto* imp = static_cast<JXDBOracleStoredProcImp*>(upto.imp());
    ASSERT_TRUE(upto.addParamValue(JXDBValue(2)).isValid());
    // The call opens the cursor areas, which print() needs in order to describe their columns. The
    // result is kept in a variable until then.
    JXDBResult result = upto.execute(connection);
    ASSERT_TRUE(result.isValid()) << text(result.status().message());
    testing::internal::CaptureStdout();
    imp->print(connection);
    // Both columns are NUMBERs: type code 2, with Oracle's 22 bytes as the largest size.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Describe select-list returns:\n\n"
              "----------------------------------------\n"
              "Item\t\tMaxSize\t\tType\n"
              "----------------------------------------\n"
              "ID\t\t22\t\t2\n"
              "AMOUNT\t\t22\t\t2\n");

    // Areas that were never opened cannot be described.
    JXDBStoredProc unopened = database.storedProc("UPTO", connection);
    testing::internal::CaptureStdout();
    static_cast<JXDBOracleStoredProcImp*>(unopened.imp())->print(connection);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR\nERROR\nDescribe select-list returns:\n\n"
              "----------------------------------------\n"
              "Item\t\tMaxSize\t\tType\n"
              "----------------------------------------\n");
}

}  // namespace
